// SPDX-License-Identifier: GPL-3.0-or-later
// Pipelines torn down while libsoup takes in the reply's head: libsoup 3.2
// crashes in its own thread when souphttpsrc goes away in that window
// (tools/soup-churn/README.md). The engine must survive it on every path:
// a stop, a switch, the player's destruction, and the program's end with such
// a stream still starting.
//
// The rounds are slow (a thousand or more), so not run in CI; run by hand:
//   tests/support/session-run build/test_playback --gtest_also_run_disabled_tests
//       --gtest_filter='TeardownTest.*' [--gtest_repeat=N]
// VELMORA_TEARDOWN_ROUNDS sets the rounds (1000).
#include "ServedStreamTest.h"

#include "platform/linux/audio/GstMediaPlayer.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using platform::linux_::GstMediaPlayer;
using test::Broadcaster;
using test::spin;
using test::waitUntil;

int rounds()
{
    const int n = qEnvironmentVariableIntValue("VELMORA_TEARDOWN_ROUNDS");
    return n > 0 ? n : 1000;
}

// Lets the pipeline start and run for 0–20 ms: on loopback the head comes
// within a few milliseconds, so many rounds end while it is taken in.
void runBriefly(QRandomGenerator& random)
{
    QCoreApplication::processEvents(); // the request is taken up on a later turn
    spin(int(random.bounded(21)));
}

class TeardownTest : public test::ServedStreamTest {
protected:
    void SetUp() override
    {
        serve({{"/live.mp3", Broadcaster::stream("tone-440-128.mp3", {"A - B"}, 8000, true)}});
    }
};

// A stream whose request is over (refused, not found) has nothing left in
// libsoup: it goes at once on the stop, and never holds a place among the
// retiring ones, so that failures in a row cannot keep the next stream out.
TEST_F(TeardownTest, AStreamWhoseRequestFailedGoesAtOnce)
{
    GstMediaPlayer player;
    QList<platform::StreamId> failed;
    player.onFailure = [&](platform::StreamId id) { failed.append(id); };
    const QUrl addresses[] = {Broadcaster::refusedUrl("/refused.mp3"), url("/missing.mp3")};
    for (int i = 0; i < GstMediaPlayer::maxRetiring + 1; ++i) {
        for (const QUrl& address : addresses) {
            const platform::StreamId id = player.play(address, true, {});
            ASSERT_TRUE(waitUntil([&] { return failed.contains(id); })) << address.toString().toStdString();
            player.stop();
            EXPECT_EQ(player.pipelineCount(), 0) << address.toString().toStdString();
        }
    }
    bool plays = false;
    player.onRendering = [&](platform::StreamId) { plays = true; };
    player.play(url("/live.mp3"), true, {});
    EXPECT_TRUE(waitUntil([&] { return plays; }));
}

TEST_F(TeardownTest, DISABLED_StopsSwitchesAndDestructionWhileTheHeadComesIn)
{
    QRandomGenerator random(1);
    const int n = rounds();
    GstMediaPlayer kept;
    for (int i = 0; i < n; ++i) {
        switch (i % 3) {
        case 0: { // a player destroyed with its stream starting
            GstMediaPlayer player;
            player.play(url("/live.mp3"), true, {});
            runBriefly(random);
            break;
        }
        case 1: // a stop
            kept.play(url("/live.mp3"), true, {});
            runBriefly(random);
            kept.stop();
            break;
        default: // a switch
            kept.play(url("/live.mp3"), true, {});
            runBriefly(random);
            kept.play(url("/live.mp3"), false, {});
            runBriefly(random);
            kept.stop();
        }
    }
    // Every pipeline goes in the end, and every connection with it.
    EXPECT_TRUE(waitUntil([&] { return kept.pipelineCount() == 0; }, 30000)) << kept.pipelineCount();
    EXPECT_TRUE(waitUntil([&] { return broadcaster->openConnectionCount("/live.mp3") == 0; }, 30000));
}

// One round in a process of its own: play, and leave the test (the player is
// destroyed, the process ends) 0–20 ms later. The parent serves the stream.
class TeardownQuitRound : public test::ServedStreamTest {};

TEST_F(TeardownQuitRound, DISABLED_Run)
{
    const QByteArray address = qgetenv("VELMORA_TEARDOWN_URL");
    if (address.isEmpty())
        GTEST_SKIP() << "run by DISABLED_TheProgramEndsWhileTheHeadComesIn";
    QRandomGenerator random(qEnvironmentVariableIntValue("VELMORA_TEARDOWN_SEED"));
    GstMediaPlayer player;
    player.play(QUrl(QString::fromUtf8(address)), true, {});
    runBriefly(random);
}

TEST_F(TeardownTest, DISABLED_TheProgramEndsWhileTheHeadComesIn)
{
    const int n = rounds();
    int crashed = 0;
    QString firstCrash;
    for (int i = 0; i < n; ++i) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELMORA_TEARDOWN_URL"), url("/live.mp3").toString());
        environment.insert(QStringLiteral("VELMORA_TEARDOWN_SEED"), QString::number(i + 1));
        environment.remove(QStringLiteral("DISPLAY")); // no X connection needed: a quicker start
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=TeardownQuitRound.DISABLED_Run")});
        ASSERT_TRUE(child.waitForFinished(30000)) << "round " << i << " did not end";
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            if (!crashed++)
                firstCrash = QStringLiteral("round %1: %2").arg(i).arg(
                    child.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed") : QStringLiteral("exit %1").arg(child.exitCode()));
        }
    }
    EXPECT_EQ(crashed, 0) << "of " << n << " rounds; first: " << firstCrash.toStdString();
}

} // namespace
} // namespace velmora
