// SPDX-License-Identifier: GPL-3.0-or-later
// The stream player with real decoding (GStreamer into a clock-synced fake
// sink) against the test broadcaster on loopback.
#include "ServedStreamTest.h"

#include "playback/Player.h"
#include "support/Broadcaster.h"
#include "support/EventLoop.h"
#include "support/FakePreferences.h"
#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::Broadcaster;
using test::waitUntil;

QJsonObject blockTitles(const QString& file, const QJsonArray& titles, int metaint)
{
    return {{"file", file}, {"metaint", metaint}, {"titles", titles}, {"advance", "block"}};
}

class PlayerTest : public test::ServedStreamTest {
protected:
    PlayerTest()
    {
        player.onAudioStarted = [this] { ++audioStarts; };
        player.onFailure = [this] { ++failures; };
        player.onStreamTitle = [this](const QString& title) { titles.append(title); };
    }

    Player player;
    int audioStarts = 0;
    int failures = 0;
    QStringList titles;
};

TEST_F(PlayerTest, AudioStartsOnceAndTitlesArriveTrimmedAndOnce)
{
    // Four blocks a second; the first three titles are one title, and so are
    // the next two. The last one bounds what the others could still report.
    serve({{"/fm.mp3", blockTitles("tone-440-128.mp3",
                                   {"Umelec - Pieseň", "  Umelec - Pieseň \n", "Umelec - Pieseň", " \n ",
                                    "Druhý - Titul", "Druhý - Titul ", "Tretí - Koniec"},
                                   4000)}});
    player.play(url("/fm.mp3"), true);
    EXPECT_TRUE(player.isPlaying());
    ASSERT_TRUE(waitUntil([&] { return audioStarts > 0; }));
    ASSERT_TRUE(waitUntil([&] { return titles.contains("Tretí - Koniec"); }));
    EXPECT_EQ(audioStarts, 1);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(titles, QStringList({"Umelec - Pieseň", "Druhý - Titul", "Tretí - Koniec"}));
    EXPECT_TRUE(broadcaster->lastConnection("/fm.mp3").value("metadataRequested").toBool());

    // The same title after a new play is reported again.
    player.play(url("/fm.mp3"), true);
    ASSERT_TRUE(waitUntil([&] { return titles.size() >= 4; }));
    EXPECT_EQ(titles.value(3), "Umelec - Pieseň");
    ASSERT_TRUE(waitUntil([&] { return audioStarts == 2; }));
}

TEST_F(PlayerTest, LegacyWindows1250TitlesAreDecodedNotLost)
{
    // «Štúdio - Žltá ruža» in windows-1250: not UTF-8.
    serve({{"/devin.mp3", QJsonObject{{"file", "tone-440-128.mp3"},
                                      {"metaint", 4000},
                                      {"titles", QJsonArray{QJsonObject{
                                                     {"at", 0}, {"titleHex", "8a74fa64696f202d208e6c74e12072759e61"}}}}}}});
    player.play(url("/devin.mp3"), true);
    ASSERT_TRUE(waitUntil([&] { return !titles.isEmpty(); })) << "no title";
    EXPECT_EQ(titles.value(0), QStringLiteral("Štúdio - Žltá ruža"));
}

TEST_F(PlayerTest, AacStreamsPlayToo)
{
    serve({{"/vltava_high.aac", Broadcaster::stream("tone-440.aac", {"Skladatel - Skladba"}, 8000, true)}});
    player.play(url("/vltava_high.aac"), true);
    ASSERT_TRUE(waitUntil([&] { return audioStarts == 1 && !titles.isEmpty(); }));
    EXPECT_EQ(titles.value(0), "Skladatel - Skladba");
    EXPECT_EQ(failures, 0);
}

