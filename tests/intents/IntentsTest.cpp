// SPDX-License-Identifier: GPL-3.0-or-later
// The three intents against the real station manager, whose platform services
// are fakes: the media player records what it is asked to play.
#include "intents/PlayStationIntent.h"
#include "intents/StopRadioIntent.h"
#include "intents/ToggleRadioIntent.h"
#include "intents/VelmoraShortcuts.h"
#include "manager/StationManager.h"
#include "platform/Intents.h"
#include "support/FakeHttp.h"
#include "support/FakeIntentService.h"
#include "support/FakeMediaPlayer.h"
#include "support/FakeNowPlayingCenter.h"
#include "support/FakePreferences.h"
#include "support/FakeScheduler.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Drives the play, stop and toggle intents, by calling perform directly or through the intent
// center by name or phrase, and checks what arrives at the player. The fixture registers its
// manager as a shared dependency, and that registration is the intents' only way to it. Effects
// are read back from two places: the stream files the fake player was told to start, and the list
// of playing-station changes, where "-" stands for none. A step that needs audio has to call
// startRendering and then runSoon before the phase becomes playing.
class IntentsTest : public ::testing::Test {
protected:
    IntentsTest()
    {
        // Written before the manager is built, so that it comes up with vltava as its current
        // station although nothing has played; several tests count on that.
        prefs.setString(QStringLiteral("lastStation"), QStringLiteral("vltava"));
        manager = std::make_unique<StationManager>();
        manager->onPlayingStationChange = [this](const std::optional<Station>& s) {
            reports << (s ? s->id : QStringLiteral("-"));
        };
        // The provider captures this fixture and hands out a reference, so ownership stays with
        // the fixture and the entry must not outlive it.
        platform::AppDependencyManager::shared().add<StationManager>([this]() -> StationManager& { return *manager; });
    }
    ~IntentsTest() override
    {
        // Runs before the members are destroyed, so the process-wide registry keeps no provider
        // that points into a dead fixture. The center is shared as well, and its reset keeps
        // shortcuts declared by one test out of the next.
        platform::AppDependencyManager::shared().remove<StationManager>();
        platform::IntentCenter::shared().reset();
    }

    test::FakeMediaPlayer& engine() { return players.last(); }
    QStringList started() const
    {
        // Only the last path segment is kept, so expectations such as "vltava.mp3" do not depend
        // on the host or folder of a stream.
        QStringList urls;
        for (const auto& s : players.last().starts)
            urls << s.url.fileName();
        return urls;
    }

    // The fakes are declared ahead of the manager, so they exist before it is built and are
    // destroyed after it.
    test::FakePreferences prefs;
    test::FakeMediaPlayerService players;
    test::FakeHttp http;
    test::FakeScheduler scheduler;
    test::FakeNowPlayingCenter nowPlaying;
    test::FakeIntentService service;
    std::unique_ptr<StationManager> manager;
    QStringList reports;
};

TEST_F(IntentsTest, ToggleStartsTheCurrentStationAndStopsItAgain)
{
    ToggleRadioIntent toggle;
    toggle.perform(); // nothing played yet: the remembered station starts
    EXPECT_EQ(started(), QStringList{QStringLiteral("vltava.mp3")});
    EXPECT_TRUE(engine().isPlaying());
    toggle.perform(); // still loading, no audio yet: it stops
    EXPECT_FALSE(engine().isPlaying());
    toggle.perform();
    // Rendering alone does not settle the phase: the manager learns of it in work queued on the
    // scheduler, which runSoon carries out.
    engine().startRendering();
    scheduler.runSoon();
    ASSERT_EQ(manager->row().phase, Phase::playing);
    toggle.perform(); // playing: it stops
    EXPECT_FALSE(engine().isPlaying());
    // Four toggles make two starts, the first and the third, and four reports, alternating between
    // vltava and "-".
    EXPECT_EQ(started().size(), 2);
    EXPECT_EQ(reports, (QStringList{QStringLiteral("vltava"), QStringLiteral("-"), QStringLiteral("vltava"),
                                    QStringLiteral("-")}));
}

