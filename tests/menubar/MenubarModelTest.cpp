// SPDX-License-Identifier: GPL-3.0-or-later
// The menu as a model: its rows, their order, texts, images, masks and
// alternates, and every rule by which the rows follow the song row and the
// playing station.
#include "MenubarTestSupport.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

using namespace velmora;
using namespace velmora::test;
using platform::MenuItem;
namespace modifier = platform::modifier;

namespace {

// Builds a Menubar over fake preferences and a fake status bar, then reads the menu's items
// directly, with no window or X server involved. Tests drive it from both ends: setPlayingStation
// and setSongRow push state in, while perform() on a row stands for a user's choice and its effect
// is read back from the preferences, the delegate's recorded calls or the fake workspace. Rows are
// often addressed by position, so the layout checked by the first tests is what the indexes in the
// later ones rest on. The interface language is shared static state, which is why the fixture sets
// it around each test.
class MenubarModel : public ::testing::Test {
protected:
    void SetUp() override { platform::Strings::setLanguage(QStringLiteral("en")); }
    // Runs even when a failed ASSERT has left the test body early, so a language chosen inside a
    // test does not carry over into the next one.
    void TearDown() override { platform::Strings::setLanguage(QString()); }

    // Menubar is never handed this object, yet reads and writes it. As a fixture member it exists
    // before the test body builds a Menubar and outlives that local.
    FakePreferences prefs;
    // `bar.last` is the status item of the Menubar built last, so tests read it only after
    // constructing one.
    FakeStatusBar bar;
};

// One expected top row. A table key is resolved through text() when compared; the close row has an
// empty title and no key, hence the literal flag.
struct ExpectedRow {
    const char* title; // a string-table key, or a literal when `literal`
    bool literal;
    const char* image;
    quint64 mask;
    bool alternate;
    bool enabled;
    bool hidden;
};

TEST_F(MenubarModel, TopRowsAndTailFollowTheLayout)
{
    Menubar menubar;
    const auto& items = menubar.menu().items();
    // 4 top rows, then 2 groups of a separator, a header and 7 stations with a play and a copy row
    // each (2 + 14 = 16), then 4 tail rows: 4 + 32 + 4 = 40. Adding a station or a row changes
    // this sum and the fixed positions used further down.
    ASSERT_EQ(items.size(), 4u + 2 * (2 + 7 * 2) + 4);
    EXPECT_EQ(menubar.menu().title(), "Velmora");
    EXPECT_FALSE(menubar.menu().autoenablesItems());

    // The Spotify row comes directly after the song row and is its Option alternate. The stop row
    // starts hidden because nothing is playing; the close row is hidden too and has no title.
    const ExpectedRow top[] = {
        {"start.radio.to.see.track", false, "music.note", 0, false, false, false},
        {"search.spotify", false, "magnifyingglass", modifier::option, true, false, false},
        {"stop", false, "stop.fill", 0, false, true, true},
        {"", true, "", 0, false, true, true},
    };
    for (size_t i = 0; i < std::size(top); ++i) {
        SCOPED_TRACE(i);
        const MenuItem& item = *items[i];
        const QString expectedTitle = top[i].literal ? QString::fromUtf8(top[i].title) : text(top[i].title);
        EXPECT_EQ(item.title(), expectedTitle);
        // A missing key comes back as the key itself, so the title and the expected text could
        // both be the bare key and still compare equal. This second check catches that.
        if (!top[i].literal) {
            EXPECT_NE(item.title(), QString::fromUtf8(top[i].title)) << "key missing from the table";
        }
        EXPECT_EQ(item.image(), QString::fromUtf8(top[i].image));
        EXPECT_EQ(item.keyEquivalentModifierMask(), top[i].mask);
        EXPECT_EQ(item.isAlternate(), top[i].alternate);
        EXPECT_EQ(item.isEnabled(), top[i].enabled);
        EXPECT_EQ(item.isHidden(), top[i].hidden);
        EXPECT_TRUE(item.keyEquivalent().isEmpty());
    }
    // Compares addresses, not contents: the accessors must return the very rows in the menu, since
    // other tests change and perform rows through them.
    EXPECT_EQ(&menubar.songItem(), items[0].get());
    EXPECT_EQ(&menubar.spotifyItem(), items[1].get());
    EXPECT_EQ(&menubar.stopItem(), items[2].get());
    EXPECT_EQ(&menubar.closeItem(), items[3].get());
    EXPECT_EQ(items[0]->toolTip(), text("song.tooltip"));
    EXPECT_EQ(items[0]->action().name, "doCopySongToClipboard");
    EXPECT_EQ(items[1]->action().name, "doSearchSpotify");
    EXPECT_EQ(items[2]->action().name, "doToggle");
    EXPECT_EQ(items[3]->action().name, "doClose");

    // With 40 rows the tail starts at 36, which puts Settings at 37. Other tests reach the same
    // row as size() - 3.
    const size_t tail = items.size() - 4;
    EXPECT_EQ(items[tail]->kind(), MenuItem::Kind::separator);
    const MenuItem& settings = *items[tail + 1];
    EXPECT_EQ(settings.title(), text("settings"));
    EXPECT_EQ(settings.image(), "gearshape");
    ASSERT_NE(settings.submenu(), nullptr);
    EXPECT_TRUE(settings.isEnabled());
    const MenuItem& hint = *items[tail + 2];
    EXPECT_EQ(hint.title(), text("more.actions.hint"));
    EXPECT_FALSE(hint.isEnabled());
    EXPECT_FALSE(hint.hasAction());
    const MenuItem& quit = *items[tail + 3];
    EXPECT_EQ(quit.title(), text("quit"));
    EXPECT_EQ(quit.image(), "power");
    EXPECT_EQ(quit.action().name, "doQuit");
    EXPECT_TRUE(quit.keyEquivalent().isEmpty()) << "no Ctrl+Q of its own";
}

TEST_F(MenubarModel, StationGroupsWithAlternateCopyRows)
{
    Menubar menubar;
    const auto& items = menubar.menu().items();
    // Starts past the four top rows. The first group then has its separator at 4, its header at 5
    // and its stations from 6 to 19; the second group starts at 20.
    size_t i = 4;
    int stationIndex = 0;
    for (const StationGroup& group : stationGroups()) {
        EXPECT_EQ(items[i++]->kind(), MenuItem::Kind::separator);
        // The index stays put here because the next line checks the title of the same header
        // before moving on.
        EXPECT_EQ(items[i]->kind(), MenuItem::Kind::sectionHeader);
        EXPECT_EQ(items[i++]->title(), group.title);
        for (const Station& s : group.stations) {
            SCOPED_TRACE(s.id.toStdString());
            // The cast gives null for a row of another type, so a row out of place stops the test
            // at the ASSERT below instead of being dereferenced.
            auto* play = dynamic_cast<StationMenuItem*>(items[i++].get());
            auto* copy = dynamic_cast<StationMenuItem*>(items[i++].get());
            ASSERT_TRUE(play && copy);
            EXPECT_EQ(play->station(), s);
            EXPECT_EQ(play->title(), s.name);
            EXPECT_EQ(play->onStateImage(), "speaker.wave.2.fill");
            EXPECT_EQ(play->action().name, "doPlay:");
            EXPECT_EQ(play->keyEquivalentModifierMask(), 0u);
            EXPECT_FALSE(play->isAlternate());
            EXPECT_TRUE(play->isEnabled());
            EXPECT_FALSE(play->state());
            EXPECT_FALSE(play->badge());
            EXPECT_EQ(play->toolTip(), text("station.tooltip"));
            // stationItems() lists the play rows alone, numbered across both groups: 0 to 6 for
            // the first, 7 to 13 for the second. value() yields null past the end, so a short list
            // fails the comparison rather than the process.
            EXPECT_EQ(menubar.stationItems().value(stationIndex++), play);

            EXPECT_EQ(copy->station(), s);
            EXPECT_EQ(copy->title(), s.name);
            EXPECT_EQ(copy->subtitle(), text("copy.stream.link"));
            EXPECT_EQ(copy->image(), "link");
            EXPECT_EQ(copy->action().name, "doCopyStreamLink:");
            EXPECT_EQ(copy->keyEquivalentModifierMask(), modifier::option);
            // An alternate takes the place of the row before it while its modifier is held, so
            // each copy row has to follow its own play row directly.
            EXPECT_TRUE(copy->isAlternate());
            EXPECT_TRUE(copy->isEnabled());
        }
    }
    EXPECT_EQ(menubar.stationItems().size(), 14);
    EXPECT_EQ(stationGroups()[0].title, QStringLiteral("🇸🇰 SK"));
    EXPECT_EQ(stationGroups()[1].title, QStringLiteral("🇨🇿 CZ"));
}

TEST_F(MenubarModel, OptionSwapsEachRowForItsAlternate)
{
    Menubar menubar;
    const QStringList plain = shownTitles(menubar.menu(), 0);
    const QStringList withAlt = shownTitles(menubar.menu(), modifier::option);
    // Equal lengths also let the loop below compare both lists index by index.
    ASSERT_EQ(plain.size(), withAlt.size()) << "alternates replace rows, they add none";
    EXPECT_EQ(plain[0], text("start.radio.to.see.track"));
    EXPECT_EQ(withAlt[0], text("search.spotify"));
    // The stop and close rows are hidden, so the next row is the separator.
    EXPECT_EQ(plain[1], "---");
    const auto plainItems = menubar.menu().shownItems(0);
    const auto altItems = menubar.menu().shownItems(modifier::option);
    int swapped = 0;
    for (size_t i = 0; i < plainItems.size(); ++i) {
        // Three kinds of position: play rows must turn into the copy row of the same title, row 0
        // is the song and Spotify pair already checked by title, and every other position must
        // hold the identical item in both lists.
        if (plainItems[i]->action().name == "doPlay:") {
            EXPECT_EQ(altItems[i]->action().name, "doCopyStreamLink:");
            EXPECT_EQ(altItems[i]->title(), plainItems[i]->title());
            ++swapped;
        } else if (i > 0) {
            EXPECT_EQ(altItems[i], plainItems[i]);
        }
    }
    // Without this count the loop would also pass if no play row were shown at all.
    EXPECT_EQ(swapped, 14);
    // Another modifier held shows the plain rows.
    EXPECT_EQ(shownTitles(menubar.menu(), modifier::shift), plain);
}

TEST_F(MenubarModel, SettingsSubmenuRowsAndQualityMarks)
{
    // An unknown stored value counts as normal: for "bogus", `high` below is false, so the normal
    // row carries the mark. Each value gets a new Menubar, built after the preference is stored,
    // so the marks come from construction alone.
    for (const char* stored : {"normal", "high", "bogus"}) {
        SCOPED_TRACE(stored);
        prefs.setString(QStringLiteral("streamQuality"), QString::fromLatin1(stored));
        Menubar menubar;
        const platform::Menu& settings = *menubar.menu().items()[menubar.menu().items().size() - 3]->submenu();
        EXPECT_EQ(settings.title(), text("settings"));
        EXPECT_FALSE(settings.autoenablesItems());
        const auto& rows = settings.items();
        ASSERT_EQ(rows.size(), 9u);
        EXPECT_EQ(rows[0]->kind(), MenuItem::Kind::sectionHeader);
        EXPECT_EQ(rows[0]->title(), text("quality"));
        EXPECT_EQ(rows[1]->title(), text("quality.normal"));
        EXPECT_EQ(rows[1]->image(), "dial.low");
        // The quality rows carry the value to be stored as their represented object, and choosing
        // one writes that string to the preferences.
        EXPECT_EQ(rows[1]->representedObject().toString(), "normal");
        EXPECT_EQ(rows[2]->title(), text("quality.high"));
        EXPECT_EQ(rows[2]->image(), "dial.high");
        EXPECT_EQ(rows[2]->representedObject().toString(), "high");
        const bool high = QLatin1String(stored) == QLatin1String("high");
        EXPECT_EQ(rows[1]->state(), !high);
        EXPECT_EQ(rows[2]->state(), high);
        EXPECT_EQ(rows[3]->kind(), MenuItem::Kind::separator);
        // Positions 4 and 5 must be the same objects the accessors return, because the switches
        // are set and read through those accessors elsewhere.
        EXPECT_EQ(rows[4].get(), &menubar.notifySongsItem());
        EXPECT_EQ(rows[4]->title(), text("notify.songs"));
        EXPECT_EQ(rows[4]->image(), "bell");
        EXPECT_EQ(rows[5].get(), &menubar.runAfterLoginItem());
        EXPECT_EQ(rows[5]->title(), text("run.after.login"));
        EXPECT_EQ(rows[5]->image(), "person.crop.circle");
        EXPECT_EQ(rows[6]->title(), text("keyboard.shortcuts") + QChar(0x2026));
        EXPECT_EQ(rows[6]->image(), "keyboard");
        EXPECT_EQ(rows[7]->kind(), MenuItem::Kind::separator);
        EXPECT_EQ(rows[8]->title(), text("developed.by"));
        EXPECT_EQ(rows[8]->image(), "globe");
        for (const auto& row : rows)
            EXPECT_TRUE(row->keyEquivalent().isEmpty());
    }
}

TEST_F(MenubarModel, StatusItemAtStart)
{
    Menubar menubar;
    ASSERT_NE(bar.last, nullptr);
    EXPECT_TRUE(bar.last->visible);
    EXPECT_EQ(bar.last->menu, &menubar.menu());
    EXPECT_FALSE(bar.last->image.isNull()) << "the status-bar image is a resource";
    EXPECT_EQ(bar.last->accessibilityDescription, "Velmora");
    // Dimmed because no station is playing; setting one undims the icon.
    EXPECT_TRUE(bar.last->dimmed);
    EXPECT_EQ(bar.last->toolTip, "Velmora");
    EXPECT_EQ(menubar.songRow(), Label::playRadio());
    EXPECT_FALSE(menubar.playingStation());
}

TEST_F(MenubarModel, NoButtonMeansNoStatusUpdates)
{
    // Set before the Menubar is built, so the zero writes expected below cover construction as
    // well as the station change.
    bar.withButton = false;
    Menubar menubar;
    menubar.setPlayingStation(station("jazz"));
    EXPECT_EQ(bar.last->toolTipWrites, 0);
    EXPECT_TRUE(menubar.stationItems()[13]->state()) << "the menu itself still follows";
}

// Every label, with and without a playing station, at both qualities.
TEST_F(MenubarModel, RowsFollowSongRowAndPlayingStation)
{
    // A label and what the rows must show for it. The tooltip tail counts only while a station
    // plays; when stopped the tooltip is the plain application name whatever the label.
    struct LabelCase {
        const char* name;
        Label label;
        QString title;
        QString subtitle;
        bool enabled;
        QString toolTipTail; // after the station's name
    };
    // A song's version goes into the title in brackets and its artist into the subtitle. Without
    // an artist the tooltip tail drops the dash too: "\nNews" instead of "\nVivoz - Hello (Live)".
    // Markup and ampersands pass through unescaped.
    const LabelCase labels[] = {
        {"playRadio", Label::playRadio(), text("start.radio.to.see.track"), {}, false, {}},
        {"loading", Label::loading(), text("loading"), {}, false, {}},
        {"notAvailable", Label::notAvailable(), text("playlist.not.available"), {}, false, {}},
        {"song", Label::ofSong(song("Vivoz", "Hello", QStringLiteral("Live"))), "Hello (Live)", "Vivoz", true,
         "\nVivoz - Hello (Live)"},
        {"song without artist", Label::ofSong(song("", "News")), "News", {}, true, "\nNews"},
        {"song with markup", Label::ofSong(song("Tom & Jerry", "<b>Hi</b> &amp;")), "<b>Hi</b> &amp;",
         "Tom & Jerry", true, "\nTom & Jerry - <b>Hi</b> &amp;"},
    };
    const Station playing = station("radiozurnal");
    // 2 qualities, 2 playing states and 6 labels make 24 combinations, each with its own Menubar
    // so that no state leaks from one to the next.
    for (const char* quality : {"normal", "high"}) {
        for (const bool withStation : {true, false}) {
            for (const LabelCase& c : labels) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3").arg(quality, withStation ? "playing" : "stopped", c.name).toStdString());
                prefs.setString(QStringLiteral("streamQuality"), QString::fromLatin1(quality));
                Menubar menubar;
                // Taken after the Menubar of this round is constructed, since each round creates a
                // new status item.
                FakeStatusItem& status = *bar.last;
                // The optional is spelled out because a Station and std::nullopt share no common
                // type for the conditional operator.
                menubar.setPlayingStation(withStation ? std::optional<Station>(playing) : std::nullopt);
                menubar.setSongRow(c.label);

                EXPECT_EQ(menubar.songItem().title(), c.title);
                EXPECT_EQ(menubar.songItem().subtitle(), c.subtitle);
                EXPECT_EQ(menubar.songItem().isEnabled(), c.enabled);
                EXPECT_EQ(menubar.spotifyItem().isEnabled(), c.enabled);
                EXPECT_EQ(menubar.stopItem().isHidden(), !withStation);
                EXPECT_EQ(status.dimmed, !withStation);
                EXPECT_EQ(status.toolTip, withStation ? playing.name + c.toolTipTail : QStringLiteral("Velmora"));
                // Counts the marked rows, so that exactly one is on while playing and none when
                // stopped.
                int on = 0;
                for (const StationMenuItem* row : menubar.stationItems()) {
                    const bool isPlaying = withStation && row->station() == playing;
                    EXPECT_EQ(row->state(), isPlaying) << row->station().id.toStdString();
                    // The badge needs both conditions: this row is the playing one and the stored
                    // quality is high. A playing row at normal quality has the mark but no badge.
                    const bool badged = isPlaying && QLatin1String(quality) == QLatin1String("high");
                    EXPECT_EQ(row->badge(), badged ? std::optional<QString>(QStringLiteral("HQ")) : std::nullopt);
                    on += row->state();
                }
                EXPECT_EQ(on, withStation ? 1 : 0);
                // The copy row of the playing station belongs to the same station as its play row,
                // so a match by station alone would mark it as well.
                for (const auto& item : menubar.menu().items()) {
                    if (item->action().name == "doCopyStreamLink:") {
                        EXPECT_TRUE(!item->state() && !item->badge()) << "copy rows carry no mark";
                    }
                }
            }
        }
    }
}

