// SPDX-License-Identifier: GPL-3.0-or-later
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

// Runs a real AppDelegate against the fakes below. A test sets preferences, calls launch(), drives
// the delegate through the scheduler, media and HTTP fakes, then reads the outcome from the other
// fakes.
class AppWiring : public ::testing::Test {
protected:
    // Not part of SetUp(), so that a test can first store the preferences the application is to
    // find when it starts.
    void launch()
    {
        app = std::make_unique<AppDelegate>();
        app->applicationDidFinishLaunching();
    }
    Station station(const char* id) { return *stationWithId(QString::fromLatin1(id)); }
    // Plays a Slovak station and lets its stream announce a title.
    void playWithTitle(const char* id, const char* title)
    {
        // The order matters: the scheduler has to run the work queued by the selection before
        // media.last() is this station's player, and run again so that what the title queued
        // reaches the notifications.
        app->selectStation(station(id));
        scheduler.runSoon();
        media.last().startRendering();
        media.last().title(QString::fromUtf8(title));
        scheduler.runSoon();
    }
    std::optional<platform::NotificationContent> shown() const
    {
        // Song notifications share one identifier, so there is at most one entry to find. The
        // result is a copy, or empty when no song is delivered.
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
    // Null until launch(). Declared last, so it is destroyed first, while the fakes it works with
    // still exist.
    std::unique_ptr<AppDelegate> app;
};

TEST_F(AppWiring, NewSongsAreNotifiedWithThePlayingStationAndGoOnStop)
{
    prefs.setBoolean(SongNotifier::preferenceKey, true);
    launch();

    // The stream title is split at " - ": "Vivoz" becomes the subtitle and "Hello (Live)" the
    // title, while the body carries the station's name.
    playWithTitle("_fm", "Vivoz - Hello (Live)");
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->title, QStringLiteral("Hello (Live)"));
    EXPECT_EQ(shown()->subtitle, QStringLiteral("Vivoz"));
    EXPECT_EQ(shown()->body, QStringLiteral("Rádio_FM"));

    // A switch to another station leaves the song notification alone...
    const int removalsBefore = notifications.removals;
    playWithTitle("devin", "Other - Song");
    // shown() alone could not tell a replaced notification from one removed and posted again; the
    // unchanged removal count does.
    EXPECT_EQ(notifications.removals, removalsBefore);
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->body, station("devin").name);

    // ...a stop takes it away.
    app->toggleCurrentStation();
    scheduler.runSoon();
    EXPECT_FALSE(app->playingStation());
    EXPECT_FALSE(shown());
}

TEST_F(AppWiring, SongTextsReachEverySurfaceCleaned)
{
    prefs.setBoolean(SongNotifier::preferenceKey, true);
    launch();
    struct Case {
        const char* what;
        const char* station;
        // Which of the two it is follows from the station's nowPlayingUrl in the loop below.
        QByteArray raw; // an in-band title, or a now-playing record for a Czech station
        QString title, artist;
    };
    // Control characters go but the printable rest of an escape sequence stays: ESC "[2J" leaves
    // "[2J". Line breaks and tabs turn into spaces, so CR LF inside the first artist gives two.
    // The override U+202E is dropped without reordering the letters. A closed isolate (U+2067 to
    // U+2069) is kept, while the unclosed U+2066 at the end of the third title is dropped.
    const Case cases[] = {
        {"escape sequences and line breaks in a stream title", "_fm",
         "\x1b]0;owned\x07\x1b[2JArtist\r\nTwo - Title\tOne\u0085Line", "Title One Line", "]0;owned[2JArtist  Two"},
        {"an override turns the text around", "devin", "\u202eAtsitra - Eltit", "Eltit", "Atsitra"},
        {"a right-to-left title keeps its isolate", "sro", "\u2067\u05e9\u05d9\u05e8\u2069 - \u05d0\u05de\u05df\u2066",
         "\u05d0\u05de\u05df", "\u2067\u05e9\u05d9\u05e8\u2069"},
        {"a record with controls", "vltava",
         R"j({"data":{"status":"onair","interpret":"A\u001b[31m\nB","track":"T\u202d\r\n(Live\u009b)"}})j", "T (Live)", "A[31m B"},
    };
    // One launched application serves the cases in turn, so each also has to replace the texts
    // left by the case before it.
    for (const auto& c : cases) {
        app->selectStation(station(c.station));
        scheduler.runSoon();
        media.last().startRendering();
        // A station with a now-playing address gets its song from the JSON reply to the latest
        // request, the others from the title inside the stream.
        if (station(c.station).nowPlayingUrl)
            http.last().respond(200, c.raw);
        else
            media.last().title(QString::fromUtf8(c.raw));
        scheduler.runSoon();

        ASSERT_TRUE(shown()) << c.what;
        EXPECT_EQ(shown()->title, c.title) << c.what;
        EXPECT_EQ(shown()->subtitle, c.artist) << c.what;
        ASSERT_TRUE(nowPlaying.info) << c.what;
        EXPECT_EQ(nowPlaying.info->title, c.title) << c.what;
        EXPECT_EQ(nowPlaying.info->artist, c.artist) << c.what;
        EXPECT_EQ(app->menubar().songItem().title(), c.title) << c.what;
        EXPECT_EQ(app->menubar().songItem().subtitle(), c.artist) << c.what;
        // The tooltip is built from the same cleaned parts: station name, line break, then "artist
        // - title".
        EXPECT_EQ(statusBar.last->toolTip, station(c.station).name + u'\n' + c.artist + QStringLiteral(" - ") + c.title)
            << c.what;
    }
}

TEST_F(AppWiring, SwitchingNotificationsThroughTheDelegate)
{
    launch();
    // Stays empty until the callback runs, which keeps "no answer yet" apart from an answer of
    // false.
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
    // The whole list is compared, so the old helper has to be unregistered before the application
    // registers itself, with no further call.
    EXPECT_EQ(loginItems.calls,
              (QStringList{QStringLiteral("unregisterHelper ") + settings::legacyLoginHelperId(), QStringLiteral("register")}));
    EXPECT_FALSE(prefs.contains(QStringLiteral("runAfterLogin")));
    EXPECT_TRUE(app->runsAfterLogin());

    // The application is registered at this point, so the toggle has to unregister it, and
    // runsAfterLogin() has to follow.
    app->toggleRunAfterLogin();
    EXPECT_EQ(loginItems.calls.last(), QStringLiteral("unregister"));
    EXPECT_FALSE(app->runsAfterLogin());
}

} // namespace
