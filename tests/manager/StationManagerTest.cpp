// SPDX-License-Identifier: GPL-3.0-or-later
#include "ManagerFixture.h"

namespace velmora {
namespace {

using test::ManagerFixture;
using test::publishedStation;
using test::station;

using StationManagerTest = ManagerFixture;

// The remembered station is read when a manager is created, with _fm as the fallback for an empty
// store. Creation must stay silent and must not start a stream.
TEST_F(StationManagerTest, CreationPicksUpTheRememberedStationAndReportsNothing)
{
    EXPECT_EQ(manager->currentStation().id, "_fm");
    EXPECT_FALSE(manager->player().isPlaying());
    EXPECT_EQ(manager->row().label(), Label::playRadio());
    // Written before makeManager, so that the second manager finds it. The log then covers both
    // creations, which is why two players are expected below.
    preferences.setString("lastStation", "jazz");
    makeManager();
    EXPECT_EQ(manager->currentStation().id, "jazz");
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(media.players.size() == 2 && media.last().starts.isEmpty());
}

TEST_F(StationManagerTest, FirstToggleOnAnEmptyStorePlaysFmInBandAndRemembersIt)
{
    manager->toggleStation(manager->currentStation());
    // The station is remembered by the start itself, before any audio arrives.
    EXPECT_EQ(preferences.string("lastStation"), "_fm");
    ASSERT_EQ(engine().starts.size(), 1);
    EXPECT_EQ(engine().starts[0].url, station("_fm").normalStreamUrl);
    EXPECT_TRUE(engine().starts[0].observeTitles);
    EXPECT_TRUE(http.exchanges.empty()); // no poll for a Slovak station
    // The order is part of the check: the row changes first, then the station is published, then
    // the station change is reported.
    EXPECT_EQ(takeLog(), QStringList({"row loading", publishedStation("Rádio_FM", true),
                                      "station _fm"}));

    // Rendering moves the row from loading to playing. No song is known yet, so the label becomes
    // notAvailable.
    engine().startRendering();
    settle();
    EXPECT_EQ(takeLog(), QStringList{"row notAvailable"}); // nothing published for the audio
    EXPECT_EQ(manager->row().phase, Phase::playing);

    // The title is trimmed and split at " - " with the artist first: " Umelec - Pieseň \n" gives
    // artist "Umelec" and title "Pieseň". The published line puts the title first.
    engine().title(" Umelec - Pieseň \n");
    settle();
    EXPECT_EQ(takeLog(), QStringList({"row song Umelec - Pieseň", "track Umelec - Pieseň",
                                      "publish Pieseň / Umelec (playing)"}));
    // The banner alone names no song; the same song again is reported once.
    engine().title(stationBannerPrefix);
    engine().title("Umelec - Pieseň");
    settle();
    EXPECT_TRUE(log.isEmpty());
}

// For this station the stream is started without title observation and a poll goes out at once, so
// the two sources can't compete for the row.
TEST_F(StationManagerTest, CzechStationTakesSongsFromThePollOnly)
{
    const Station dvojka = station("dvojka");
    manager->playStation(dvojka);
    ASSERT_EQ(engine().starts.size(), 1);
    EXPECT_FALSE(engine().starts[0].observeTitles);
    ASSERT_EQ(http.exchanges.size(), 1u);
    EXPECT_EQ(http.last().request.url, *dvojka.nowPlayingUrl);
    takeLog();

    engine().title("Ignored - Title");
    settle();
    EXPECT_TRUE(log.isEmpty());

    // "(Radio Edit)" is dropped from the reported title, so the plain "Skladba" of the second poll
    // counts as the same song and stays quiet. The song is reported although no audio has been
    // rendered yet.
    answerPoll("Kapela", "Skladba (Radio Edit)");
    EXPECT_EQ(takeLog(), QStringList({"row song Kapela - Skladba", "track Kapela - Skladba",
                                      "publish Skladba / Kapela (playing)"}));
    // The poll repeats 30 seconds after each delivery; an equal song is quiet.
    scheduler.advance(29.9);
    EXPECT_EQ(http.exchanges.size(), 1u);
    // 29.9 and 0.2 make 30.1 seconds since the delivery, just past the interval, whereas the check
    // before it stood just short of it.
    scheduler.advance(0.2);
    ASSERT_EQ(http.exchanges.size(), 2u);
    answerPoll("Kapela", "Skladba");
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(StationManagerTest, AbsentPollResultAfterASongClearsItAndTheSongComesBackAsNew)
{
    manager->playStation(station("vltava"));
    engine().startRendering();
    settle();
    answerPoll("Dvořák", "Largo");
    takeLog();

    // An absence has to clear the remembered song too. Otherwise the same song coming back would
    // be taken for a repeat and not reported.
    scheduler.advance(30);
    http.last().respond(200, R"({"data":{"status":"news"}})");
    settle();
    // With the song gone, the published entry falls back to the station itself, and the row shows
    // notAvailable because the audio is already playing.
    EXPECT_EQ(takeLog(), QStringList({"row notAvailable", publishedStation("Vltava", true)}));
    scheduler.advance(30);
    http.last().fail(); // a failed fetch is another absence: reported once
    settle();
    EXPECT_TRUE(log.isEmpty());

    scheduler.advance(30);
    answerPoll("Dvořák", "Largo");
    EXPECT_EQ(takeLog(), QStringList({"row song Dvořák - Largo", "track Dvořák - Largo",
                                      "publish Largo / Dvořák (playing)"}));
}

// startRendering is never called, so the row is still loading when the song disappears. Its label
// returns to "loading", not to notAvailable as it would during playback. A 500 reply counts as an
// absence.
TEST_F(StationManagerTest, AbsentPollResultWhileLoadingGivesLoading)
{
    manager->playStation(station("jazz"));
    answerPoll("Miles", "So What");
    takeLog();
    scheduler.advance(30);
    http.last().respond(500, "oops");
    settle();
    EXPECT_EQ(takeLog().value(0), "row loading");
}

TEST_F(StationManagerTest, ToggleWhileLoadingStops)
{
    const Station plus = station("plus");
    manager->toggleStation(plus);
    takeLog();
    // isPlaying covers the loading phase too. Toggle depends on that: otherwise a second press
    // before the first audio would start the stream again instead of stopping it.
    EXPECT_TRUE(manager->player().isPlaying()); // no audio yet, already playing
    manager->toggleStation(plus);
    EXPECT_FALSE(manager->player().isPlaying());
    EXPECT_FALSE(http.last().open()); // the poll went with it
    EXPECT_EQ(takeLog(), QStringList({"row playRadio", publishedStation("Plus", false),
                                      "station none"}));
    // The current station is kept apart from what plays, so the next toggle knows what to start.
    EXPECT_EQ(manager->currentStation(), plus); // survives the stop
    // Toggling the current station while stopped starts it again.
    manager->toggleStation(plus);
    EXPECT_TRUE(manager->player().isPlaying());
}

TEST_F(StationManagerTest, SwitchingStationsReportsOnlyTheNewStation)
{
    manager->toggleStation(station("sro"));
    engine().startRendering();
    settle();
    takeLog();
    manager->toggleStation(station("wave"));
    const QStringList events = takeLog();
    // A switch must not pass through a reported stop: no "station none" appears between the two
    // stations, and the row goes straight to "loading".
    EXPECT_EQ(events.filter("station "), QStringList{"station wave"});
    EXPECT_EQ(events.first(), "row loading");
    // Both starts are on the same engine, so a switch reuses the player.
    EXPECT_EQ(engine().starts.size(), 2);
    EXPECT_EQ(preferences.string("lastStation"), "wave");
}

TEST_F(StationManagerTest, QualityChangeRestartsAndTheSongOnAirIsReportedAgain)
{
    manager->playStation(station("devin"));
    engine().startRendering();
    settle();
    engine().title("Hudba - Pieseň");
    settle();
    takeLog();

    // The stream URL is chosen at the start, so playing the current station again is what brings
    // the new quality into effect.
    preferences.setString("streamQuality", "high");
    if (manager->player().isPlaying())
        manager->playStation(manager->currentStation());
    EXPECT_EQ(engine().starts.last().url, station("devin").highStreamUrl);
    EXPECT_EQ(takeLog().value(0), "row loading");
    // The restart cleared the row's song, so the same title counts as new. Index 0 holds the row
    // change and index 1 the track report.
    engine().title("Hudba - Pieseň");
    settle();
    EXPECT_EQ(takeLog().value(1), "track Hudba - Pieseň");
}

TEST_F(StationManagerTest, TwoFailureReportsStopOnceInEffectAndReportTheAbsentStationTwice)
{
    manager->playStation(station("klasika"));
    engine().startRendering();
    settle();
    takeLog();
    // As the player would pass on a stream that fails twice while current.
    manager->player().onFailure();
    manager->player().onFailure();
    const QStringList events = takeLog();
    // Each direct onFailure call reports the absent station, but the row is already stopped at the
    // second call and has no change to report.
    EXPECT_EQ(events.filter("station none").size(), 2);
    EXPECT_EQ(events.filter("row ").size(), 1);
    EXPECT_EQ(manager->row().label(), Label::playRadio());
    EXPECT_FALSE(manager->player().isPlaying());
    EXPECT_EQ(engine().starts.size(), 1); // no retry

    // Reports of the stopped stream that the platform still posts are dropped.
    manager->playStation(station("klasika"));
    // The stream is noted while it is current. The first failure stops it, so the second comes
    // from a stream that is no longer current and adds no report, unlike the two direct calls
    // above.
    const auto stream = engine().current;
    engine().fail(stream);
    engine().fail(stream);
    EXPECT_EQ(takeLog().filter("station none").size(), 1);
}

TEST_F(StationManagerTest, LateTitlesAndPollsAfterAStopChangeNothing)
{
    manager->playStation(station("litera"));
    // Kept from before the stop, so that the late title can be sent in the name of the old stream.
    const auto stream = engine().current;
    engine().title("Early - Title"); // taken up only on a later turn
    manager->stopRadio();
    engine().title("Late - Title", stream);
    settle();

    manager->playStation(station("radiozurnal"));
    // The request is held across the stop and answered afterwards, as a reply already on its way
    // would be.
    auto& poll = http.last();
    manager->stopRadio();
    takeLog();
    poll.respond(200, test::nowPlayingBody("Late", "Record"));
    settle();
    // 120 seconds would hold four poll intervals. The count of one exchange shows that the stop
    // also ended the repetition.
    scheduler.advance(120);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(manager->row().label(), Label::playRadio());
    EXPECT_EQ(http.exchanges.size(), 1u);
}

// A stop is not skipped when nothing plays: each call publishes the current station, here the
// default one, and reports "station none". No row line appears, because the row was already
// stopped.
TEST_F(StationManagerTest, StopRadioRunsItsStepsEvenWhenNothingPlays)
{
    manager->stopRadio();
    manager->stopRadio();
    EXPECT_EQ(takeLog(), QStringList({publishedStation("Rádio_FM", false),
                                      "station none",
                                      publishedStation("Rádio_FM", false),
                                      "station none"}));
}

TEST_F(StationManagerTest, CallbacksOfADestroyedManagerDoNothing)
{
    manager->playStation(station("d-dur"));
    // The exchange belongs to the fixture's http and outlives the manager, so its reply can still
    // arrive after the reset.
    auto& poll = http.last();
    manager.reset();
    poll.respond(200, test::nowPlayingBody("A", "B"));
    settle();
    // Sixty seconds would hold two poll intervals, so a timer left behind by the manager would
    // fire here.
    scheduler.advance(60);
    // The three are the row loading, the published station and the station change.
    EXPECT_EQ(log.size(), 3); // only the start's own reports
}

} // namespace
} // namespace velmora
