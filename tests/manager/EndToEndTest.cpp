// SPDX-License-Identifier: GPL-3.0-or-later
// The station manager with the real player: GStreamer decoding the test
// broadcaster's streams into a clock-synced fake sink, the real HTTP session
// for the now-playing records, a virtual clock for the 30-second poll.
#include "ManagerFixture.h"
#include "support/Broadcaster.h"
#include "support/EventLoop.h"
#include "support/FakeNowPlayingCenter.h"

#include <QJsonArray>

namespace velmora {
namespace {

using test::Broadcaster;
using test::station;

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Until the audio has begun, the Slovak stream names only itself and the
        // Czech service no song, so the order of the labels is the system's.
        const QJsonObject fm{{"file", "tone-440-128.mp3"}, {"metaint", 4000}, {"titles", QJsonArray{stationBannerPrefix}}};
        const QJsonObject record{{"body", Broadcaster::nowPlaying({}, {}, "news")}};
        broadcaster = std::make_unique<Broadcaster>(QJsonObject{
            {"paths", QJsonObject{{"/FM_128.mp3", fm},
                                  {"/vltava.mp3", Broadcaster::stream("tone-330-128.mp3", {}, 16000, true)},
                                  {"/data/v2/playlist/now/vltava.json", record}}}});
        ASSERT_TRUE(broadcaster->isRunning()) << broadcaster->errorText().toStdString();
        const QString base = broadcaster->baseUrl().toString();
        preferences.setString("audioSink", "fakesink sync=true");
        for (const char* key : {"slovakStreamBase", "czechStreamBase", "nowPlayingServiceBase"})
            preferences.setString(key, base);

        manager = std::make_unique<StationManager>();
        manager->onSongRowChange = [this](const Label& label) { labels.append(test::labelText(label)); };
        manager->onNewTrackID = [this](const Song& song) { tracks.append(song.displayText()); };
    }

    bool waitFor(const std::function<bool()>& done, int timeoutMs = 15000)
    {
        return test::waitUntil(
            [&] {
                scheduler.runSoon();
                return done();
            },
            timeoutMs);
    }

    test::FakePreferences preferences;
    test::FakeScheduler scheduler;
    test::FakeNowPlayingCenter center;
    std::unique_ptr<Broadcaster> broadcaster;
    std::unique_ptr<StationManager> manager;
    QStringList labels;
    QStringList tracks;
};

TEST_F(EndToEndTest, InBandTitlesAndNowPlayingRecordsReachTheSongRowInOrder)
{
    manager->toggleStation(station("_fm"));
    ASSERT_TRUE(waitFor([&] { return labels.contains("notAvailable"); }));
    ASSERT_TRUE(broadcaster->setTitles("/FM_128.mp3", {"Umelec - Prvá pieseň", "Umelec - Druhá"}, 1.0));
    ASSERT_TRUE(waitFor([&] { return labels.contains("song Umelec - Druhá"); }));
    EXPECT_EQ(labels, QStringList({"loading", "notAvailable", "song Umelec - Prvá pieseň", "song Umelec - Druhá"}));
    EXPECT_EQ(tracks, QStringList({"Umelec - Prvá pieseň", "Umelec - Druhá"}));
    EXPECT_TRUE(broadcaster->lastConnection("/FM_128.mp3").value("metadataRequested").toBool());

    labels.clear();
    tracks.clear();
    manager->toggleStation(station("vltava"));
    // The first poll (no song) is in and the next one waits for the clock.
    ASSERT_TRUE(waitFor([&] { return labels.contains("notAvailable") && scheduler.pendingTimers() == 1; }));
    EXPECT_TRUE(broadcaster->waitUntilClosed("/FM_128.mp3"));
    ASSERT_TRUE(broadcaster->setRecord("/data/v2/playlist/now/vltava.json",
                                       Broadcaster::nowPlaying("Antonín Dvořák", "Humoreska")));
    scheduler.advance(30);
    ASSERT_TRUE(waitFor([&] { return tracks.size() == 1; }));
    ASSERT_TRUE(broadcaster->setRecord("/data/v2/playlist/now/vltava.json",
                                       Broadcaster::nowPlaying("Bedřich Smetana", "Vltava (live)")));
    scheduler.advance(30);
    ASSERT_TRUE(waitFor([&] { return tracks.size() == 2; }));
    EXPECT_EQ(labels, QStringList({"loading", "notAvailable", "song Antonín Dvořák - Humoreska",
                                   "song Bedřich Smetana - Vltava (live)"}));
    EXPECT_EQ(tracks, QStringList({"Antonín Dvořák - Humoreska", "Bedřich Smetana - Vltava (live)"}));
    // The Czech stream was not asked for in-band titles.
    EXPECT_FALSE(broadcaster->lastConnection("/vltava.mp3").value("metadataRequested").toBool());
    ASSERT_TRUE(center.info.has_value());
    EXPECT_EQ(center.info->title, "Vltava (live)");
    EXPECT_EQ(center.info->artist, "Bedřich Smetana");

    manager->stopRadio();
    EXPECT_EQ(labels.last(), "playRadio");
    EXPECT_TRUE(broadcaster->waitUntilClosed("/vltava.mp3"));
}

} // namespace
} // namespace velmora