TEST_F(MenubarModel, SwitchingAndStoppingMovesTheMark)
{
    prefs.setString(QStringLiteral("streamQuality"), QStringLiteral("high"));
    Menubar menubar;
    menubar.setPlayingStation(station("devin"));
    // Switches directly from one station to another without stopping between, so the old row
    // (index 1) has to lose its mark and badge as the new one (index 13) gains its own.
    menubar.setPlayingStation(station("jazz"));
    EXPECT_FALSE(menubar.stationItems()[1]->state());
    EXPECT_FALSE(menubar.stationItems()[1]->badge());
    EXPECT_TRUE(menubar.stationItems()[13]->state());
    menubar.setSongRow(Label::ofSong(song("A", "B")));
    // The song row still holds a song at this point, yet the tooltip must fall back to the
    // application name: the station decides, not the label.
    menubar.setPlayingStation(std::nullopt);
    for (const StationMenuItem* row : menubar.stationItems())
        EXPECT_TRUE(!row->state() && !row->badge());
    EXPECT_TRUE(menubar.stopItem().isHidden());
    EXPECT_TRUE(bar.last->dimmed);
    EXPECT_EQ(bar.last->toolTip, "Velmora");
}

TEST_F(MenubarModel, OpeningTheMenuReadsTheSwitchesAndReports)
{
    Menubar menubar;
    // Declared after the Menubar and so destroyed before it; the Menubar must cope with outliving
    // its delegate, as another test here checks.
    RecordingDelegate delegate;
    QList<bool> reports;
    menubar.onMenuOpenChange = [&](bool open) { reports << open; };

    // Without the delegate the login row shows off.
    prefs.setBoolean(QStringLiteral("notifySongs"), true);
    // Opening is what refreshes the two switches: the notification row from the preferences, the
    // login row from the delegate.
    menubar.menu().willOpen();
    EXPECT_TRUE(menubar.notifySongsItem().state());
    EXPECT_FALSE(menubar.runAfterLoginItem().state());
    menubar.menu().didClose();

    menubar.setDelegate(&delegate);
    delegate.loginEnabled = true;
    // Both sources now say the opposite of what the rows showed last time, so a row that kept its
    // earlier state would fail here.
    prefs.remove(QStringLiteral("notifySongs"));
    menubar.menu().willOpen();
    EXPECT_FALSE(menubar.notifySongsItem().state()) << "absent counts as off";
    EXPECT_TRUE(menubar.runAfterLoginItem().state());
    menubar.menu().didClose();
    EXPECT_EQ(reports, (QList<bool>{true, false, true, false}));
}

