// SPDX-License-Identifier: GPL-3.0-or-later
// The test broadcaster serves what its configuration says: checked with a
// small HTTP client and ICY splitter of the tests' own (RawClient.h) and with
// GStreamer decoding its audio.
#include "RawClient.h"
#include "support/Broadcaster.h"
#include "support/EventLoop.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using velmora::test::Broadcaster;
using velmora::test::IcyBody;
using velmora::test::rawGet;
using velmora::test::RawReply;
using velmora::test::splitIcy;

namespace {

QByteArray media(const QString& name)
{
    QFile f(Broadcaster::mediaPath(name));
    // A missing file gives an empty array, so tests check the size or compare with served bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the expected content of a metadata block. The length counts units of 16 bytes, as the
// length byte of the ICY protocol does, and zeros fill the rest. "StreamTitle='A - B';" has 20
// bytes, so with length 2 it gets 12 zeros. The text must not be longer than 16 * length.
QByteArray padded(const QByteArray& text, int length)
{
    return text + QByteArray(16 * length - text.size(), '\0');
}

// Wraps the settings of one path into a whole configuration, for tests that need a single path.
QJsonObject config(const QString& path, const QJsonObject& entry)
{
    return {{"paths", QJsonObject{{path, entry}}}};
}

QStringList blockTexts(const QJsonObject& connection)
{
    QStringList texts;
    // The records carry block contents as hex, since JSON strings cannot hold arbitrary bytes.
    // Removing the zero characters strips the padding, so the results compare with plain text.
    for (const QJsonValue& hex : connection.value("blockTextsHex").toArray())
        texts.append(QString::fromUtf8(QByteArray::fromHex(hex.toString().toLatin1())).remove(QChar(0)));
    return texts;
}

} // namespace

TEST(Broadcaster, GeneratedMediaAreRealFiles)
{
    for (const char* name : {"tone-440-128.mp3", "tone-440-256.mp3", "tone-440-32.mp3", "tone-440.aac"}) {
        const QByteArray bytes = media(QString::fromLatin1(name));
        // Stops the test if a file is missing, because the checks below index its first two bytes.
        ASSERT_GT(bytes.size(), 10000) << name;
        // An MPEG audio or ADTS frame starts with an 11- or 12-bit sync word.
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF) << name;
        // The upper three bits of the second byte complete the 11-bit sync word. The lower five
        // differ between formats and are masked out.
        EXPECT_EQ(static_cast<unsigned char>(bytes[1]) & 0xE0, 0xE0) << name;
    }
    // 5 s of CBR audio: the size follows the bit rate.
    EXPECT_NEAR(media("tone-440-256.mp3").size(), 2 * media("tone-440-128.mp3").size(), 2000);
    // 128000 bits per second are 16000 bytes, times 5 s gives 80000. The tolerance leaves room for
    // tags and whole frames.
    EXPECT_NEAR(media("tone-440-128.mp3").size(), 128000 / 8 * 5, 3000);
}

TEST(Broadcaster, StreamHeadsWithAndWithoutMetadata)
{
    Broadcaster b(config("/s.mp3", {{"file", "tone-440-128.mp3"}, {"titles", QJsonArray{"A - B"}},
                                    {"paced", false}, {"name", "Test FM"}}));
    ASSERT_TRUE(b.isRunning()) << b.errorText().toStdString();

    const RawReply icy = rawGet(b.port(), "/s.mp3", true, 100);
    EXPECT_EQ(icy.statusLine(), "HTTP/1.0 200 OK");
    EXPECT_EQ(icy.header("Content-Type"), "audio/mpeg");
    // The configuration names no interval, so this is the broadcaster's default. Other tests here
    // rely on it.
    EXPECT_EQ(icy.header("icy-metaint"), "16000");
    EXPECT_EQ(icy.header("icy-name"), "Test FM");

    const RawReply plain = rawGet(b.port(), "/s.mp3", false, 40000);
    EXPECT_FALSE(plain.header("icy-metaint").has_value());
    // The second connection gets the audio from the file's beginning: each client has its own
    // position in the stream.
    EXPECT_EQ(plain.body(), media("tone-440-128.mp3").left(40000)) << "without metadata the body is the audio";

    const QJsonArray records = b.connections("/s.mp3");
    // The records come in the order of the connections, so the first belongs to the request with
    // metadata and the second to the plain one.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].toObject().value("requestHeaders").toObject().value("icy-metadata").toString(), "1");
    EXPECT_TRUE(records[0].toObject().value("metadataRequested").toBool());
    EXPECT_FALSE(records[1].toObject().value("metadataRequested").toBool());
}

