// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Broadcaster.h"
#include "support/EventLoop.h"
#include "support/FakeScheduler.h"
#include "trackinfo/StreamTitleReader.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::Broadcaster;

// Drives readStreamTitle against a local broadcaster that plays scripted streams, and checks the
// title, the number of answers and how the connection ended. A test registers an entry under a
// path, starts a read on its URL and runs the event loop until the callback has filled the shared
// Read. Absent means that no complete block could be read, while an empty title means that a block
// came without a title in it. The later tests cover cancelling, redirects, stalls and the overall
// deadline.
struct Read {
    bool done = false;
    int calls = 0;
    std::optional<QString> title;
    platform::Cancellable handle;
};

std::shared_ptr<Read> startRead(const QUrl& url)
{
    // Shared between the caller and the callback, so an answer that arrives after a test has
    // stopped waiting still writes to a live object.
    auto read = std::make_shared<Read>();
    read->handle = readStreamTitle(url, [read](std::optional<QString> title) {
        // Counted besides the flag, because a flag cannot show a second answer.
        ++read->calls;
        read->done = true;
        read->title = std::move(title);
    });
    // Returned without running the event loop, so a caller can still check that nothing was
    // answered from inside the call.
    return read;
}

// The title read from `url`; fails the test when no answer comes at all.
std::optional<QString> readTitle(const QUrl& url)
{
    // The checks below are EXPECT, not ASSERT: a fatal assertion needs a function that returns
    // void. After a time-out the function goes on and returns an absent title, with the failure
    // already recorded.
    auto read = startRead(url);
    EXPECT_FALSE(read->done) << "answered from inside the call";
    // The 20 seconds exceed the session's own 15, so a read that ends by time-out is still seen to
    // answer.
    EXPECT_TRUE(test::waitUntil([&] { return read->done; }, 20000)) << url.toString().toStdString();
    EXPECT_TRUE(test::nextTurn()); // a second answer would be queued behind the first
    EXPECT_EQ(read->calls, 1);
    return read->title;
}

// Returns its argument unchanged. Its parameter type makes a braced list of pairs a QJsonObject,
// which nested braces inside an array would leave open.
QJsonObject block(const QJsonObject& fields) { return fields; }

// Pacing is passed explicitly because an entry without the key is paced. Unpaced, the block after
// 16000 audio bytes need not wait for the second that those bytes last at 128 kbit/s. No file is
// named, so the audio is synthetic.
QJsonObject streamWith(const QJsonArray& titles, int metaint = 16000, bool paced = false)
{
    return {{"metaint", metaint}, {"paced", paced}, {"titles", titles}};
}

class StreamTitleReaderTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without its
    // server.
    void SetUp() override { ASSERT_TRUE(broadcaster.isRunning()) << broadcaster.errorText().toStdString(); }

    // Serves `entry` at a fresh path and reads its title.
    std::optional<QString> titleOf(const QString& path, const QJsonObject& entry)
    {
        // The entry must be in place before the read starts, since the reader connects at once to
        // this path.
        EXPECT_TRUE(broadcaster.set(path, entry)) << broadcaster.errorText().toStdString();
        return readTitle(broadcaster.url(path));
    }

    // A fresh one for each test, as the fixture is built anew; paths and connection records do not
    // carry over.
    Broadcaster broadcaster;
};

TEST_F(StreamTitleReaderTest, ReadsTheFirstTitleAndStopsTheTransfer)
{
    // Two different titles, so that reading a later block would show up as "C - D".
    ASSERT_TRUE(broadcaster.set("/fm.mp3", Broadcaster::stream("tone-440-32.mp3", {"A - B", "C - D"})));
    EXPECT_EQ(readTitle(broadcaster.url("/fm.mp3")), QStringLiteral("A - B"));
    // The record's "end" is read below, so the connection has to be closed first.
    ASSERT_TRUE(broadcaster.waitUntilClosed("/fm.mp3", 5000));
    const QJsonObject record = broadcaster.lastConnection("/fm.mp3");
    EXPECT_EQ(record["method"].toString(), "GET");
    EXPECT_EQ(record["requestHeaders"].toObject()["icy-metadata"].toString(), "1");
    EXPECT_TRUE(record["metadataRequested"].toBool());
    EXPECT_EQ(record["end"].toString(), "peer") << "the reader, not the server, ended it";
    // One connection means that the title came without a probe or a second try.
    EXPECT_EQ(broadcaster.connectionCount("/fm.mp3"), 1);
}

