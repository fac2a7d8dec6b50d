// SPDX-License-Identifier: GPL-3.0-or-later
// The whole road: the station manager plays a stream from the test
// broadcaster into a fake sink, publishes to the MPRIS player, and takes its
// commands from playerctl on the test's private session bus.
#include "DBusClients.h"
#include "manager/StationManager.h"
#include "media/NowPlaying.h"
#include "media/RemoteCommands.h"
#include "platform/NowPlayingCenter.h"
#include "platform/RemoteCommandCenter.h"
#include "playback/Player.h"
#include "support/Broadcaster.h"
#include "support/EventLoop.h"
#include "support/FakePreferences.h"

#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include <gtest/gtest.h>

using namespace velmora;
using test::Broadcaster;
using test::nowPlayingLine;
using test::playerctl;

namespace {

const QString devinPath = QStringLiteral("/Devin_128.mp3");
const QString notAvailable = QStringLiteral("Playlist not available");
const QString tapToPlay = QStringLiteral("Tap to play");

class RadioOverMpris : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(broadcaster.isRunning()) << broadcaster.errorText().toStdString();
        const QString base = broadcaster.baseUrl().toString();
        prefs.setString(QStringLiteral("slovakStreamBase"), base);
        prefs.setString(QStringLiteral("czechStreamBase"), base);
        prefs.setString(QStringLiteral("nowPlayingServiceBase"), base);
        prefs.setString(QStringLiteral("audioSink"), QStringLiteral("fakesink sync=true"));
        // Only now does the catalog point at the broadcaster.
        devin = *stationWithId(QStringLiteral("devin"));
        ASSERT_EQ(devin.normalStreamUrl, broadcaster.url(devinPath));
        // The desktop's own centres, as the application has them.
        platform::NowPlayingCenter::install(nullptr);
        platform::RemoteCommandCenter::install(nullptr);
        manager = std::make_unique<StationManager>();
        installRemoteCommands(manager->remoteCommandTarget());
    }

    void TearDown() override
    {
        manager.reset();
        platform::NowPlayingCenter::install(nullptr);
        platform::RemoteCommandCenter::install(nullptr);
    }

    // Waits until playerctl shows "status|title|artist".
    ::testing::AssertionResult shows(const QString& line, int timeoutMs = 15000)
    {
        QString last;
        if (test::waitUntil([&] { return (last = nowPlayingLine()) == line; }, timeoutMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "playerctl shows \"" << last.toStdString() << "\", not \""
                                             << line.toStdString() << "\"";
    }

    bool connectionsBecome(int count)
    {
        return test::waitUntil([&] { return broadcaster.connectionCount(devinPath) == count; });
    }

    Broadcaster broadcaster{
        {{"paths", QJsonObject{{devinPath, Broadcaster::stream(QStringLiteral("tone-440-128.mp3"), {}, 16000, true)}}}}};
    test::FakePreferences prefs;
    std::unique_ptr<StationManager> manager;
    Station devin;
};

TEST_F(RadioOverMpris, StartSongsAndStop)
{
    manager->playStation(devin);
    EXPECT_TRUE(shows(QStringLiteral("Playing|Devín|") + notAvailable));
    ASSERT_TRUE(connectionsBecome(1));

    ASSERT_TRUE(broadcaster.setTitles(devinPath, {QStringLiteral("Vivoz - Hello (Live)")}));
    EXPECT_TRUE(shows(QStringLiteral("Playing|Hello (Live)|Vivoz")));

    // No artist: the station takes the second line.
    ASSERT_TRUE(broadcaster.setTitles(devinPath, {QStringLiteral("News")}));
    EXPECT_TRUE(shows(QStringLiteral("Playing|News|Devín")));

    playerctl({QStringLiteral("stop")});
    EXPECT_TRUE(shows(QStringLiteral("Stopped|Devín|") + tapToPlay));
    EXPECT_FALSE(manager->player().isPlaying());
    EXPECT_TRUE(broadcaster.waitUntilClosed(devinPath));
}

TEST_F(RadioOverMpris, SongsFromTheNowPlayingService)
{
    const QString plusPath = QStringLiteral("/plus.mp3");
    const QString recordPath = QStringLiteral("/data/v2/playlist/now/plus.json");
    ASSERT_TRUE(broadcaster.set(plusPath, Broadcaster::stream(QStringLiteral("tone-440-128.mp3"), {}, 0, true)));
    ASSERT_TRUE(broadcaster.setRecord(recordPath, Broadcaster::nowPlaying(QString(), QStringLiteral("News"))));
    const Station plus = *stationWithId(QStringLiteral("plus"));
    ASSERT_EQ(plus.normalStreamUrl, broadcaster.url(plusPath));

    manager->playStation(plus);
    // No artist: the station takes the second line.
    EXPECT_TRUE(shows(QStringLiteral("Playing|News|Plus")));
    playerctl({QStringLiteral("stop")});
    EXPECT_TRUE(shows(QStringLiteral("Stopped|Plus|") + tapToPlay));
}

TEST_F(RadioOverMpris, PlayPauseTwiceStopsAndRestartsTheSameStation)
{
    manager->playStation(devin);
    ASSERT_TRUE(shows(QStringLiteral("Playing|Devín|") + notAvailable));
    ASSERT_TRUE(connectionsBecome(1));

    playerctl({QStringLiteral("play-pause")});
    EXPECT_TRUE(shows(QStringLiteral("Stopped|Devín|") + tapToPlay));
    EXPECT_FALSE(manager->player().isPlaying());

    playerctl({QStringLiteral("play-pause")});
    EXPECT_TRUE(shows(QStringLiteral("Playing|Devín|") + notAvailable));
    EXPECT_EQ(manager->currentStation(), devin);
    EXPECT_TRUE(connectionsBecome(2)) << "a new stream";
}

TEST_F(RadioOverMpris, PlayWhilePlayingAndNextOrPreviousChangeNothing)
{
    manager->playStation(devin);
    ASSERT_TRUE(shows(QStringLiteral("Playing|Devín|") + notAvailable));
    ASSERT_TRUE(connectionsBecome(1));

    playerctl({QStringLiteral("play")});
    // next and previous are not offered: playerctl refuses them.
    EXPECT_NE(test::playerctlRun({QStringLiteral("next")}).exitCode, 0);
    EXPECT_NE(test::playerctlRun({QStringLiteral("previous")}).exitCode, 0);
    EXPECT_EQ(test::callPlayer("Next"), 0);
    EXPECT_EQ(test::callPlayer("Previous"), 0);
    // Every call was answered, so handled; a restart would have torn the old
    // stream down (it has its first bytes: at once) on the turn after.
    ASSERT_TRUE(test::nextTurn());
    EXPECT_EQ(nowPlayingLine(), QStringLiteral("Playing|Devín|") + notAvailable);
    EXPECT_EQ(broadcaster.connectionCount(devinPath), 1) << "the stream was not restarted";
    EXPECT_EQ(broadcaster.openConnectionCount(devinPath), 1);
    EXPECT_EQ(manager->currentStation(), devin);
}

TEST_F(RadioOverMpris, PauseStopsAndPlayStartsTheSameStationAgain)
{
    // Play before anything ever played starts the remembered station.
    prefs.setString(QStringLiteral("lastStation"), QStringLiteral("devin"));
    manager = std::make_unique<StationManager>();
    platform::RemoteCommandCenter::install(nullptr);
    installRemoteCommands(manager->remoteCommandTarget());

    playerctl({QStringLiteral("play")});
    EXPECT_TRUE(shows(QStringLiteral("Playing|Devín|") + notAvailable));
    ASSERT_TRUE(connectionsBecome(1));

    playerctl({QStringLiteral("pause")});
    EXPECT_TRUE(shows(QStringLiteral("Stopped|Devín|") + tapToPlay));
    EXPECT_TRUE(broadcaster.waitUntilClosed(devinPath));

    playerctl({QStringLiteral("play")});
    EXPECT_TRUE(shows(QStringLiteral("Playing|Devín|") + notAvailable));
    EXPECT_TRUE(connectionsBecome(2));
}

TEST_F(RadioOverMpris, PauseBeforeTheStreamAnswersClosesItsConnection)
{
    // The head comes late: the pause reaches a stream that has had no bytes yet.
    QJsonObject late = Broadcaster::stream(QStringLiteral("tone-440-128.mp3"), {}, 16000, true);
    late.insert(QStringLiteral("delayMs"), 3000);
    ASSERT_TRUE(broadcaster.set(devinPath, late));
    manager->playStation(devin);
    ASSERT_TRUE(connectionsBecome(1));
    ASSERT_EQ(broadcaster.bytesSent(devinPath), 0);

    playerctl({QStringLiteral("pause")});
    EXPECT_TRUE(shows(QStringLiteral("Stopped|Devín|") + tapToPlay));
    // The stopped stream waits, silenced, for its head (the HTTP source cannot
    // be torn down safely while it takes one in) and goes as soon as the head
    // is there: not left open for the rest of a long stream.
    EXPECT_TRUE(broadcaster.waitUntilClosed(devinPath, 8000)) << "still open well after the head came";
    EXPECT_EQ(broadcaster.connectionCount(devinPath), 1);
}

// The desktop's default output where there is none (the test session reaches
// no sound server and has no audio device): no silent playing into nothing,
// the radio stops as after any failure, and the stream's connection goes.
TEST_F(RadioOverMpris, WithoutAnyAudioOutputTheRadioStops)
{
    prefs.setString(QStringLiteral("audioSink"), QString());
    manager->playStation(devin);
    ASSERT_TRUE(connectionsBecome(1));
    EXPECT_TRUE(shows(QStringLiteral("Stopped|Devín|") + tapToPlay));
    EXPECT_FALSE(manager->player().isPlaying());
    EXPECT_TRUE(broadcaster.waitUntilClosed(devinPath));
}

TEST_F(RadioOverMpris, ArtworkPointsAtTheApplicationIcon)
{
    manager->playStation(devin);
    ASSERT_TRUE(shows(QStringLiteral("Playing|Devín|") + notAvailable));
    const std::optional<QString> artUrl = test::metadata("mpris:artUrl");
    if (imageResourcePath(QStringLiteral("AppIcon")).isEmpty()) {
        EXPECT_EQ(artUrl, std::nullopt);
        return;
    }
    ASSERT_TRUE(artUrl);
    const QUrl url(*artUrl);
    ASSERT_TRUE(url.isLocalFile()) << artUrl->toStdString();
    EXPECT_TRUE(QFileInfo::exists(url.toLocalFile()));
    const QImage image(url.toLocalFile());
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), applicationArtwork()->bounds());
}

} // namespace