TEST_F(MenubarModel, HiddenRowsKeepWorkingKeyEquivalents)
{
    Menubar menubar;
    menubar.stopItem().setKeyEquivalent(QStringLiteral("p"));
    menubar.stopItem().setKeyEquivalentModifierMask(modifier::control | modifier::option);
    menubar.closeItem().setKeyEquivalent(QStringLiteral("m"));
    menubar.closeItem().setKeyEquivalentModifierMask(modifier::command);
    const platform::Menu& menu = menubar.menu();
    // Both rows are hidden now, the stop row because nothing is playing, yet the lookup must find
    // them. The upper-case P below shows that the key's letter case does not matter.
    EXPECT_EQ(menu.itemForKeyEquivalent("p", modifier::control | modifier::option), &menubar.stopItem());
    EXPECT_EQ(menu.itemForKeyEquivalent("P", modifier::control | modifier::option), &menubar.stopItem());
    EXPECT_EQ(menu.itemForKeyEquivalent("m", modifier::command), &menubar.closeItem());
    EXPECT_EQ(menu.itemForKeyEquivalent("p", modifier::control), nullptr) << "modifiers must match exactly";
    // The song row, for one, has an empty key and a zero mask. Plain equality would match it, so
    // the lookup has to rule out empty keys explicitly.
    EXPECT_EQ(menu.itemForKeyEquivalent("", 0), nullptr) << "rows without a key equivalent never match";
    // Cleared combos leave nothing to press.
    menubar.stopItem().setKeyEquivalent(QString());
    menubar.stopItem().setKeyEquivalentModifierMask(0);
    EXPECT_EQ(menu.itemForKeyEquivalent("p", modifier::control | modifier::option), nullptr);
}