// What a complete block may hold and what the reader makes of it. Every row expects a present
// title: a block with no title field, no closing or zero length gives an empty text, not an absent
// one. The intervals of 1, 700, 1000 and 16001 move the block away from convenient chunk borders.
// The largest row has 13 + 4060 + 2 = 4075 bytes of text, padded to 255 * 16 = 4080.
TEST_F(StreamTitleReaderTest, BlockContentsTable)
{
    struct Case {
        const char* what;
        QJsonObject block;
        // Audio bytes before the block, both sent in the header and used by the server to place
        // the block.
        int metaint;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"apostrophe inside", block({{"title", "Guns N' Roses - Paradise City"}}), 16000,
         QStringLiteral("Guns N' Roses - Paradise City")},
        {"cut at the first closing", block({{"metadata", "StreamTitle='A';B';StreamUrl='';"}}), 16000, QStringLiteral("A")},
        {"untrimmed", block({{"title", " Artist - Title "}}), 16000, QStringLiteral(" Artist - Title ")},
        {"length byte 0", block({{"metadata", ""}, {"length", 0}}), 16000, QString()},
        {"no title field", block({{"metadata", "StreamUrl='x';"}}), 16000, QString()},
        {"no closing", block({{"metadata", "StreamTitle='Open"}}), 16000, QString()},
        {"empty title", block({{"metadata", "StreamTitle='';"}}), 16000, QString()},
        {"invalid UTF-8", block({{"metadataHex", "53747265616d5469746c653d2744c5be" "be" "202d2078273b"}}), 16000,
         QStringLiteral("Dž\uFFFD - x")},
        {"cut at the NUL", block({{"metadataHex", "53747265616d5469746c653d274100" "42273b"}}), 16000, QString()},
        {"block straddles chunks", block({{"title", QString(3000, u'x')}}), 1000, QString(3000, u'x')},
        {"largest block", block({{"metadata", "StreamTitle='" + QString(4060, u'y') + "';"}, {"length", 255}}), 700,
         QString(4060, u'y')},
        {"interval of 1", block({{"title", "One - Byte"}}), 1, QStringLiteral("One - Byte")},
        {"interval not a multiple of the chunk", block({{"title", "Odd - Size"}}), 16001, QStringLiteral("Odd - Size")},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A path of its own for each row, so no entry replaces one that is still being served.
        const QString path = QStringLiteral("/case%1.mp3").arg(++n);
        EXPECT_EQ(titleOf(path, streamWith({c.block}, c.metaint)), c.expected) << c.what;
    }
}

TEST_F(StreamTitleReaderTest, HeaderCasesEachRefusedOneCancelledRightAfterTheHead)
{
    // Paced at 128 kbit/s, the first block would come after a second; a
    // refused read must not wait for it.
    const std::pair<QJsonValue, std::optional<QString>> cases[] = {
        {QJsonValue(false), std::nullopt},   // no header
        {QJsonValue("0"), std::nullopt},
        {QJsonValue("-16000"), std::nullopt},
        {QJsonValue("abc"), std::nullopt},
        {QJsonValue("16 000"), std::nullopt},
        {QJsonValue("16000x"), std::nullopt},
        {QJsonValue(""), std::nullopt},
        {QJsonValue("+16000"), QStringLiteral("A - B")},
        {QJsonValue("16000"), QStringLiteral("A - B")},
    };
    int n = 0;
    for (const auto& [header, expected] : cases) {
        const QString path = QStringLiteral("/header%1.mp3").arg(++n);
        // At 128 kbit/s the server sends 16000 bytes a second, so a block after 16000 audio bytes
        // is due after one second.
        QJsonObject entry = streamWith({block({{"title", "A - B"}})}, 16000, true);
        // Accepted rows get a burst larger than the interval and need not sit through that second.
        // Refused rows get none, so an early end can come only from the reader.
        entry.insert("burst", expected ? 16100 : 0);
        // Changes just the announced value; the interval in the entry stays 16000. False leaves
        // the header out.
        entry.insert("metaintHeader", header);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(titleOf(path, entry), expected) << header.toVariant().toString().toStdString();
        // The checks below concern refused reads, which must hang up without waiting for audio.
        if (expected)
            continue;
        EXPECT_TRUE(broadcaster.waitUntilClosed(path, 3000));
        const QJsonObject record = broadcaster.lastConnection(path);
        EXPECT_EQ(record["blocks"].toInt(), 0) << "closed before the first block";
        EXPECT_LT(record["audioBytes"].toInt(), 16000);
        // Covers the read and the closing together, and stays under the second at which the first
        // block would be due.
        EXPECT_LT(timer.elapsed(), 900) << "waited for the body";
    }
}