TEST(Broadcaster, InterleavesBlocksEveryMetaintBytes)
{
    // 4080 is 255 * 16, the longest block that a single length byte can announce.
    const QByteArray longTitle(4080 - 15, 'x'); // with "StreamTitle='" and "';": 4080 bytes
    // With "advance" set to "block", every metadata block moves on to the next title, so the three
    // titles fill the first three blocks whatever the timing.
    Broadcaster b(config("/s.mp3", {{"file", "tone-440-128.mp3"}, {"metaint", 1000}, {"paced", false},
                                    {"advance", "block"},
                                    {"titles", QJsonArray{"A - B", QString::fromUtf8("Žltá - ľalia"),
                                                          QString::fromLatin1(longTitle)}}}));
    ASSERT_TRUE(b.isRunning()) << b.errorText().toStdString();

    const RawReply reply = rawGet(b.port(), "/s.mp3", true, 12000);
    ASSERT_EQ(reply.header("icy-metaint"), "1000");
    const IcyBody icy = splitIcy(reply.body(), 1000);
    // The read of 12000 bytes is enough for this: two cycles of 1000 + 33 bytes, one of 1000 +
    // 4081 and two of 1000 + 1 end the fifth block at byte 9149.
    ASSERT_GE(icy.blocks.size(), 5);
    // The audio between the blocks is the file, uninterrupted.
    EXPECT_EQ(icy.audio, media("tone-440-128.mp3").left(icy.audio.size()));

    EXPECT_EQ(icy.blocks[0].lengthByte, 2);
    EXPECT_EQ(icy.blocks[0].bytes, padded("StreamTitle='A - B';", 2));
    const QByteArray utf8 = QString::fromUtf8("StreamTitle='Žltá - ľalia';").toUtf8();
    // The length counts bytes, not characters. The accented letters take two bytes each, which
    // makes the text 30 bytes long, and (30 + 15) / 16 rounds that up to 2 units.
    EXPECT_EQ(icy.blocks[1].bytes, padded(utf8, int(utf8.size() + 15) / 16));
    EXPECT_EQ(icy.blocks[2].lengthByte, 255);
    EXPECT_EQ(icy.blocks[2].bytes, "StreamTitle='" + longTitle + "';") << "a full block has no padding";
    // Like a live server, an unchanged title is not sent again.
    EXPECT_EQ(icy.blocks[3].lengthByte, 0);
    // The title list does not start over: after the last title the blocks stay empty.
    EXPECT_EQ(icy.blocks[4].lengthByte, 0);
}

TEST(Broadcaster, RepeatPutsTheTitleIntoEveryBlock)
{
    Broadcaster b(config("/s.mp3", {{"metaint", 100}, {"paced", false}, {"repeat", true},
                                    {"titles", QJsonArray{"A - B"}}}));
    ASSERT_TRUE(b.isRunning()) << b.errorText().toStdString();
    const IcyBody icy = splitIcy(rawGet(b.port(), "/s.mp3", true, 1000).body(), 100);
    // One cycle is 100 audio bytes, the length byte and 32 block bytes, so 1000 bytes hold seven
    // complete blocks.
    ASSERT_GE(icy.blocks.size(), 5);
    for (const auto& block : icy.blocks)
        EXPECT_EQ(block.bytes, padded("StreamTitle='A - B';", 2));
}

