// SPDX-License-Identifier: GPL-3.0-or-later
// The application delegate's wiring: what exists after construction, what
// launching connects, and the roads from the menu, the hot keys and the
// media commands to the station manager and back to the menu.
#include "app/AppDelegate.h"

#include "platform/Strings.h"
#include "playback/Player.h"
#include "support/EventLoop.h"
#include "support/FakeHotKeys.h"
#include "support/FakeHttp.h"
#include "support/FakeMediaPlayer.h"
#include "support/FakeNowPlayingCenter.h"
#include "support/FakePreferences.h"
#include "support/FakeRemoteCommandCenter.h"
#include "support/FakeScheduler.h"
#include "support/FakeStatusItem.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QJsonObject>

using namespace velmora;
using namespace velmora::test;
using platform::RemoteCommandCenter;
namespace mod = platform::modifier;

namespace {

// Drives a real AppDelegate with fakes for the preferences, network, media engine, media commands,
// hot keys and status bar. A test stores preferences if it needs them, starts the delegate,
// performs menu rows or lets a fake raise an event, and reads the outcome from the menu, the
// status bar or the engine. Several outcomes arrive through deferred work, which
// scheduler.runSoon() carries out, so those checks come after that call. The station helper
// dereferences its lookup and must be given an id that exists.
Station station(const QString& id) { return *stationWithId(id); }

class AppDelegateTest : public ::testing::Test {
protected:
    // The language is shared state that outlives a test: it is fixed here because texts are
    // compared, and reset in TearDown.
    void SetUp() override { platform::Strings::setLanguage(QStringLiteral("en")); }
    void TearDown() override { platform::Strings::setLanguage(QString()); }

    // Not part of SetUp, so that a test can store preferences before the delegate is constructed
    // and reads them.
    void launch()
    {
        app = std::make_unique<AppDelegate>();
        app->applicationDidFinishLaunching();
        scheduler.runSoon();
    }
    // Needs `app` to exist. An unknown id throws, which gtest reports as a failure of the running
    // test.
    StationMenuItem& row(const QString& id)
    {
        for (StationMenuItem* item : app->menubar().stationItems())
            if (item->station().id == id)
                return *item;
        throw std::runtime_error("no such row");
    }
    platform::MenuItem& qualityRow(int index)
    {
        const auto& items = app->menubar().menu().items();
        // The submenu is found by its place, third from the end of the menu, so a row added or
        // removed below it breaks this helper.
        return *items[items.size() - 3]->submenu()->items()[index]; // 1 normal, 2 high
    }
    FakeMediaPlayer& engine() { return media.last(); }