TEST_F(PlayerTest, WithoutObserveTitlesNoTitleIsAskedForOrReported)
{
    // Were titles asked for, the first block would come 100 bytes in, before
    // the first whole frame: its title would be reported before the audio.
    serve({{"/cz.mp3", QJsonObject{{"file", "tone-440-128.mp3"},
                                   {"metaint", 100},
                                   {"interleaveAlways", false},
                                   {"titles", QJsonArray{"A - B"}}}}});
    player.play(url("/cz.mp3"), false);
    ASSERT_TRUE(waitUntil([&] { return audioStarts == 1; }));
    ASSERT_TRUE(test::nextTurn());
    EXPECT_TRUE(titles.isEmpty());
    EXPECT_FALSE(broadcaster->lastConnection("/cz.mp3").value("metadataRequested").toBool());
}

TEST_F(PlayerTest, PlayingAnotherStreamBeforeAudioReportsAudioOnlyForIt)
{
    // A answers late: its audio would begin after B's.
    QJsonObject slow = Broadcaster::stream("tone-440-128.mp3", {}, 16000, true);
    slow.insert("delayMs", 700);
    serve({{"/a.mp3", slow}, {"/b.mp3", Broadcaster::stream("tone-330-128.mp3", {}, 16000, true)}});
    player.play(url("/a.mp3"), false);
    ASSERT_TRUE(waitUntil([&] { return broadcaster->connectionCount("/a.mp3") == 1; }));
    player.play(url("/b.mp3"), false);
    ASSERT_TRUE(waitUntil([&] { return audioStarts > 0; }));
    // A is torn down once its late head is in or overdue; from then on
    // nothing of it can come.
    EXPECT_TRUE(broadcaster->waitUntilClosed("/a.mp3"));
    ASSERT_TRUE(test::nextTurn());
    EXPECT_EQ(audioStarts, 1);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(broadcaster->openConnectionCount("/b.mp3"), 1);
}

TEST_F(PlayerTest, TitlesInFlightWhenTheStreamIsReplacedAreDropped)
{
    // A floods titles (hundreds a second): some are always on their way.
    QJsonArray flood;
    for (int i = 0; i < 2000; ++i)
        flood.append(QStringLiteral("A - %1").arg(i));
    serve({{"/a.mp3", blockTitles("tone-440-128.mp3", flood, 64)},
           {"/b.mp3", blockTitles("tone-330-128.mp3", {"B - 1", "B - 2"}, 4000)}});
    player.play(url("/a.mp3"), true);
    ASSERT_TRUE(waitUntil([&] { return titles.size() > 20; }));
    player.play(url("/b.mp3"), true);
    const qsizetype before = titles.size();
    // B's second title comes a block after its first: anything of A still on
    // its way would have arrived by then.
    ASSERT_TRUE(waitUntil([&] { return titles.contains("B - 2"); }));
    EXPECT_EQ(titles.mid(before), (QStringList{"B - 1", "B - 2"}));
}