TEST(Broadcaster, BlocksOfEveryShape)
{
    struct Case {
        const char* name;
        QJsonObject title;
        QByteArray block; // length byte and block bytes
    };
    // Where a case gives a length, it overrides the one that the text needs: "StreamTitle='A';"
    // fills 16 bytes, and length 3 adds 32 zeros. The title with the apostrophe makes exactly 32
    // bytes and is sent without escaping. The raw bytes begin with a zero, so their array needs an
    // explicit size; as a C string it would be empty.
    const Case cases[] = {
        {"length byte 0", {{"title", "A - B"}, {"length", 0}}, QByteArray(1, '\0')},
        {"no title field", {{"metadata", "StreamUrl='x';"}}, "\x01" + padded("StreamUrl='x';", 1)},
        {"cut by a short length", {{"title", "Open"}, {"length", 1}}, "\x01StreamTitle='Op"},
        {"longer than its text", {{"title", "A"}, {"length", 3}}, "\x03" + padded("StreamTitle='A';", 3)},
        {"invalid UTF-8", {{"titleHex", "9e6c74e1"}}, "\x02" + padded("StreamTitle='\x9e\x6c\x74\xe1';", 2)},
        {"raw bytes", {{"metadataHex", "00ff41"}}, "\x01" + padded(QByteArray("\x00\xff\x41", 3), 1)},
        {"apostrophe", {{"title", "Guns N' Roses - X"}}, "\x02" + padded("StreamTitle='Guns N' Roses - X';", 2)},
    };
    for (const Case& c : cases) {
        // With an interval of 1 the first block follows a single audio byte, which keeps the reply
        // short and the block at a fixed place.
        Broadcaster b(config("/s", {{"metaint", 1}, {"paced", false}, {"titles", QJsonArray{c.title}}}));
        ASSERT_TRUE(b.isRunning()) << b.errorText().toStdString();
        const RawReply reply = rawGet(b.port(), "/s", true, 1 + c.block.size());
        // mid(1) drops that audio byte; what remains starts with the length byte.
        EXPECT_EQ(reply.body().mid(1), c.block) << c.name;
    }
}

TEST(Broadcaster, LoopsTheAudioFile)
{
    const QByteArray file = media("tone-440-32.mp3");
    Broadcaster b(config("/s.mp3", {{"file", "tone-440-32.mp3"}, {"paced", false}}));
    ASSERT_TRUE(b.isRunning()) << b.errorText().toStdString();
    const RawReply reply = rawGet(b.port(), "/s.mp3", false, 2 * file.size() + 500);
    // Two full passes and a part of a third, so the seam between passes is checked twice for lost
    // or repeated bytes.
    EXPECT_EQ(reply.body(), file + file + file.left(500));

    // Starting mid-file (mid-frame), and wrapping round to the file's start.
    Broadcaster mid(config("/s.mp3", {{"file", "tone-440-32.mp3"}, {"paced", false}, {"startAt", 417}}));
    ASSERT_TRUE(mid.isRunning()) << mid.errorText().toStdString();
    const RawReply midReply = rawGet(mid.port(), "/s.mp3", false, file.size() + 100);
    // The first pass delivers the file's size less 417 bytes. Of the size + 100 bytes read, 517
    // are left to come from the start of the next pass, which begins at 0 and not at 417.
    EXPECT_EQ(midReply.body(), file.mid(417) + file.left(517));
}

TEST(Broadcaster, PacedStreamsKeepToTheBitRateAndFastOnesDoNot)
{
    const QByteArray file = media("tone-440-128.mp3"); // 5 s at 128 kbit/s
    Broadcaster b({{"paths", QJsonObject{
                                 {"/paced.mp3", QJsonObject{{"file", "tone-440-128.mp3"}, {"bitrate", 128}}},
                                 {"/burst.mp3", QJsonObject{{"file", "tone-440-128.mp3"}, {"bitrate", 128},
                                                            {"burst", 40000}}},
                                 {"/fast.mp3", QJsonObject{{"file", "tone-440-128.mp3"}, {"paced", false}}},
                             }}});
    ASSERT_TRUE(b.isRunning()) << b.errorText().toStdString();

    // Within a second a paced stream has sent some audio but far from the
    // whole five seconds; a fast one delivers the file twice over at once.
    const RawReply paced = rawGet(b.port(), "/paced.mp3", false, file.size(), 1000);
    EXPECT_GT(paced.body().size(), 0);
    // At 16000 bytes per second one second brings about a fifth of the 80000 bytes. Half the file
    // is a loose limit for slow machines.
    EXPECT_LT(paced.body().size(), file.size() / 2);
    // The read ended on the client's time limit, with the stream still open.
    EXPECT_FALSE(paced.closedByPeer);

    const RawReply burst = rawGet(b.port(), "/burst.mp3", false, 40000, 5000);
    EXPECT_EQ(burst.body().size(), 40000) << "the burst comes before the pacing";

    const RawReply fast = rawGet(b.port(), "/fast.mp3", false, 2 * file.size(), 20000);
    EXPECT_EQ(fast.body().size(), 2 * file.size());
}

