// SPDX-License-Identifier: GPL-3.0-or-later
// The stream player's rules, against a platform player whose reports the test
// delivers by hand (the real engine is exercised in PlayerTest.cpp).
#include "playback/Player.h"
#include "support/FakeMediaPlayer.h"
#include "support/FakeScheduler.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class PlayerFake : public ::testing::Test {
protected:
    PlayerFake()
    {
        player.onAudioStarted = [this] { ++audioStarts; };
        player.onFailure = [this] { ++failures; };
        player.onStreamTitle = [this](const QString& title) { titles.append(title); };
    }

    // Lets the reports' later-turn work run.
    void settle() { scheduler.runSoon(); }

    test::FakeScheduler scheduler;
    test::FakeMediaPlayerService service;
    Player player;
    test::FakeMediaPlayer& engine = service.last();
    int audioStarts = 0;
    int failures = 0;
    QStringList titles;
};

const QUrl urlA(QStringLiteral("http://127.0.0.1:1/a.mp3"));
const QUrl urlB(QStringLiteral("http://127.0.0.1:1/b.mp3"));

TEST_F(PlayerFake, PlayingFromPlayUntilStopAndNothingFiresInsideTheCalls)
{
    EXPECT_FALSE(player.isPlaying());
    player.play(urlA, true);
    EXPECT_TRUE(player.isPlaying()); // before any audio
    ASSERT_EQ(engine.starts.size(), 1);
    EXPECT_EQ(engine.starts[0].url, urlA);
    EXPECT_TRUE(engine.starts[0].observeTitles);
    engine.fail();
    EXPECT_TRUE(player.isPlaying()); // a failure alone changes nothing
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(audioStarts, 0);
}

TEST_F(PlayerFake, AudioStartedOncePerPlayAndNotAfterAStallResumes)
{
    player.play(urlA, false);
    engine.startRendering();
    EXPECT_EQ(audioStarts, 0); // handled on a later turn
    settle();
    EXPECT_EQ(audioStarts, 1);
    engine.stall();
    engine.startRendering();
    settle();
    EXPECT_EQ(audioStarts, 1);
    player.play(urlA, false); // a new play counts again
    engine.startRendering();
    settle();
    EXPECT_EQ(audioStarts, 2);
}

TEST_F(PlayerFake, ReplacedOrStoppedStreamsReportNothing)
{
    player.play(urlA, true);
    const auto a = engine.current;
    player.play(urlB, true);
    engine.startRendering(a);
    engine.fail(a);
    engine.title(QStringLiteral("Old - Song"), a);
    settle();
    EXPECT_EQ(audioStarts, 0);
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(titles.isEmpty());

    engine.startRendering(); // B
    settle();
    EXPECT_EQ(audioStarts, 1);

    const auto b = engine.current;
    player.stop();
    engine.fail(b);
    engine.title(QStringLiteral("Late - Title"), b);
    settle();
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(titles.isEmpty());
}

TEST_F(PlayerFake, AudioOfAStreamStoppedOrReplacedBeforeTheLaterTurnIsDropped)
{
    player.play(urlA, false);
    engine.startRendering();
    player.play(urlB, false); // the report's later-turn check now finds B
    settle();
    EXPECT_EQ(audioStarts, 0);

    engine.startRendering();
    engine.stall(); // rendering no longer when the check runs
    settle();
    EXPECT_EQ(audioStarts, 0);
}

TEST_F(PlayerFake, TitlesTrimmedNonEmptyAndReportedOnceInARow)
{
    player.play(urlA, true);
    const QString inOrder[] = {
        QStringLiteral("Artist - Song"), QStringLiteral("  Artist - Song\n"), QStringLiteral("Artist - Song"),
        QStringLiteral(" \n\t\u3000 "), QStringLiteral(""), QStringLiteral("Artist - Song"),
        QStringLiteral("\u00a0Other - Tune\u2028"), QStringLiteral("Artist - Song"),
    };
    for (const QString& text : inOrder)
        engine.title(text);
    settle();
    EXPECT_EQ(titles, QStringList({QStringLiteral("Artist - Song"), QStringLiteral("Other - Tune"),
                                   QStringLiteral("Artist - Song")}));

    // A new play forgets the last title.
    player.play(urlA, true);
    engine.title(QStringLiteral("Artist - Song"));
    settle();
    EXPECT_EQ(titles.size(), 4);
}

TEST_F(PlayerFake, TitleStillLoadingWhenTheStreamIsReplacedIsDropped)
{
    player.play(urlA, true);
    engine.title(QStringLiteral("A - Title"));
    player.play(urlB, true); // before the title was taken up
    engine.title(QStringLiteral("B - Title"));
    settle();
    EXPECT_EQ(titles, QStringList{QStringLiteral("B - Title")});
}

TEST_F(PlayerFake, WithoutObserveTitlesNoTitleIsReported)
{
    player.play(urlA, false);
    EXPECT_FALSE(engine.starts.back().observeTitles);
    engine.title(QStringLiteral("Artist - Song"));
    settle();
    EXPECT_TRUE(titles.isEmpty());
}

TEST_F(PlayerFake, EveryFailureReportOfTheCurrentStreamIsPassedOn)
{
    player.play(urlA, false);
    engine.fail();
    engine.fail(); // an error and then the end, say
    EXPECT_EQ(failures, 2);
}

} // namespace
} // namespace velmora