TEST_F(MenubarModel, CommandsReachTheDelegateOnlyWhileItExists)
{
    Menubar menubar;
    StationMenuItem* jazz = menubar.stationItems()[13];
    // Before the wiring nothing happens (and nothing breaks).
    jazz->perform();
    menubar.stopItem().perform();
    {
        // The inner scope destroys the delegate without anyone calling setDelegate again, which is
        // the case checked after the block.
        RecordingDelegate delegate;
        menubar.setDelegate(&delegate);
        jazz->perform();
        menubar.stopItem().perform();
        menubar.closeItem().perform();
        const platform::Menu& settings = *menubar.menu().items()[menubar.menu().items().size() - 3]->submenu();
        settings.items()[6]->perform(); // Keyboard Shortcuts…
        menubar.runAfterLoginItem().perform();
        // Five commands ran but four calls are expected: the close row is handled without telling
        // the delegate.
        EXPECT_EQ(delegate.calls, (QStringList{"select:jazz", "toggle", "shortcuts", "login"}));
    }
    EXPECT_EQ(menubar.delegate(), nullptr) << "a delegate that is gone counts as absent";
    jazz->perform();
}

TEST_F(MenubarModel, QualityRowsStoreMarkBadgeAndRestart)
{
    Menubar menubar;
    RecordingDelegate delegate;
    menubar.setDelegate(&delegate);
    menubar.setPlayingStation(station("radiozurnal"));
    // Index 7 is the first station of the second group; the ASSERT on the next line catches a
    // reordered station list before the badge checks rely on it.
    StationMenuItem* radiozurnal = menubar.stationItems()[7];
    ASSERT_EQ(radiozurnal->station().id, "radiozurnal");
    const platform::Menu& settings = *menubar.menu().items()[menubar.menu().items().size() - 3]->submenu();
    MenuItem& normal = *settings.items()[1];
    MenuItem& high = *settings.items()[2];

    high.perform();
    EXPECT_EQ(prefs.string(QStringLiteral("streamQuality")), QStringLiteral("high"));
    EXPECT_TRUE(high.state());
    EXPECT_FALSE(normal.state());
    EXPECT_EQ(radiozurnal->badge(), std::optional<QString>(QStringLiteral("HQ")));
    // The delegate hears of the change once, which is its cue to apply the new quality to what is
    // playing.
    EXPECT_EQ(delegate.calls, QStringList{"quality"});

    // The quality in force again: nothing at all.
    normal.setState(true); // a stray mark that a repeated choice must not fix
    high.perform();
    EXPECT_TRUE(normal.state());
    EXPECT_EQ(delegate.calls, QStringList{"quality"});

    normal.perform();
    EXPECT_EQ(prefs.string(QStringLiteral("streamQuality")), QStringLiteral("normal"));
    EXPECT_TRUE(normal.state());
    EXPECT_FALSE(high.state());
    // The station has not changed, so the quality row itself must update the badge of the playing
    // row.
    EXPECT_FALSE(radiozurnal->badge());
    // Three choices but two calls: repeating the quality in force was not reported.
    EXPECT_EQ(delegate.calls, (QStringList{"quality", "quality"}));
}