TEST(Broadcaster, FaultsOnDemand)
{
    const QByteArray page = "<html><body>Service down</body></html>";
    struct Case {
        const char* name;
        QJsonObject entry;
        std::function<void(const RawReply&)> check;
        // Cases in which the stream stops by itself ask for 100000 bytes, more than ever arrives.
        // The read then ends through the broadcaster or the time limit, not because the client had
        // enough.
        qint64 read = 100; // body bytes the client waits for
    };
    auto metaintText = [](const char* text) {
        // The lambda owns a copy of the text, because it runs long after metaintText() has
        // returned.
        return [expected = QByteArray(text)](const RawReply& r) {
            // The header must arrive exactly as configured, including spaces and signs. An absent
            // header does not equal an empty one here, which separates "metaint empty" from
            // "metaint missing".
            EXPECT_EQ(r.header("icy-metaint"), expected);
            EXPECT_FALSE(r.closedByPeer);
        };
    };
    const Case cases[] = {
        {"metaint +16000", {{"metaintHeader", "+16000"}}, metaintText("+16000")},
        {"metaint leading space", {{"metaintHeader", " 16000"}}, metaintText(" 16000")},
        {"metaint trailing space", {{"metaintHeader", "16000 "}}, metaintText("16000 ")},
        {"metaint abc", {{"metaintHeader", "abc"}}, metaintText("abc")},
        {"metaint 0", {{"metaintHeader", "0"}}, metaintText("0")},
        {"metaint negative", {{"metaintHeader", "-16000"}}, metaintText("-16000")},
        {"metaint empty", {{"metaintHeader", ""}}, metaintText("")},
        {"metaint missing", {{"metaintHeader", false}},
         [](const RawReply& r) {
             EXPECT_EQ(r.statusLine(), "HTTP/1.0 200 OK");
             // The value false leaves the header out altogether, while the rest of the head stays
             // a normal success.
             EXPECT_FALSE(r.header("icy-metaint").has_value());
         }},
        {"not HTTP", {{"raw", "Hello, this is no web server.\n"}},
         [](const RawReply& r) {
             // Compares everything received, since raw text has no head that could be split off.
             EXPECT_EQ(r.bytes, "Hello, this is no web server.\n");
             EXPECT_TRUE(r.closedByPeer);
         }},
        {"verbatim head", {{"head", "ICY 200 OK\r\nicy-metaint:16000\r\n\r\n"}},
         [](const RawReply& r) {
             EXPECT_TRUE(r.bytes.startsWith("ICY 200 OK\r\nicy-metaint:16000\r\n\r\n"));
             // After the verbatim head the stream goes on as usual.
             EXPECT_EQ(r.body().size(), 100);
         }},
        {"stream ends early", {{"endAfter", 16010}},
         [](const RawReply& r) {
             // The limit counts body bytes, metadata included. With the default interval of 16000
             // the stream breaks off ten bytes after the first stretch of audio.
             EXPECT_EQ(r.body().size(), 16010);
             EXPECT_TRUE(r.closedByPeer);
         },
         100000},
        {"stall after the head", {{"stallAfter", 0}},
         [](const RawReply& r) {
             // The head did arrive, in contrast to "stall before the head", where not a single
             // byte comes.
             EXPECT_GE(r.headEnd, 0);
             EXPECT_EQ(r.body().size(), 0);
             EXPECT_FALSE(r.closedByPeer);
         }},
        {"stall mid-stream", {{"stallAfter", 5000}},
         [](const RawReply& r) {
             EXPECT_EQ(r.body().size(), 5000);
             EXPECT_FALSE(r.closedByPeer);
         },
         100000},
        {"stall before the head", {{"stallHead", true}},
         [](const RawReply& r) {
             // No bytes on an open connection: a client learns of this only through its own time
             // limit. The two last cases also deliver nothing, but there the connection ends.
             EXPECT_TRUE(r.bytes.isEmpty());
             EXPECT_FALSE(r.closedByPeer);
         }},
        {"HTML error page", {{"status", 503}, {"contentType", "text/html"}, {"text", QString::fromLatin1(page)}},
         [page](const RawReply& r) {
             EXPECT_EQ(r.statusLine(), "HTTP/1.1 503 Service Unavailable");
             EXPECT_EQ(r.header("Content-Type"), "text/html");
             EXPECT_EQ(r.header("Content-Length"), QByteArray::number(page.size()));
             EXPECT_EQ(r.body(), page);
             EXPECT_TRUE(r.closedByPeer);
         }},
        {"page ends early", {{"text", QString::fromLatin1(page)}, {"endAfter", 10}},
         [page](const RawReply& r) {
             // The head still announces the whole page although only ten bytes follow, so a client
             // can tell that the body is cut short.
             EXPECT_EQ(r.header("Content-Length"), QByteArray::number(page.size()));
             EXPECT_EQ(r.body(), page.left(10));
             EXPECT_TRUE(r.closedByPeer);
         }},
        {"closed at once", {{"close", true}},
         [](const RawReply& r) {
             EXPECT_TRUE(r.bytes.isEmpty());
             EXPECT_TRUE(r.closedByPeer);
         }},
        {"reset at once", {{"reset", true}},
         [](const RawReply& r) {
             EXPECT_TRUE(r.bytes.isEmpty());
             EXPECT_TRUE(r.closedByPeer);
         }},
    };
    for (const Case& c : cases) {
        // The checks are shared functions that do not know their case; the trace adds its name to
        // their failures.
        SCOPED_TRACE(c.name);
        QJsonObject entry = c.entry;
        // Without pacing the bytes arrive well within the 700 ms given below. At 128 kbit/s the
        // 16010 bytes of one case alone would take a full second.
        entry.insert("paced", false);
        Broadcaster b(config("/x", entry));
        ASSERT_TRUE(b.isRunning()) << b.errorText().toStdString();
        c.check(rawGet(b.port(), "/x", true, c.read, 700));
    }
}