    FakePreferences prefs;
    FakeScheduler scheduler;
    FakeHttp http;
    FakeMediaPlayerService media;
    FakeNowPlayingCenter center;
    FakeRemoteCommandCenter remote;
    FakeHotKeys hotKeyService;
    FakeStatusBar bar;
    // Declared last and so destroyed first: the fakes are still there while the delegate is taken
    // down.
    std::unique_ptr<AppDelegate> app;
};

TEST_F(AppDelegateTest, ConstructionPutsTheMenuUpAndWiresNothing)
{
    prefs.setString(QStringLiteral("lastStation"), QStringLiteral("vltava"));
    app = std::make_unique<AppDelegate>();
    ASSERT_NE(bar.last, nullptr);
    EXPECT_TRUE(bar.last->visible);
    EXPECT_EQ(bar.last->menu, &app->menubar().menu());
    // The stored station is already current after construction alone, but current does not mean
    // playing, as the next check shows.
    EXPECT_EQ(app->stationManager().currentStation().id, "vltava");
    EXPECT_FALSE(app->playingStation());
    EXPECT_EQ(app->shortcutsWindow(), nullptr);
    EXPECT_EQ(app->menubar().delegate(), nullptr);
    EXPECT_FALSE(app->menubar().onMenuOpenChange);
    EXPECT_EQ(remote.handlerCount(RemoteCommandCenter::Command::togglePlayPause), 0);
    // Until the wiring a station row does nothing.
    row(QStringLiteral("jazz")).perform();
    EXPECT_TRUE(engine().starts.isEmpty());

    // Called directly instead of through launch(), without running deferred work: the wiring has
    // to be complete when this call returns.
    app->applicationDidFinishLaunching();
    EXPECT_EQ(app->menubar().delegate(), app.get());
    EXPECT_TRUE(app->menubar().onMenuOpenChange);
    EXPECT_GT(remote.handlerCount(RemoteCommandCenter::Command::togglePlayPause), 0);
    EXPECT_TRUE(engine().starts.isEmpty()) << "nothing plays at start";
}

TEST_F(AppDelegateTest, StationRowsPlaySwitchAndStop)
{
    launch();
    row(QStringLiteral("plus")).perform();
    ASSERT_EQ(engine().starts.size(), 1);
    // No quality has been stored, so the normal stream is the one expected.
    EXPECT_EQ(engine().starts[0].url, station("plus").normalStreamUrl);
    EXPECT_EQ(app->playingStation(), station("plus"));
    EXPECT_TRUE(row(QStringLiteral("plus")).state());
    EXPECT_FALSE(app->menubar().stopItem().isHidden());
    EXPECT_FALSE(bar.last->dimmed);
    // The engine has been started but has not rendered anything yet, hence the loading text.
    EXPECT_EQ(app->menubar().songItem().title(), platform::Strings::text("loading"));

    row(QStringLiteral("wave")).perform();
    // Switching needs no stop in between: the second row adds a second start and takes the mark
    // from the first.
    EXPECT_EQ(engine().starts.size(), 2);
    EXPECT_EQ(app->playingStation(), station("wave"));
    EXPECT_FALSE(row(QStringLiteral("plus")).state());

    row(QStringLiteral("wave")).perform(); // the playing station's row stops it
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_FALSE(app->playingStation());
    EXPECT_TRUE(app->menubar().stopItem().isHidden());
    EXPECT_TRUE(bar.last->dimmed);
    EXPECT_EQ(bar.last->toolTip, "Velmora");

    // The row is hidden by now, yet its action still runs.
    app->menubar().stopItem().perform(); // toggles the current station back on
    EXPECT_EQ(app->playingStation(), station("wave"));
}

TEST_F(AppDelegateTest, SongsReachTheRowAndTheTooltip)
{
    launch();
    row(QStringLiteral("devin")).perform();
    engine().startRendering();
    scheduler.runSoon();
    // Sound without a title so far: the row leaves the loading text and says that no song is
    // known.
    EXPECT_EQ(app->menubar().songRow(), Label::notAvailable());
    engine().title(QStringLiteral("Vivoz - Hello (Live)"));
    scheduler.runSoon();
    // The announced text is split into title and artist, and the version in brackets stays with
    // the title. The tooltip joins them again under the station's name.
    EXPECT_EQ(app->menubar().songItem().title(), "Hello (Live)");
    EXPECT_EQ(app->menubar().songItem().subtitle(), "Vivoz");
    EXPECT_EQ(bar.last->toolTip, QStringLiteral("Devín\nVivoz - Hello (Live)"));

    // A failed stream stops the radio, from wherever it came.
    engine().fail();
    scheduler.runSoon();
    EXPECT_FALSE(app->playingStation());
    EXPECT_EQ(app->menubar().songRow(), Label::playRadio());
    EXPECT_TRUE(app->menubar().stopItem().isHidden());
}

TEST_F(AppDelegateTest, QualityRestartsOnlyWhatPlays)
{
    launch();
    // With the radio stopped the choice is only stored; the start further down picks it up and
    // uses the high stream.
    qualityRow(2).perform();
    EXPECT_EQ(prefs.string(QStringLiteral("streamQuality")), QStringLiteral("high"));
    EXPECT_TRUE(engine().starts.isEmpty()) << "nothing plays, nothing starts";

    row(QStringLiteral("radiozurnal")).perform();
    ASSERT_EQ(engine().starts.size(), 1);
    EXPECT_EQ(engine().starts[0].url, station("radiozurnal").highStreamUrl);
    EXPECT_EQ(row(QStringLiteral("radiozurnal")).badge(), std::optional<QString>(QStringLiteral("HQ")));

    // While a station plays, the same choice takes effect at once, as a second start of the same
    // station with the other address.
    qualityRow(1).perform();
    ASSERT_EQ(engine().starts.size(), 2);
    EXPECT_EQ(engine().starts[1].url, station("radiozurnal").normalStreamUrl);
    EXPECT_FALSE(row(QStringLiteral("radiozurnal")).badge());
    EXPECT_EQ(app->playingStation(), station("radiozurnal"));
}

TEST_F(AppDelegateTest, HotKeysFillTheHiddenRowsAndWork)
{
    // Ctrl+Alt+P for toggling (P is key code 35), F5 alone for the menu.
    prefs.setValue(QStringLiteral("hotKey.togglePlayback"),
                   QJsonObject{{"keyCode", 35}, {"modifiers", qint64(mod::control | mod::option)},
                               {"characters", "p"}});
    launch();
    EXPECT_EQ(app->menubar().stopItem().keyEquivalent(), "p");
    EXPECT_EQ(app->menubar().stopItem().keyEquivalentModifierMask(), mod::control | mod::option);
    // No combo is stored for this action, so its row has neither key nor modifiers.
    EXPECT_TRUE(app->menubar().closeItem().keyEquivalent().isEmpty());
    EXPECT_EQ(app->menubar().closeItem().keyEquivalentModifierMask(), 0u);

    // A new combo reaches the hidden row at once, with the menu closed.
    ASSERT_TRUE(app->hotKeys().setCombo(KeyCombo{96, 0, QStringLiteral("F5")}, HotKeyAction::showMenu));
    EXPECT_EQ(app->menubar().closeItem().keyEquivalent(), "F5");
    // Clearing a combo must empty the key and the modifier mask alike.
    ASSERT_TRUE(app->hotKeys().setCombo(std::nullopt, HotKeyAction::togglePlayback));
    EXPECT_TRUE(app->menubar().stopItem().keyEquivalent().isEmpty());
    EXPECT_EQ(app->menubar().stopItem().keyEquivalentModifierMask(), 0u);

    // The presses: show-menu clicks the status item, toggle plays.
    ASSERT_TRUE(hotKeyService.press({HotKeyCenter::hotKeySignature, 2}));
    // Id 2 belongs to showMenu and id 1 to togglePlayback.
    EXPECT_EQ(bar.last->clicks, 1);
    // The toggle's combo was cleared above, so this press checks the road from the handler to
    // playback, not the registration.
    ASSERT_TRUE(hotKeyService.press({HotKeyCenter::hotKeySignature, 1}));
    EXPECT_EQ(app->playingStation(), app->stationManager().currentStation());
    ASSERT_TRUE(hotKeyService.press({HotKeyCenter::hotKeySignature, 1}));
    EXPECT_FALSE(app->playingStation());
}

TEST_F(AppDelegateTest, OpenMenuSuspendsHotKeysAndPreviews)
{
    prefs.setValue(QStringLiteral("hotKey.showMenu"),
                   QJsonObject{{"keyCode", 96}, {"modifiers", 0}, {"characters", "F5"}});
    // This station must have a now-playing address, because the check on the request dereferences
    // it.
    prefs.setString(QStringLiteral("lastStation"), QStringLiteral("dvojka"));
    launch();
    // One stored combo gives one registration, which opening the menu must take away and closing
    // must bring back.
    ASSERT_EQ(hotKeyService.registrations.size(), 1u);
    // Counted before the menu opens, so that requests made while launching are not taken for the
    // lookup.
    const auto exchangesBefore = http.exchanges.size();

    app->menubar().menu().willOpen();
    // Suspension is checked before any deferred work runs: it has to hold as soon as the menu
    // opens. The lookup, and the resumption after closing, are checked only after runSoon().
    EXPECT_TRUE(app->hotKeys().isSuspended());
    EXPECT_TRUE(hotKeyService.registrations.empty());
    scheduler.runSoon();
    ASSERT_GT(http.exchanges.size(), exchangesBefore) << "the stopped station is looked up";
    EXPECT_EQ(http.last().request.url, *station("dvojka").nowPlayingUrl);

    app->menubar().menu().didClose();
    scheduler.runSoon();
    EXPECT_FALSE(app->hotKeys().isSuspended());
    EXPECT_EQ(hotKeyService.registrations.size(), 1u);
}

TEST_F(AppDelegateTest, MediaCommandsMoveTheMenuToo)
{
    launch();
    // No station was picked, so the toggle has to start the current one. The assertion also fails
    // when the command is not taken.
    ASSERT_TRUE(remote.send(RemoteCommandCenter::Command::togglePlayPause));
    EXPECT_TRUE(app->playingStation());
    EXPECT_FALSE(app->menubar().stopItem().isHidden());
    ASSERT_TRUE(remote.send(RemoteCommandCenter::Command::stop));
    EXPECT_FALSE(app->playingStation());
    EXPECT_TRUE(app->menubar().stopItem().isHidden());
}

TEST_F(AppDelegateTest, ShortcutsWindowIsMadeOnceAndKept)
{
    // Under a plain QCoreApplication the cast gives null and the test is skipped, since a window
    // needs a QGuiApplication.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        GTEST_SKIP() << "needs a display";
    launch();
    const auto& items = app->menubar().menu().items();
    // The seventh entry of the submenu that also holds the quality rows, again found by place, so
    // reordering either menu affects this line.
    platform::MenuItem& shortcutsRow = *items[items.size() - 3]->submenu()->items()[6];
    shortcutsRow.perform();
    ShortcutsWindowController* first = app->shortcutsWindow();
    ASSERT_NE(first, nullptr);
    shortcutsRow.perform();
    // The same pointer after a second click shows that the row reuses the window and does not
    // build another.
    EXPECT_EQ(app->shortcutsWindow(), first);
}

} // namespace