TEST_F(MenubarModel, QualityRowsWithBadRepresentedObjectsDoNothing)
{
    Menubar menubar;
    RecordingDelegate delegate;
    menubar.setDelegate(&delegate);
    const platform::Menu& settings = *menubar.menu().items()[menubar.menu().items().size() - 3]->submenu();
    MenuItem& high = *settings.items()[2];
    // No value, wrong letter case, a number, and a byte array. The last would convert to the
    // string "high", so the command has to check the type of the represented object and not merely
    // convert it.
    for (const QVariant& bad : {QVariant(), QVariant(QStringLiteral("HIGH")), QVariant(42), QVariant(QByteArray("high"))}) {
        high.setRepresentedObject(bad);
        high.perform();
    }
    // Asks whether the key exists at all, as reading the string alone could not tell an untouched
    // preference from one written with a fallback.
    EXPECT_FALSE(prefs.contains(QStringLiteral("streamQuality")));
    EXPECT_FALSE(high.state());
    EXPECT_TRUE(delegate.calls.isEmpty());
}

TEST_F(MenubarModel, QualityChangeWithoutDelegateStillStores)
{
    Menubar menubar;
    const platform::Menu& settings = *menubar.menu().items()[menubar.menu().items().size() - 3]->submenu();
    // Storing must not depend on a delegate being there; only the report to it is dropped.
    settings.items()[2]->perform();
    EXPECT_EQ(prefs.string(QStringLiteral("streamQuality")), QStringLiteral("high"));
}