TEST(Broadcaster, UnknownPathsAndRefusedConnections)
{
    Broadcaster b;
    ASSERT_TRUE(b.isRunning()) << b.errorText().toStdString();
    EXPECT_EQ(rawGet(b.port(), "/nothing", false, 1000).statusLine(), "HTTP/1.1 404 Not Found");

    // Only the port of this address matters, as the connection must fail before any path is sent.
    const RawReply refused = rawGet(quint16(Broadcaster::refusedUrl().port()), "/", false, 10);
    EXPECT_FALSE(refused.connected);
    EXPECT_EQ(refused.error, QAbstractSocket::ConnectionRefusedError);
}

TEST(Broadcaster, CountsTheBytesOfEveryConnection)
{
    const QJsonObject record = Broadcaster::nowPlaying("A", "B");
    Broadcaster b({{"paths", QJsonObject{{"/np.json", QJsonObject{{"body", record}}},
                                         {"/s.mp3", Broadcaster::stream("tone-440-128.mp3", {"A - B"})}}}});
    ASSERT_TRUE(b.isRunning()) << b.errorText().toStdString();

    // The limit of 1 MiB is far above the page's size, so the read ends when the broadcaster
    // closes and page.bytes holds the complete reply.
    const RawReply page = rawGet(b.port(), "/np.json", false, 1 << 20);
    ASSERT_TRUE(page.closedByPeer);
    // The totals are final only once the connection has ended; reading the record earlier could
    // give a smaller count.
    ASSERT_TRUE(b.waitUntilClosed("/np.json"));
    const QJsonObject pageRecord = b.lastConnection("/np.json");
    // Counts the head as well as the body, just like page.bytes.
    EXPECT_EQ(pageRecord.value("bytesSent").toInteger(), page.bytes.size());
    EXPECT_EQ(pageRecord.value("headBytes").toInteger(), page.headEnd);
    EXPECT_EQ(pageRecord.value("end").toString(), "complete");
    EXPECT_EQ(b.bytesSentOnConnection(pageRecord.value("id").toInt()), page.bytes.size());

    // A client that goes away after one block: the broadcaster notices, and has
    // sent at least what the client read.
    const RawReply first = rawGet(b.port(), "/s.mp3", true, 16033);
    const RawReply second = rawGet(b.port(), "/s.mp3", true, 20000);
    ASSERT_TRUE(b.waitUntilClosed("/s.mp3"));
    const QJsonArray streams = b.connections("/s.mp3");
    ASSERT_EQ(streams.size(), 2);
    const QJsonObject one = streams[0].toObject();
    // Not an equality: the broadcaster may have handed the system more bytes than the client took
    // before it left.
    EXPECT_GE(one.value("bytesSent").toInteger(), first.bytes.size());
    EXPECT_EQ(one.value("end").toString(), "peer");
    // The first client read 16033 bytes: 16000 of audio, the length byte and a block of 32. So one
    // whole block is certain, and more may have been sent.
    EXPECT_GE(one.value("blocks").toInt(), 1);
    EXPECT_EQ(blockTexts(one).value(0), "StreamTitle='A - B';");
    EXPECT_NE(one.value("id"), streams[1].toObject().value("id"));
    // The count for a path is the sum over its connections, ended ones included.
    EXPECT_EQ(b.bytesSent("/s.mp3"),
              one.value("bytesSent").toInteger() + streams[1].toObject().value("bytesSent").toInteger());
    EXPECT_GE(b.bytesSent("/s.mp3"), first.bytes.size() + second.bytes.size());

    ASSERT_TRUE(b.resetStats());
    EXPECT_EQ(b.connectionCount({}), 0);
}

