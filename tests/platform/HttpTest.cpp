// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP session's own HTTP/1.1 client against the test broadcaster: how it
// reads a reply's framing, and that no reply, however it never ends, keeps a
// transfer (its connection, its memory) past its bound or its deadline.
#include "platform/Http.h"
#include "platform/linux/system/QtHttp.h"
#include "support/Broadcaster.h"
#include "support/EventLoop.h"
#include "support/FakeScheduler.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

using platform::HttpError;
using platform::HttpHead;
using test::Broadcaster;

// Everything one streamed transfer reported.
struct Outcome {
    // Stays empty when a transfer ends before its head is complete, so a test asserts it before
    // reading a status or a header.
    std::optional<HttpHead> head;
    QByteArray body;
    bool finished = false;
    // Counted apart from the flag: a second onFinish leaves `finished` true as before, but shows
    // here as 2.
    int finishes = 0;
    // Empty both after a success and while the transfer still runs, so it means something only
    // once `finished` is true.
    std::optional<HttpError> error;
    platform::Cancellable handle;
};

// Returns while the transfer is still running. Each callback shares ownership of the Outcome, so
// one that comes after the test has let go of its pointer still writes to live memory.
std::shared_ptr<Outcome> start(const QUrl& url, const platform::HttpHeaders& headers = {})
{
    auto outcome = std::make_shared<Outcome>();
    platform::HttpRequest request;
    request.url = url;
    request.headers = headers;
    platform::HttpStreamCallbacks callbacks;
    callbacks.onHead = [outcome](const HttpHead& head) { outcome->head = head; };
    // Appended piece by piece, so a comparison with the whole body holds however the bytes were
    // split on the way.
    callbacks.onData = [outcome](const QByteArray& data) { outcome->body += data; };
    callbacks.onFinish = [outcome](const std::optional<HttpError>& error) {
        outcome->finished = true;
        ++outcome->finishes;
        outcome->error = error;
    };
    outcome->handle = platform::sharedSession().stream(request, std::move(callbacks));
    return outcome;
}

// A timeout is recorded as a failure, but the Outcome is still returned, then with `finished`
// false and `finishes` 0. A caller has to check it before it dereferences the head.
std::shared_ptr<Outcome> run(const QUrl& url)
{
    auto outcome = start(url);
    EXPECT_TRUE(test::waitUntil([&] { return outcome->finished; }, 20000)) << url.toString().toStdString();
    return outcome;
}

class HttpClient : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test waits on a broadcaster
    // that never started.
    void SetUp() override { ASSERT_TRUE(broadcaster.isRunning()) << broadcaster.errorText().toStdString(); }

    // Serves the bytes exactly as given and waits for the transfer to end. They travel as
    // hexadecimal text because the route's settings are JSON values, and line ends or stray bytes
    // have to arrive unchanged.
    std::shared_ptr<Outcome> raw(const QString& path, const QByteArray& bytes)
    {
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a pointer cannot do.
        EXPECT_TRUE(broadcaster.set(path, {{"rawHex", QString::fromLatin1(bytes.toHex())}}));
        return run(broadcaster.url(path));
    }

    Broadcaster broadcaster;
};