TEST_F(IntentsTest, PlayStartsTheChosenStationAndRestartsThePlayingOne)
{
    PlayStationIntent play;
    play.station = StationEntity{QStringLiteral("jazz"), QStringLiteral("Jazz")};
    play.perform();
    engine().startRendering();
    scheduler.runSoon();
    ASSERT_EQ(manager->row().phase, Phase::playing);
    // Taken after the first start, because the count need not be zero by then; only the increase
    // shows that the second perform stopped the stream before starting it again.
    const int stopsBefore = engine().stops;
    play.perform(); // the playing station starts again
    EXPECT_EQ(started(), (QStringList{QStringLiteral("jazz.mp3"), QStringLiteral("jazz.mp3")}));
    EXPECT_GT(engine().stops, stopsBefore);
    EXPECT_EQ(manager->currentStation().id, QStringLiteral("jazz"));
    // The choice also replaces the remembered vltava.
    EXPECT_EQ(prefs.string(QStringLiteral("lastStation")), QStringLiteral("jazz"));
    // The toggle now works on the station that the intent chose.
    ToggleRadioIntent().perform();
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_EQ(reports.last(), QStringLiteral("-"));
}

TEST_F(IntentsTest, AStationThatIsGoneChangesNothing)
{
    PlayStationIntent play;
    // No catalog station has this id. The entity can still be built, since it is just an id and a
    // name, so the lookup has to fail inside the intent.
    play.station = StationEntity{QStringLiteral("bluegrass"), QStringLiteral("Bluegrass")};
    play.perform();
    EXPECT_TRUE(started().isEmpty());
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(manager->currentStation().id, QStringLiteral("vltava"));
}

TEST_F(IntentsTest, StopWhileStoppedStillStops)
{
    StopRadioIntent().perform();
    // One "-" is reported even though nothing was playing: the stop goes through to the manager
    // instead of being skipped when idle.
    EXPECT_EQ(reports, QStringList{QStringLiteral("-")});
    EXPECT_TRUE(started().isEmpty());
}

TEST_F(IntentsTest, WithoutTheDependencyNothingHappens)
{
    // The manager itself stays alive and its callback stays connected, so empty reports prove that
    // the intents did not reach it. The destructor removes the entry a second time, which must be
    // harmless.
    platform::AppDependencyManager::shared().remove<StationManager>();
    PlayStationIntent play;
    play.station = StationEntity{QStringLiteral("jazz"), QStringLiteral("Jazz")};
    play.perform();
    ToggleRadioIntent().perform();
    StopRadioIntent().perform();
    EXPECT_TRUE(started().isEmpty());
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(IntentsTest, RequestsAndPhrasesReachTheStationManager)
{
    auto& center = platform::IntentCenter::shared();
    // Declares the intents and phrases to the center; the requests below are resolved against
    // them.
    VelmoraShortcuts::updateAppShortcutParameters();
    // The argument is the shown name, "Dvojka", which the center turns into the station with the
    // id "dvojka".
    ASSERT_TRUE(center.perform(QStringLiteral("PlayStationIntent"), {{QStringLiteral("station"), QStringLiteral("Dvojka")}}).ok());
    EXPECT_EQ(manager->currentStation().id, QStringLiteral("dvojka"));
    ASSERT_TRUE(center.performPhrase(QStringLiteral("Stop Velmora")).ok());
    EXPECT_FALSE(engine().isPlaying());
    ASSERT_TRUE(center.performPhrase(QStringLiteral("Listen to Devín in Velmora")).ok());
    EXPECT_EQ(manager->currentStation().id, QStringLiteral("devin"));
    ASSERT_TRUE(center.performPhrase(QStringLiteral("Toggle Velmora")).ok());
    EXPECT_FALSE(engine().isPlaying());
    // The phrase before this stopped Devín, so this toggle starts it again. That is why its file
    // appears twice in the list below and dvojka's once.
    ASSERT_TRUE(center.perform(QStringLiteral("ToggleRadioIntent"), {}).ok());
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(started(), (QStringList{QStringLiteral("dvojka.mp3"), QStringLiteral("Devin_128.mp3"),
                                      QStringLiteral("Devin_128.mp3")}));
}

} // namespace