TEST_F(StreamTitleReaderTest, BodyEndingBeforeOrRightAfterTheBlock)
{
    // The text is 13 + 5 + 2 = 20 bytes, so length byte 2 makes a block of 32 with 12 bytes of
    // padding.
    const QJsonArray titles{block({{"metadata", "StreamTitle='A - B';"}, {"length", 2}})};
    QJsonObject cutInside = streamWith(titles, 16000);
    // Audio, length byte and 31 of the 32 block bytes. The title text is complete by then, but the
    // block is not, so the answer is absent.
    cutInside.insert("endAfter", 16000 + 1 + 31);
    EXPECT_EQ(titleOf("/inside.mp3", cutInside), std::nullopt);
    QJsonObject cutAfter = streamWith(titles, 16000);
    // One byte more completes the block, and the title counts even though the body ends right
    // there.
    cutAfter.insert("endAfter", 16000 + 1 + 32);
    EXPECT_EQ(titleOf("/after.mp3", cutAfter), QStringLiteral("A - B"));
    QJsonObject cutInAudio = streamWith(titles, 16000);
    cutInAudio.insert("endAfter", 100);
    EXPECT_EQ(titleOf("/audio.mp3", cutInAudio), std::nullopt);
}

TEST_F(StreamTitleReaderTest, TransportFailuresGiveAbsent)
{
    EXPECT_EQ(readTitle(Broadcaster::refusedUrl("/x.mp3")), std::nullopt);
    // The status line is not HTTP. The bytes hold a well-formed block, so absent shows that the
    // response was refused as a whole.
    EXPECT_EQ(titleOf("/raw.mp3", {{"raw", "ICY 200 OK\r\nicy-metaint: 1\r\n\r\nA\x02StreamTitle='x';"}}), std::nullopt);
    EXPECT_EQ(titleOf("/closed.mp3", {{"close", true}}), std::nullopt);
    EXPECT_EQ(titleOf("/reset.mp3", {{"reset", true}, {"metaint", 16000}}), std::nullopt);
    // A URL that is no network stream still gets its answer through the callback, later and once,
    // as readTitle checks.
    EXPECT_EQ(readTitle(QUrl("file:///etc/hostname")), std::nullopt);
    // Whatever the status code, a stream is read as a stream.
    QJsonObject notFound = streamWith({block({{"title", "A - B"}})});
    notFound.insert("status", 404);
    EXPECT_EQ(titleOf("/404.mp3", notFound), QStringLiteral("A - B"));
}