TEST_F(MenubarModel, NotificationToggleRunsLaterAndTakesTheAnswer)
{
    Menubar menubar;
    // No delegate: the row ends off.
    menubar.notifySongsItem().setState(true);
    menubar.notifySongsItem().perform();
    // perform() leaves the row alone. The work runs on a later turn of the event loop, which
    // waitUntil lets happen, and with no delegate to ask it ends by switching the row off.
    EXPECT_TRUE(menubar.notifySongsItem().state()) << "the command returns before the task runs";
    EXPECT_TRUE(waitUntil([&] { return !menubar.notifySongsItem().state(); }, 5000));

    RecordingDelegate delegate;
    menubar.setDelegate(&delegate);
    // The request is the opposite of the stored value, with an absent one counting as off. The
    // answer is independent of it: in the first case turning on is asked for and refused.
    struct Case {
        std::optional<bool> stored;
        const char* asked;
        bool answer;
    };
    for (const Case& c : {Case{std::nullopt, "notify:on", false}, Case{false, "notify:on", true},
                          Case{true, "notify:off", false}}) {
        delegate.calls.clear();
        if (c.stored)
            prefs.setBoolean(QStringLiteral("notifySongs"), *c.stored);
        else
            prefs.remove(QStringLiteral("notifySongs"));
        // Starts from the opposite of the answer so that the final change is visible. In the first
        // case the row is on while nothing is stored, and "notify:on" is still expected, so the
        // request follows the preference and not the row.
        menubar.notifySongsItem().setState(!c.answer);
        menubar.notifySongsItem().perform();
        ASSERT_TRUE(waitUntil([&] { return bool(delegate.pendingNotification); }, 2000));
        EXPECT_EQ(delegate.calls, QStringList{c.asked});
        EXPECT_EQ(menubar.notifySongsItem().state(), !c.answer) << "unchanged until the answer";
        // Taken out and cleared before it is called: a moved-from std::function has an unspecified
        // state, and a callback left behind would satisfy the wait of the next case at once.
        auto done = std::move(delegate.pendingNotification);
        delegate.pendingNotification = nullptr;
        done(c.answer);
        EXPECT_EQ(menubar.notifySongsItem().state(), c.answer);
    }
}