TEST_F(PlayerTest, TitleFloodIsReportedInOrderWithoutRepeats)
{
    QJsonArray flood;
    QStringList script;
    for (int i = 0; i < 1500; ++i) {
        script.append(QStringLiteral("Flood - %1").arg(i));
        flood.append(script.last());
    }
    serve({{"/flood.mp3", blockTitles("tone-440-128.mp3", flood, 64)}});
    player.play(url("/flood.mp3"), true);
    // Blocks arrive faster than frames, so titles between two frames may be
    // taken together; what is reported keeps the script's order, each once.
    ASSERT_TRUE(waitUntil([&] { return titles.contains("Flood - 1499"); }, 30000)) << titles.size();
    EXPECT_GT(titles.size(), 100);
    qsizetype previous = -1;
    for (const QString& title : titles) {
        const qsizetype index = script.indexOf(title);
        ASSERT_GT(index, previous) << title.toStdString();
        previous = index;
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(PlayerTest, AfterStopNothingOfTheOldStreamIsReported)
{
    serve({{"/s.mp3", blockTitles("tone-440-128.mp3", {"A - 1", "A - 2", "A - 3", "A - 4", "A - 5", "A - 6"}, 2000)}});
    player.play(url("/s.mp3"), true);
    ASSERT_TRUE(waitUntil([&] { return audioStarts == 1 && !titles.isEmpty(); }));
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    const QStringList seen = titles;
    EXPECT_TRUE(broadcaster->waitUntilClosed("/s.mp3"));
    // A stream played next: its first title comes after anything the stopped
    // one could still report.
    ASSERT_TRUE(broadcaster->set("/next.mp3", blockTitles("tone-330-128.mp3", {"B - 1"}, 2000)));
    player.play(url("/next.mp3"), true);
    ASSERT_TRUE(waitUntil([&] { return titles.contains("B - 1") && audioStarts == 2; }));
    EXPECT_EQ(titles, seen + QStringList{"B - 1"});
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(audioStarts, 2);
}

TEST_F(PlayerTest, ServerClosingTheStreamIsAFailure)
{
    QJsonObject closing = Broadcaster::stream("tone-440-128.mp3", {}, 16000, true);
    closing.insert("endAfter", 24000); // 1.5 s of audio
    serve({{"/end.mp3", closing}});
    player.play(url("/end.mp3"), false);
    ASSERT_TRUE(waitUntil([&] { return failures > 0; }));
    EXPECT_EQ(audioStarts, 1);
    EXPECT_TRUE(player.isPlaying()); // the owner decides what follows
}

// Bad input ends as a failure, never as a crash or a hang.
TEST_F(PlayerTest, BadInputEndsAsAFailure)
{
    QJsonObject html{{"text", "<html><body>Maintenance</body></html>"}, {"contentType", "text/html"}};
    QJsonObject garbage{{"paced", false}, {"metaint", 0}, {"contentType", "audio/mpeg"}};
    QJsonObject reset = Broadcaster::stream("tone-440-128.mp3");
    reset.insert("reset", true);
    QJsonObject stall = Broadcaster::stream("tone-440-128.mp3", {}, 16000, true);
    stall.insert("stallAfter", 16000);
    serve({{"/html", html}, {"/garbage.mp3", garbage}, {"/reset.mp3", reset}, {"/stall.mp3", stall}});
    // Answers a TLS handshake with plain HTTP, as a misconfigured server would.
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));
    QObject::connect(&plain, &QTcpServer::newConnection, [&plain] {
        while (QTcpSocket* socket = plain.nextPendingConnection()) {
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
            socket->disconnectFromHost();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });

    struct Case {
        const char* name;
        QUrl url;
        int deadlineMs;
    };
    const Case cases[] = {
        {"refused", Broadcaster::refusedUrl("/x.mp3"), 10000},
        {"404", url("/missing.mp3"), 10000},
        {"html page", url("/html"), 10000},
        {"not audio", url("/garbage.mp3"), 20000},
        {"reset", url("/reset.mp3"), 10000},
        {"TLS failure", QUrl(QStringLiteral("https://127.0.0.1:%1/x.mp3").arg(plain.serverPort())), 10000},
        {"not http", QUrl("file:///etc/passwd"), 10000},
        {"stall", url("/stall.mp3"), 30000}, // the 15-second read time-out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        failures = 0;
        audioStarts = 0;
        player.play(c.url, true);
        EXPECT_TRUE(waitUntil([&] { return failures > 0; }, c.deadlineMs));
        EXPECT_TRUE(titles.isEmpty());
    }
    player.stop();
}

TEST_F(PlayerTest, BadAudioSinkSettingIsAFailure)
{
    serve({{"/s.mp3", Broadcaster::stream("tone-440-128.mp3")}});
    preferences.setString("audioSink", "nosuchsink ! !");
    player.play(url("/s.mp3"), true);
    EXPECT_EQ(failures, 0); // never from inside play
    ASSERT_TRUE(waitUntil([&] { return failures == 1; }));
    EXPECT_EQ(broadcaster->connectionCount("/s.mp3"), 0);
}

} // namespace
} // namespace velmora