TEST_F(StreamTitleReaderTest, CancelWhileSkippingAudioGivesAbsentPromptly)
{
    // 200 000 audio bytes at 128 kbit/s: the block would come after 12 s.
    ASSERT_TRUE(broadcaster.set("/long.mp3", streamWith({block({{"title", "A - B"}})}, 200000, true)));
    auto read = startRead(broadcaster.url("/long.mp3"));
    // The cancel is meant to hit a read that is past the head, so audio must have been sent first.
    ASSERT_TRUE(test::waitUntil([&] { return broadcaster.lastConnection("/long.mp3")["audioBytes"].toInt() > 0; }));
    // Nothing outside tells that the reader has audio bytes in hand (it skips
    // them); the loop runs a while so that the sent ones arrive. A cancel
    // earlier than that must give absent promptly just the same.
    test::spin(200);
    QElapsedTimer timer;
    timer.start();
    read->handle.cancel();
    EXPECT_FALSE(read->done) << "never from inside cancel()";
    ASSERT_TRUE(test::waitUntil([&] { return read->done; }, 2000));
    // Far below the 12 seconds until the block, so the cancel itself must have ended the read.
    EXPECT_LT(timer.elapsed(), 500);
    EXPECT_EQ(read->title, std::nullopt);
    EXPECT_TRUE(broadcaster.waitUntilClosed("/long.mp3", 3000));
    // A cancel after the end must do nothing. The turn that follows gives a wrongly queued second
    // answer the chance to arrive before the count.
    read->handle.cancel();
    ASSERT_TRUE(test::nextTurn());
    EXPECT_EQ(read->calls, 1);
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

TEST_F(StreamTitleReaderTest, FollowsRedirectsToTheStream)
{
    ASSERT_TRUE(broadcaster.set("/real.mp3", streamWith({block({{"title", "A - B"}})})));
    // The "text" key makes this entry a page, and the status and Location header turn it into a
    // redirect. Its body must not be taken for a stream.
    ASSERT_TRUE(broadcaster.set("/moved.mp3", {{"text", "moved"},
                                               {"status", 302},
                                               {"headers", QJsonObject{{"Location", broadcaster.url("/real.mp3").toString()}}}}));
    EXPECT_EQ(readTitle(broadcaster.url("/moved.mp3")), QStringLiteral("A - B"));
}

TEST_F(StreamTitleReaderTest, StalledBodyEndsInAbsentAfterTheSessionTimeOut)
{
    QJsonObject stalled = streamWith({block({{"title", "A - B"}})});
    // Lies within the first 16000 audio bytes, so the block is never reached and silence alone has
    // to end the read.
    stalled.insert("stallAfter", 5000);
    ASSERT_TRUE(broadcaster.set("/stalled.mp3", stalled));
    auto read = startRead(broadcaster.url("/stalled.mp3"));
    // The session's 15 seconds, with room for a loaded machine.
    ASSERT_TRUE(test::waitUntil([&] { return read->done; }, 40000));
    EXPECT_EQ(read->title, std::nullopt);
    EXPECT_TRUE(broadcaster.waitUntilClosed("/stalled.mp3", 5000));
}

TEST_F(StreamTitleReaderTest, ServersThatKeepSendingAreCutOffAtTheDeadline)
{
    // Never silent, so no inactivity time-out helps: a block that is due only
    // after 100 MB at 8 kbit/s, and a stream that trickles at a byte a second.
    ASSERT_TRUE(broadcaster.set("/far.mp3", {{"metaint", 100000000}, {"bitrate", 8}, {"titles", QJsonArray{"A - B"}}}));
    // The length byte comes after 16 audio bytes, hence after about 16 seconds, just past the
    // deadline of 15.
    ASSERT_TRUE(broadcaster.set("/trickle.mp3", {{"metaint", 16}, {"bytesPerSecond", 1}, {"titles", QJsonArray{"A - B"}}}));
    // The deadline runs on the scheduler's clock, counted from the request.
    test::FakeScheduler clock;
    // Started after the fake clock exists, since the deadline is set on the scheduler in force at
    // the request.
    const auto far = startRead(broadcaster.url("/far.mp3"));
    const auto trickle = startRead(broadcaster.url("/trickle.mp3"));
    // Both streams must be flowing before the clock moves, so that the deadline is seen to cut a
    // live transfer and not a connection attempt.
    ASSERT_TRUE(test::waitUntil([&] { return broadcaster.bytesSent("/far.mp3") > 1000 && broadcaster.bytesSent("/trickle.mp3") > 0; }));
    clock.advance(14.9);
    ASSERT_TRUE(test::nextTurn()); // what a passed deadline ends ends on this turn
    EXPECT_FALSE(far->done);
    EXPECT_FALSE(trickle->done);
    // Brings the fake time to 15.1 seconds. Together with the step to 14.9, it pins the deadline
    // between the two.
    clock.advance(0.2);
    ASSERT_TRUE(test::waitUntil([&] { return far->done && trickle->done; }, 5000));
    EXPECT_EQ(far->title, std::nullopt);
    EXPECT_EQ(trickle->title, std::nullopt);
    EXPECT_TRUE(broadcaster.waitUntilClosed("/far.mp3", 5000));
    EXPECT_TRUE(broadcaster.waitUntilClosed("/trickle.mp3", 5000));
    // Both reads are done, so each has answered at least once; a sum of 2 leaves exactly one
    // answer each.
    EXPECT_EQ(far->calls + trickle->calls, 2);
}

} // namespace
} // namespace velmora