TEST_F(MenubarModel, QuitEndsTheEventLoop)
{
    Menubar menubar;
    MenuItem& quit = *menubar.menu().items().back();
    bool ended = false;
    // Quitting has no effect before a loop is running, so the command is queued and fires once
    // exec() has started.
    QTimer::singleShot(0, [&] { quit.perform(); });
    QTimer guard;
    guard.setSingleShot(true);
    // If the row does not end the loop, the guard does after five seconds with code 1, so the test
    // fails instead of hanging. A normal quit returns 0.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    ended = QCoreApplication::exec() == 0;
    EXPECT_TRUE(ended);
}

TEST_F(MenubarModel, MissingKeysShowTheKey)
{
    // The title and translation checks in this file depend on this fallback: they detect a missing
    // entry by the key coming back unchanged.
    EXPECT_EQ(platform::Strings::text("no.such.key.anywhere"), "no.such.key.anywhere");
}

TEST_F(MenubarModel, EveryMenuKeyIsTranslated)
{
    const char* keys[] = {"start.radio.to.see.track", "loading", "playlist.not.available", "song.tooltip",
                          "search.spotify", "stop", "station.tooltip", "copy.stream.link", "settings",
                          "more.actions.hint", "quit", "quality", "quality.normal", "quality.high",
                          "notify.songs", "run.after.login", "keyboard.shortcuts", "developed.by"};
    // 18 keys in 3 languages, 54 lookups. An added menu text needs its key in the list above to be
    // covered.
    for (const char* lang : {"en", "sk", "cs"}) {
        platform::Strings::setLanguage(QString::fromLatin1(lang));
        for (const char* key : keys) {
            EXPECT_NE(platform::Strings::text(key), QString::fromLatin1(key)) << lang << " " << key;
        }
    }
    // The loop would also accept a table filled with English texts, since those differ from the
    // keys too. Comparing one word across languages rules that out for Slovak.
    platform::Strings::setLanguage(QStringLiteral("sk"));
    const QString sk = platform::Strings::text("stop");
    platform::Strings::setLanguage(QStringLiteral("en"));
    EXPECT_NE(sk, platform::Strings::text("stop")) << "Slovak is not a copy of English";
}

} // namespace