TEST(Broadcaster, ControlRequestsChangeTitlesAndRecords)
{
    Broadcaster b({{"paths", QJsonObject{
                                 // A block every 0.1 s.
                                 {"/s.mp3", QJsonObject{{"metaint", 1600}, {"bitrate", 128},
                                                        {"titles", QJsonArray{"Old - Song"}}}},
                                 {"/np.json", QJsonObject{{"body", Broadcaster::nowPlaying("A", "One")}}},
                             }}});
    ASSERT_TRUE(b.isRunning()) << b.errorText().toStdString();

    // Titles change for a connection that is already running.
    QTcpSocket listener;
    // A socket of its own instead of rawGet(), because the connection has to stay open while the
    // titles change.
    listener.connectToHost(QHostAddress::LocalHost, b.port());
    ASSERT_TRUE(listener.waitForConnected(5000));
    listener.write("GET /s.mp3 HTTP/1.0\r\nIcy-MetaData: 1\r\n\r\n");
    ASSERT_TRUE(listener.waitForBytesWritten(5000));
    // Asks the broadcaster for its record on every call, so waiting on this sees blocks as they
    // are sent, without reading the stream.
    auto texts = [&] { return blockTexts(b.lastConnection("/s.mp3")); };
    ASSERT_TRUE(velmora::test::waitUntil([&] { return !texts().isEmpty(); }, 5000));
    ASSERT_EQ(texts().value(0), "StreamTitle='Old - Song';");
    ASSERT_TRUE(b.setTitles("/s.mp3", {"New - Song"}));
    EXPECT_TRUE(velmora::test::waitUntil([&] { return texts().size() >= 2; }, 5000));
    // Many blocks pass while the test waits, yet each title appears once: blocks without a new
    // title add nothing to the list.
    EXPECT_EQ(texts(), QStringList({"StreamTitle='Old - Song';", "StreamTitle='New - Song';"}));

    // Dropping a path's connections ends them.
    ASSERT_TRUE(b.drop("/s.mp3"));
    EXPECT_TRUE(b.waitUntilClosed("/s.mp3"));
    // The reason for the end tells a drop by request from a client that left ("peer") and from a
    // reply sent in full ("complete").
    EXPECT_EQ(b.lastConnection("/s.mp3").value("end").toString(), "dropped");

    // Records change by request …
    EXPECT_EQ(rawGet(b.port(), "/np.json", false, 1000).body(), R"({"data":{"interpret":"A","status":"onair","track":"One"}})");
    // The status changes along with the record, and the body is still delivered with the 404.
    ASSERT_TRUE(b.setRecord("/np.json", Broadcaster::nowPlaying("A", "Two"), 404));
    const RawReply changed = rawGet(b.port(), "/np.json", false, 1000);
    EXPECT_EQ(changed.statusLine(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(changed.body(), R"({"data":{"interpret":"A","status":"onair","track":"Two"}})");

    // … and over time, on a script.
    ASSERT_TRUE(b.set("/np.json", {{"bodies", QJsonArray{QJsonObject{{"at", 0}, {"text", "first"}},
                                                         QJsonObject{{"at", 0.3}, {"text", "second"}}}}}));
    EXPECT_EQ(rawGet(b.port(), "/np.json", false, 1000).body(), "first");
    QByteArray later;
    // The body is assigned inside the condition so that the last one received can be compared
    // below and shows up in a failure.
    EXPECT_TRUE(velmora::test::waitUntil([&] { return (later = rawGet(b.port(), "/np.json", false, 1000).body()) == "second"; }, 5000));
    EXPECT_EQ(later, "second");

    // Mistakes in a control request are refused with a reason.
    EXPECT_FALSE(b.set("/np.json", {{"bdy", 1}}));
    // The message names the unknown key, so a typing mistake in a test's configuration can be
    // found.
    EXPECT_TRUE(b.errorText().contains("bdy"));
    // The key is valid here; it is the path that does not exist, and update() does not create it.
    EXPECT_FALSE(b.update("/missing", {{"status", 200}}));
}

TEST(Broadcaster, RejectsABadConfiguration)
{
    Broadcaster b(config("/s.mp3", {{"file", "no-such-file.mp3"}}));
    // A file that cannot be found stops the start itself rather than failing later at the first
    // request.
    EXPECT_FALSE(b.isRunning());
    EXPECT_TRUE(b.errorText().contains("no-such-file.mp3")) << b.errorText().toStdString();
}

// GStreamer reads the broadcaster's streams as a player would (with its ICY
// demuxer), finds the title and decodes audible audio.
TEST(Broadcaster, ServesRealAudio)
{
    for (const char* file : {"tone-440-128.mp3", "tone-440-256.mp3", "tone-440-32.mp3", "tone-440.aac"}) {
        SCOPED_TRACE(file);
        const QByteArray bytes = media(QString::fromLatin1(file));
        // Streams loop without end, so endAfter is what lets the pipeline reach the end of its
        // input and exit. Without it the wait below would run out.
        Broadcaster b(config("/s", {{"file", file}, {"paced", false}, {"titles", QJsonArray{"Tone - Sine"}},
                                    {"endAfter", bytes.size()}}));
        ASSERT_TRUE(b.isRunning()) << b.errorText().toStdString();
        QTemporaryDir dir;
        const QString pcm = dir.filePath("out.raw");
        QProcess gst;
        // The arguments go to the program without a shell, so the exclamation marks need no
        // quoting. The -t option prints the tags found, which is where the title is looked for.
        gst.start("gst-launch-1.0",
                  {"-t", "souphttpsrc", "location=" + b.url("/s").toString(), "!", "decodebin", "!", "audioconvert",
                   "!", "audio/x-raw,format=S16LE,channels=1", "!", "filesink", "location=" + pcm});
        ASSERT_TRUE(gst.waitForFinished(60000));
        // Both channels are joined so that tags and error messages end up in the same failure
        // text.
        const QByteArray output = gst.readAllStandardOutput() + gst.readAllStandardError();
        EXPECT_EQ(gst.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("Tone - Sine")) << output.toStdString();

        QFile f(pcm);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray samples = f.readAll();
        // Two bytes per sample, 22050 samples per second and 3 seconds make 132300 bytes.
        EXPECT_GT(samples.size(), 2 * 22050 * 3) << "at least three seconds of audio";
        int peak = 0;
        // Each sample is two bytes, low byte first; the bound skips an odd byte at the end. Going
        // through quint8 prevents sign extension of the single bytes, and qint16 restores the sign
        // of the pair: 0x00 0x80 becomes -32768. The step to int matters because 32768, its
        // absolute value, does not fit into 16 bits.
        for (qsizetype i = 0; i + 1 < samples.size(); i += 2)
            peak = std::max(peak, std::abs(int(qint16(quint8(samples[i]) | (quint8(samples[i + 1]) << 8)))));
        EXPECT_GT(peak, 3000) << "a tone, not silence";
    }
}

namespace {

// A client that stays connected and reads on demand.
struct Listener {
    QTcpSocket socket;
    // Grows over all calls of readFor() and starts with the response head, so sizes measured later
    // include what came earlier.
    QByteArray received;

    // Asks for metadata, so the body may contain blocks between the audio. Returns false if
    // connecting or sending fails within five seconds each.
    bool open(quint16 port, const QByteArray& path)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(5000))
            return false;
        socket.write("GET " + path + " HTTP/1.0\r\nIcy-MetaData: 1\r\n\r\n");
        return socket.waitForBytesWritten(5000);
    }
    // Reads for a while; returns the longest wait between two arrivals.
    qint64 readFor(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        // Starting at 0 makes the wait for the very first bytes count as a gap too.
        qint64 last = 0, longestGap = 0;
        while (clock.elapsed() < ms) {
            // The clock may pass the limit between the loop's check and this call. The minimum of
            // 1 keeps the argument from turning negative, as Qt takes -1 for waiting without
            // limit.
            if (socket.waitForReadyRead(int(std::max<qint64>(1, ms - clock.elapsed())))) {
                received += socket.readAll();
                // A gap is counted when the next bytes arrive: arrivals at 100, 500 and 520 ms
                // give 400. Silence that lasts until the end of the reading is not included.
                longestGap = std::max(longestGap, clock.elapsed() - last);
                last = clock.elapsed();
            } else if (socket.state() != QAbstractSocket::ConnectedState) {
                // A failed wait is either a timeout, which the loop condition handles, or a lost
                // connection, after which nothing more can come.
                break;
            }
        }
        return longestGap;
    }
    qsizetype bodySize() const
    {
        const qsizetype head = received.indexOf("\r\n\r\n");
        // Returns -1 while the head is incomplete, which keeps that apart from a finished head
        // with an empty body. The 4 is the length of the blank line that ends the head.
        return head < 0 ? -1 : received.size() - head - 4;
    }
};

} // namespace

