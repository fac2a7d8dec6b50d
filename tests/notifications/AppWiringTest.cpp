// The application delegate's part in song notifications and launch at login,
// on fakes of every platform service.
#include "app/AppDelegate.h"
#include "platform/Settings.h"
#include "support/FakeAlertSound.h"
#include "support/FakeHotKeys.h"
#include "support/FakeHttp.h"
#include "support/FakeLoginItems.h"
#include "support/FakeMediaPlayer.h"
#include "support/FakeNotificationCenter.h"
#include "support/FakeNowPlayingCenter.h"
#include "support/FakePasteboard.h"
#include "support/FakePreferences.h"
#include "support/FakeRemoteCommandCenter.h"
#include "support/FakeScheduler.h"
#include "support/FakeStatusItem.h"
#include "support/FakeWorkspace.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

class AppWiring : public ::testing::Test {
protected:
    void launch()
    {
        app = std::make_unique<AppDelegate>();
        app->applicationDidFinishLaunching();
    }
    Station station(const char* id) { return *stationWithId(QString::fromLatin1(id)); }
    // Plays a Slovak station and lets its stream announce a title.
    void playWithTitle(const char* id, const char* title)
    {
        app->selectStation(station(id));
        scheduler.runSoon();
        media.last().startRendering();
        media.last().title(QString::fromUtf8(title));
        scheduler.runSoon();
    }
    std::optional<platform::NotificationContent> shown() const
    {
        const auto it = notifications.delivered.constFind(SongNotifier::identifier);
        return it == notifications.delivered.constEnd() ? std::nullopt
                                                        : std::optional<platform::NotificationContent>(*it);
    }

    test::FakePreferences prefs;
    test::FakeScheduler scheduler;
    test::FakeHttp http;
    test::FakeMediaPlayerService media;
    test::FakeNowPlayingCenter nowPlaying;
    test::FakeRemoteCommandCenter remoteCommands;
    test::FakeStatusBar statusBar;
    test::FakeHotKeys hotKeys;
    test::FakeAlertSound alertSound;
    test::FakePasteboard pasteboard;
    test::FakeWorkspace workspace;
    test::FakeNotificationCenter notifications;
    test::FakeLoginItems loginItems;
    std::unique_ptr<AppDelegate> app;
};

TEST_F(AppWiring, NewSongsAreNotifiedWithThePlayingStationAndGoOnStop)
{
    prefs.setBoolean(SongNotifier::preferenceKey, true);
    launch();

    playWithTitle("_fm", "Vivoz - Hello (Live)");
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->title, QStringLiteral("Hello (Live)"));
    EXPECT_EQ(shown()->subtitle, QStringLiteral("Vivoz"));
    EXPECT_EQ(shown()->body, QStringLiteral("Rádio_FM"));

    // A switch to another station leaves the song notification alone...
    const int removalsBefore = notifications.removals;
    playWithTitle("devin", "Other - Song");
    EXPECT_EQ(notifications.removals, removalsBefore);
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->body, station("devin").name);

    // ...a stop takes it away.
    app->toggleCurrentStation();
    scheduler.runSoon();
    EXPECT_FALSE(app->playingStation());
    EXPECT_FALSE(shown());
}

TEST_F(AppWiring, SwitchingNotificationsThroughTheDelegate)
{
    launch();
    std::optional<bool> result;
    app->setSongNotifications(true, [&](bool on) { result = on; });
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_EQ(prefs.boolean(SongNotifier::preferenceKey), true);
}

TEST_F(AppWiring, LaunchMigratesTheLegacyChoiceAndTheRowFollowsTheRegistration)
{
    prefs.setBoolean(QStringLiteral("runAfterLogin"), true);
    launch();
    EXPECT_EQ(loginItems.calls,
              (QStringList{QStringLiteral("unregisterHelper ") + settings::legacyLoginHelperId(), QStringLiteral("register")}));
    EXPECT_FALSE(prefs.contains(QStringLiteral("runAfterLogin")));
    EXPECT_TRUE(app->runsAfterLogin());

    app->toggleRunAfterLogin();
    EXPECT_EQ(loginItems.calls.last(), QStringLiteral("unregister"));
    EXPECT_FALSE(app->runsAfterLogin());
}

} // namespace