#include "platform/Settings.h"
#include "support/FakeWorkspace.h"

namespace {

TEST_F(MenubarModel, SpotifyRowSearchesTheSongOnTheRow)
{
    FakeWorkspace workspace;
    prefs.setString(QStringLiteral("spotifyWebBase"), QStringLiteral("http://127.0.0.1:9"));
    Menubar menubar;
    // perform() is called directly on a disabled row here, so the command itself must do nothing
    // when the row holds no song.
    for (const Label& label : {Label::playRadio(), Label::loading(), Label::notAvailable()}) {
        menubar.setSongRow(label);
        menubar.spotifyItem().perform();
    }
    EXPECT_TRUE(workspace.opened.isEmpty());

    menubar.setSongRow(Label::ofSong(song("Vivoz", "Hello", QStringLiteral("Live"))));
    menubar.spotifyItem().perform();
    ASSERT_EQ(workspace.opened.size(), 1);
    // The query is artist and title; the version "Live" is left out although the row shows it. The
    // base address comes from the preference set above.
    EXPECT_EQ(workspace.opened[0].toString(QUrl::FullyEncoded), "http://127.0.0.1:9/search/Vivoz%20Hello");

    // Once an application handles the spotify scheme, the same row opens a spotify: address
    // instead of the web page. The Menubar is not rebuilt, so the handler is looked up at each
    // choice.
    workspace.handlers.insert(QStringLiteral("spotify"), QStringLiteral("spotify.desktop"));
    menubar.spotifyItem().perform();
    ASSERT_EQ(workspace.opened.size(), 2);
    EXPECT_EQ(workspace.opened[1].toString(QUrl::FullyEncoded), "spotify:search:Vivoz%20Hello");
}

TEST_F(MenubarModel, WebsiteRowOpensTheWebsiteSetting)
{
    FakeWorkspace workspace;
    Menubar menubar;
    const platform::Menu& settings = *menubar.menu().items()[menubar.menu().items().size() - 3]->submenu();
    // Row 8 is the last of the nine Settings rows, the one with the globe image.
    settings.items()[8]->perform();
    ASSERT_EQ(workspace.opened.size(), 1);
    EXPECT_EQ(workspace.opened[0], velmora::settings::websiteUrl());
}

} // namespace