TEST_F(HttpClient, ReadsEveryFramingAndRefusesBrokenOnes)
{
    struct Case {
        const char* name;
        QByteArray reply; // sent as it stands, then the connection closes
        bool ok;
        // The refused cases leave these two at their defaults; the loop moves on before it
        // compares them.
        int status = 0;
        QByteArray body = {};
    };
    // Worked through: a length of 3 takes "abc" from "abcdef", while a length of 10 with three
    // bytes sent is an error. Chunks of 5 and 1 give "hello" and "!", with ";ext=1" ignored. Sizes
    // are hexadecimal, so "A" takes the ten bytes 0123456789.
    const Case cases[] = {
        {"until close", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nhello", true, 200, "hello"},
        {"length, extra bytes dropped", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabcdef", true, 404, "abc"},
        {"length, cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", false},
        {"two lengths that differ", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", false},
        {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: -3\r\n\r\nabc", false},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n1;ext=1\r\n!\r\n0\r\n\r\n", true, 200,
         "hello!"},
        {"chunked with bare line feeds", "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\nA\n0123456789\n0\n\n", true, 200,
         "0123456789"},
        {"chunked, cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", false},
        {"chunk size not hexadecimal", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n", false},
        {"chunk longer than its size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhello\r\n0\r\n\r\n", false},
        {"informational head first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", true, 200,
         "ok"},
        {"no body for 204", "HTTP/1.1 204 No Content\r\n\r\n", true, 204, ""},
        {"not HTTP", "ICY 200 OK\r\nicy-metaint: 1\r\n\r\nA", false},
        {"no head at all", "", false},
        {"head cut short", "HTTP/1.1 200 OK\r\nContent-", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A path of its own for each case, /case1 upwards, so no reply can be mistaken for the one
        // before.
        const auto outcome = raw(QStringLiteral("/case%1").arg(++n), c.reply);
        // Success or failure, the end is reported exactly once.
        EXPECT_EQ(outcome->finishes, 1) << c.name;
        EXPECT_EQ(!outcome->error.has_value(), c.ok) << c.name << ": " << (outcome->error ? outcome->error->message.toStdString() : "");
        // The body of a refused reply is left unchecked: bytes that came before the fault may
        // already have been handed on.
        if (!c.ok)
            continue;
        ASSERT_TRUE(outcome->head) << c.name;
        EXPECT_EQ(outcome->head->statusCode, c.status) << c.name;
        EXPECT_EQ(outcome->body, c.body) << c.name;
    }
}

TEST_F(HttpClient, HeadersArriveInOrderTrimmedAndFoldedAndTheRequestIsPlain)
{
    const auto outcome = raw(QStringLiteral("/h"), "HTTP/1.1 200 OK\r\nicy-metaint:  16000 \r\nX-Folded: one\r\n two\r\n"
                                                   "not a header line\r\nicy-metaint: 8000\r\n\r\n");
    ASSERT_TRUE(outcome->head);
    EXPECT_EQ(outcome->head->header("ICY-METAINT"), "16000") << "the first value, names in any case";
    EXPECT_EQ(outcome->head->header("x-folded"), "one two");
    // Three are left of the four lines: the folded line counts as one with its continuation, and
    // the line without a colon is dropped. The repeated name keeps both its entries, in the order
    // sent.
    ASSERT_EQ(outcome->head->headers.size(), 3);
    EXPECT_EQ(outcome->head->headers[2].second, "8000");

    ASSERT_TRUE(broadcaster.set("/page", {{"text", "x"}}));
    // Started directly, since run() takes no headers. The route was set as "/page" alone, so the
    // query must not keep the request from finding it.
    const auto page = start(broadcaster.url("/page?a=1&b=%C3%A1#fragment"),
                            {{"Icy-MetaData", "1"}, {"X-Evil", "a\r\nInjected: yes"}});
    ASSERT_TRUE(test::waitUntil([&] { return page->finished; }));
    // The broadcaster's record is looked up in lower case, whatever case the request used.
    const QJsonObject request = broadcaster.lastConnection("/page")["requestHeaders"].toObject();
    EXPECT_EQ(request["icy-metadata"].toString(), "1");
    EXPECT_EQ(request["accept-encoding"].toString(), "identity") << "nothing compressed to inflate";
    EXPECT_EQ(request["host"].toString(), QStringLiteral("127.0.0.1:%1").arg(broadcaster.port()));
    EXPECT_FALSE(request.contains("injected")) << "a header value cannot add a line";
}

TEST_F(HttpClient, RedirectsAreFollowedWithinTheirLimits)
{
    ASSERT_TRUE(broadcaster.set("/end", {{"text", "arrived"}}));
    ASSERT_TRUE(broadcaster.set("/relative", {{"text", ""}, {"status", 301}, {"headers", QJsonObject{{"Location", "/end"}}}}));
    // A reply from the network must not lead the client to a local file.
    ASSERT_TRUE(broadcaster.set("/file", {{"text", ""}, {"status", 302}, {"headers", QJsonObject{{"Location", "file:///etc/passwd"}}}}));
    ASSERT_TRUE(broadcaster.set("/loop", {{"text", ""}, {"status", 307}, {"headers", QJsonObject{{"Location", "/loop"}}}}));
    ASSERT_TRUE(broadcaster.set("/nowhere", {{"text", "moved"}, {"status", 302}}));

    const auto relative = run(broadcaster.url("/relative"));
    EXPECT_FALSE(relative->error);
    EXPECT_EQ(relative->body, "arrived");
    // The head reported is that of the last reply, not the 301 that led to it.
    EXPECT_EQ(relative->head->statusCode, 200);
    EXPECT_TRUE(run(broadcaster.url("/file"))->error);
    EXPECT_TRUE(run(broadcaster.url("/loop"))->error);
    // The first request plus one for each redirect followed: were the limit 5, the loop would see
    // 6 connections, and the sixth reply would end in the error.
    EXPECT_EQ(broadcaster.connectionCount("/loop"), platform::linux_::maxRedirects + 1);
    // Without a Location a redirect is an answer like any other.
    const auto nowhere = run(broadcaster.url("/nowhere"));
    EXPECT_FALSE(nowhere->error);
    EXPECT_EQ(nowhere->head->statusCode, 302);
}

// Heads and framing lines that never end, sent as fast as they are read: the
// bound ends the transfer at once, long before its deadline (which never
// comes here: the scheduler's clock stands still).
TEST_F(HttpClient, RepliesThatNeverEndTheirHeadOrChunkLineFailAtTheBound)
{
    // Has to exist before the transfers start, or their deadlines would not be held by this clock.
    test::FakeScheduler clock;
    for (const char* flood : {"headers", "headerValue", "chunkSize"}) {
        const QString path = QStringLiteral("/flood-%1").arg(QLatin1String(flood));
        ASSERT_TRUE(broadcaster.set(path, {{"flood", flood}, {"contentType", "application/json"}}));
        const auto outcome = start(broadcaster.url(path));
        ASSERT_TRUE(test::waitUntil([&] { return outcome->finished; }, 10000)) << flood;
        ASSERT_TRUE(outcome->error) << flood;
        // Tells the two ways of failing apart: this one is the bound, not the deadline.
        EXPECT_FALSE(outcome->error->timedOut) << flood;
        // Holds for the chunk size flood too: its head is complete, but bytes of a framing line
        // must not pass as body.
        EXPECT_TRUE(outcome->body.isEmpty()) << flood;
        EXPECT_TRUE(broadcaster.waitUntilClosed(path, 5000)) << flood << ": the connection is closed";
        EXPECT_EQ(broadcaster.lastConnection(path)["end"].toString(), "peer") << flood;
    }
}

// The same floods at a trickle never reach the bound: the deadline, counted
// from the request on the scheduler's clock, ends them and closes the socket.
TEST_F(HttpClient, TrickledHeadsAndChunkLinesEndAtTheDeadline)
{
    test::FakeScheduler clock;
    // All three run side by side, so a single move of the clock covers them.
    std::vector<std::pair<QString, std::shared_ptr<Outcome>>> transfers;
    for (const char* flood : {"headers", "headerValue", "chunkSize"}) {
        const QString path = QStringLiteral("/trickle-%1").arg(QLatin1String(flood));
        ASSERT_TRUE(broadcaster.set(path, {{"flood", flood}, {"bytesPerSecond", 100}}));
        transfers.emplace_back(path, start(broadcaster.url(path)));
    }
    // Named apart: clang before 16 lets no lambda capture a structured binding.
    for (const auto& transfer : transfers) {
        const QString& path = transfer.first;
        // Real time passes here, a little over a second at 100 bytes per second, while the fake
        // clock stays put. Every transfer is then well into its reply before its deadline nears.
        ASSERT_TRUE(test::waitUntil([&] { return broadcaster.bytesSent(path) > 100; })) << path.toStdString();
    }
    // The two steps enclose the deadline: nothing may end by 14.9 seconds, everything must by
    // 15.1.
    clock.advance(14.9);
    // Gives a finish that came too early its chance to be delivered, or the check below could miss
    // it.
    ASSERT_TRUE(test::nextTurn());
    for (const auto& [path, outcome] : transfers)
        EXPECT_FALSE(outcome->finished) << path.toStdString();
    clock.advance(0.2);
    for (const auto& transfer : transfers) {
        const QString& path = transfer.first;
        const std::shared_ptr<Outcome>& outcome = transfer.second;
        ASSERT_TRUE(test::waitUntil([&] { return outcome->finished; }, 5000)) << path.toStdString();
        ASSERT_TRUE(outcome->error);
        EXPECT_TRUE(outcome->error->timedOut) << path.toStdString();
        EXPECT_TRUE(broadcaster.waitUntilClosed(path, 5000)) << path.toStdString();
    }
}

TEST_F(HttpClient, CancelClosesTheConnectionAndSilencesEverything)
{
    ASSERT_TRUE(broadcaster.set("/flood", {{"flood", "headers"}, {"bytesPerSecond", 1000}}));
    ASSERT_TRUE(broadcaster.set("/stream", {{"metaint", 0}, {"paced", false}}));
    // The first path is cancelled while its head is still arriving, as that head never ends.
    for (const QString& path : {QStringLiteral("/flood"), QStringLiteral("/stream")}) {
        const auto outcome = start(broadcaster.url(path));
        ASSERT_TRUE(test::waitUntil([&] { return broadcaster.bytesSent(path) > 0; })) << path.toStdString();
        outcome->handle.cancel();
        EXPECT_TRUE(broadcaster.waitUntilClosed(path, 5000)) << path.toStdString();
        // One more turn of the loop, so that a callback queued before the cancel would show up in
        // the count.
        ASSERT_TRUE(test::nextTurn());
        // A cancelled transfer reports no end at all, not even an error.
        EXPECT_EQ(outcome->finishes, 0) << path.toStdString();
    }
}

} // namespace
} // namespace velmora