TEST(Broadcaster, StalledConnectionsResumeOnRequest)
{
    Broadcaster b({{"paths", QJsonObject{{"/mid", QJsonObject{{"paced", false}, {"stallAfter", 5000}}},
                                         {"/head", QJsonObject{{"paced", false}, {"stallHead", true}}}}}});
    ASSERT_TRUE(b.isRunning()) << b.errorText().toStdString();

    Listener mid, head;
    ASSERT_TRUE(mid.open(b.port(), "/mid"));
    ASSERT_TRUE(head.open(b.port(), "/head"));
    // Nothing closes the stalled connection, so this reads for the full 300 ms; bytes sent past
    // the stall point would show up in the size.
    mid.readFor(300);
    head.readFor(300);
    EXPECT_EQ(mid.bodySize(), 5000);
    EXPECT_TRUE(head.received.isEmpty());
    EXPECT_TRUE(b.lastConnection("/mid").value("stalled").toBool());

    // With "resume" the connection goes on from where it stopped instead of being ended, so the
    // same sockets are read again below.
    ASSERT_TRUE(b.drop("/mid", "resume"));
    ASSERT_TRUE(b.drop("/head", "resume"));
    mid.readFor(300);
    head.readFor(300);
    EXPECT_GT(mid.bodySize(), 5000);
    // Above 0 means that both the held-back head and some audio have arrived, since bodySize()
    // stays at -1 without a head.
    EXPECT_GT(head.bodySize(), 0);
    EXPECT_FALSE(b.lastConnection("/mid").value("stalled").toBool());
}

TEST(Broadcaster, JitterPausesTheStreamAndGoesOn)
{
    Broadcaster b(config("/j", {{"bitrate", 128}, {"burst", 1000}, {"jitter", QJsonObject{{"everyMs", 600}, {"pauseMs", 400}}}}));
    ASSERT_TRUE(b.isRunning()) << b.errorText().toStdString();
    Listener l;
    ASSERT_TRUE(l.open(b.port(), "/j"));
    const qint64 gap = l.readFor(1500);
    // Less than the 400 ms of a configured pause, to allow for timers that are off and bytes still
    // under way. An interval of 600 ms puts at least one pause into the 1500 ms of reading.
    EXPECT_GE(gap, 250) << "the pauses show as silences";
    // Paced audio catches up after each pause: 1.5 s at 16 000 bytes/s, loosely.
    EXPECT_GT(l.bodySize(), 8000);

    // A pause as long as its interval would leave no time for sending, and the request is refused.
    EXPECT_FALSE(b.update("/j", {{"jitter", QJsonObject{{"everyMs", 100}, {"pauseMs", 100}}}}));
}
