// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Broadcaster.h"
#include "support/EventLoop.h"
#include "support/FakeHttp.h"
#include "support/FakeScheduler.h"
#include "trackinfo/PlaylistManager.h"
#include "trackinfo/SongText.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

using test::FakeHttp;
using test::Broadcaster;
using test::FakeScheduler;

// One row of the table: what names it in failures, and an absent song means that the body must be
// refused.
struct DecodeCase {
    const char* what;
    const char* body;
    std::optional<Song> song;
};

Song song(const char* artist, const char* title, std::optional<QString> version = std::nullopt)
{
    return Song{QString::fromUtf8(artist), QString::fromUtf8(title), std::move(version)};
}

// Only a body of the exact shape counts: an object data holding the status "onair" in that very
// case, and interpret and track as strings. A near miss gives absent, not a song with gaps.
TEST(NowPlayingRecord, DecodesExactlyTheRecordsThatNameASong)
{
    const std::vector<DecodeCase> cases = {
        {"typical", R"j({"data":{"status":"onair","interpret":"Vivoz","track":"Hello (Radio Edit)"}})j", song("Vivoz", "Hello")},
        {"kept version", R"j({"data":{"status":"onair","interpret":"Vivoz","track":"Hello (Live)"}})j", song("Vivoz", "Hello", "Live")},
        {"clean dropped", R"j({"data":{"status":"onair","interpret":"A","track":"B (Clean)"}})j", song("A", "B")},
        {"extended kept", R"j({"data":{"status":"onair","interpret":"A","track":"B (Extended)"}})j", song("A", "B", "Extended")},
        {"dropped ignores case", R"j({"data":{"status":"onair","interpret":"A","track":"B (RADIO version)"}})j", song("A", "B")},
        {"artist never from track", R"j({"data":{"status":"onair","interpret":"Queen","track":"Queen - Bohemian Rhapsody"}})j",
         song("Queen", "Queen - Bohemian Rhapsody")},
        {"empty interpret", R"j({"data":{"status":"onair","interpret":"","track":"News"}})j", song("", "News")},
        {"interpret untrimmed", R"j({"data":{"status":"onair","interpret":" A ","track":"B"}})j", song(" A ", "B")},
        {"extra keys ignored", R"j({"x":1,"data":{"status":"onair","interpret":"A","track":"B","since":"12:00","id":5}})j", song("A", "B")},
        {"unicode", R"j({"data":{"status":"onair","interpret":"Antonín Dvořák","track":"Largo"}})j", song("Antonín Dvořák", "Largo")},
        {"status onAir", R"j({"data":{"status":"onAir","interpret":"A","track":"B"}})j", std::nullopt},
        {"status ONAIR", R"j({"data":{"status":"ONAIR","interpret":"A","track":"B"}})j", std::nullopt},
        {"status off", R"j({"data":{"status":"off","interpret":"A","track":"B"}})j", std::nullopt},
        {"status empty", R"j({"data":{"status":"","interpret":"A","track":"B"}})j", std::nullopt},
        {"interpret null", R"j({"data":{"status":"onair","interpret":null,"track":"B"}})j", std::nullopt},
        {"interpret missing", R"j({"data":{"status":"onair","track":"B"}})j", std::nullopt},
        {"track null", R"j({"data":{"status":"onair","interpret":"A","track":null}})j", std::nullopt},
        {"track missing", R"j({"data":{"status":"onair","interpret":"A"}})j", std::nullopt},
        {"status missing", R"j({"data":{"interpret":"A","track":"B"}})j", std::nullopt},
        {"status null", R"j({"data":{"status":null,"interpret":"A","track":"B"}})j", std::nullopt},
        {"interpret a number", R"j({"data":{"status":"onair","interpret":5,"track":"B"}})j", std::nullopt},
        {"track a number", R"j({"data":{"status":"onair","interpret":"A","track":["B"]}})j", std::nullopt},
        {"data missing", R"j({"status":"onair","interpret":"A","track":"B"})j", std::nullopt},
        {"data null", R"j({"data":null})j", std::nullopt},
        {"keys in other case", R"j({"Data":{"status":"onair","interpret":"A","track":"B"}})j", std::nullopt},
        {"snake case not converted", R"j({"data":{"Status":"onair","interpret":"A","track":"B"}})j", std::nullopt},
        {"top level array", R"j([{"data":{"status":"onair","interpret":"A","track":"B"}}])j", std::nullopt},
        {"html page", "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>", std::nullopt},
        {"truncated", R"j({"data":{"status":"onair","interpret":"A","track":"B")j", std::nullopt},
        {"empty body", "", std::nullopt},
        // A record without any text names no song.
        {"both names empty", R"j({"data":{"status":"onair","interpret":"","track":""}})j", std::nullopt},
        {"only a dropped version", R"j({"data":{"status":"onair","interpret":"","track":"(Radio Edit)"}})j", std::nullopt},
        {"only white space", R"j({"data":{"status":"onair","interpret":" \t","track":"\u3000( )"}})j", std::nullopt},
        {"only a kept version", R"j({"data":{"status":"onair","interpret":"","track":"(Live)"}})j", song("", "", "Live")},
        {"artist and a dropped version", R"j({"data":{"status":"onair","interpret":"A","track":"(Clean)"}})j", song("A", "")},
        // Names are cleaned where they come in.
        {"controls and line breaks", R"j({"data":{"status":"onair","interpret":"A\u001b[2J\r\nB","track":"T\u0085\u0007U (Live\u009b)"}})j",
         song("A[2J  B", "T U", "Live")},
        {"override dropped", R"j({"data":{"status":"onair","interpret":"\u202eA","track":"\u2067\u05e9\u05dc\u05d5\u05dd\u2069"}})j",
         song("A", "\u2067\u05e9\u05dc\u05d5\u05dd\u2069")},
        {"isolate parted by the version", R"j({"data":{"status":"onair","interpret":"A","track":"\u2067T (Live\u2069)"}})j",
         song("A", "T", "Live")},
        {"controls only", R"j({"data":{"status":"onair","interpret":"\u0000\u001b","track":"\u202e"}})j", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto decoded = songFromNowPlaying(QByteArray(c.body));
        EXPECT_EQ(decoded.has_value(), c.song.has_value()) << c.what;
        // A wrong presence was reported just above; the guard avoids dereferencing an absent value
        // and lets the remaining rows run.
        if (decoded && c.song) {
            EXPECT_EQ(decoded->artist, c.song->artist) << c.what;
            EXPECT_EQ(decoded->title, c.song->title) << c.what;
            EXPECT_EQ(decoded->version, c.song->version) << c.what;
        }
    }
    EXPECT_EQ(songFromNowPlaying(R"j({"data":{"status":"onair","interpret":"","track":"News"}})j")->displayText(), "News");

    // Long names are cut before anything else works on them.
    const QString decomposed = QStringLiteral("a\u0301").repeated(200000);
    // Each name is 200000 pairs of a and U+0301, so 400000 UTF-16 units, and the version note
    // starts only after them.
    const QJsonObject data{{"status", "onair"}, {"interpret", decomposed}, {"track", decomposed + " (Live)"}};
    const auto bounded = songFromNowPlaying(QJsonDocument(QJsonObject{{"data", data}}).toJson());
    ASSERT_TRUE(bounded);
    // The bound counts UTF-16 units, and the pairs stay decomposed: composing them into single
    // letters would give another text.
    EXPECT_EQ(bounded->artist, decomposed.left(maxSongTextLength));
    EXPECT_EQ(bounded->title, decomposed.left(maxSongTextLength));
    EXPECT_EQ(bounded->version, std::nullopt) << "the note lay past the bound";
}

const QByteArray recordA = R"j({"data":{"status":"onair","interpret":"A","track":"B"}})j";
const QByteArray recordC = R"j({"data":{"status":"onair","interpret":"C","track":"D"}})j";

// Nothing hands the fakes to playlist, so they take effect by existing. They are declared before
// it and therefore are built earlier and destroyed later, which keeps them in place for its whole
// life.
struct PollFixture : ::testing::Test {
    FakeHttp http;
    FakeScheduler clock;
    PlaylistManager playlist;
    // Holds each delivery with the fake time at which it came; an absent song is a delivery too,
    // so failures are counted.
    std::vector<std::pair<double, std::optional<Song>>> delivered;

    std::function<void(std::optional<Song>)> recorder()
    {
        return [this](std::optional<Song> s) { delivered.push_back({clock.now(), std::move(s)}); };
    }
};

// On the fake clock the fetches go out at 0, 32, 62 and 92. The first takes 2 seconds and the
// others end at once. The sleep of 30 seconds is counted from a delivery, so a slow fetch shifts
// all later ones and two fetches of one poll do not overlap.
TEST_F(PollFixture, FetchesAtOnceThenThirtySecondsAfterEachDeliveryKeepingOnAfterFailures)
{
    const QUrl url(QStringLiteral("http://127.0.0.1:9/data/v2/playlist/now/vltava.json"));
    playlist.startPolling(url, recorder());
    // The request is out before the clock has moved: the first poll does not wait for an interval.
    ASSERT_EQ(http.exchanges.size(), 1u);
    EXPECT_EQ(http.last().request.url, url);
    EXPECT_TRUE(http.last().request.headers.isEmpty());

    clock.advance(2); // the fetch takes two seconds
    http.last().respond(200, recordA);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].second, song("A", "B"));

    clock.advance(29.9);
    EXPECT_EQ(http.exchanges.size(), 1u) << "the sleep starts at the delivery, not at the fetch";
    clock.advance(0.1);
    ASSERT_EQ(http.exchanges.size(), 2u);
    // A failed fetch is delivered as absent at second 32, not swallowed, so the receiver learns
    // that the song is no longer known.
    http.last().fail();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[1], std::make_pair(32.0, std::optional<Song>()));

    clock.advance(30);
    ASSERT_EQ(http.exchanges.size(), 3u) << "no back-off after a failure";
    http.last().respond(404, "<html>not found</html>");
    clock.advance(30);
    ASSERT_EQ(http.exchanges.size(), 4u);
    http.last().respond(404, recordC);
    ASSERT_EQ(delivered.size(), 4u);
    EXPECT_EQ(delivered[2].second, std::nullopt);
    EXPECT_EQ(delivered[3].second, song("C", "D")) << "a record with status 404 is decoded like any other";
    // The one timer left is the sleep before the next fetch. A second would mean that two polls
    // run side by side.
    EXPECT_EQ(clock.pendingTimers(), 1u);
}

TEST_F(PollFixture, RestartLeavesOnePollForTheSecondUrl)
{
    const QUrl first(QStringLiteral("http://127.0.0.1:9/first.json"));
    const QUrl second(QStringLiteral("http://127.0.0.1:9/second.json"));
    playlist.startPolling(first, recorder());
    // Starting again replaces the running poll: its fetch is cancelled and its receiver hears
    // nothing more.
    playlist.startPolling(second, recorder());
    ASSERT_EQ(http.exchanges.size(), 2u);
    EXPECT_TRUE(http.exchanges[0]->cancelled);
    http.exchanges[0]->respond(200, recordA); // too late: already cancelled
    http.exchanges[1]->respond(200, recordC);
    // Moves no time but gives due work a turn, so that a stray delivery from the cancelled fetch
    // would show up in the count below.
    clock.advance(0);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].second, song("C", "D"));
    // Three more rounds, each with exactly one open fetch for the second address, bring the
    // deliveries from 1 to 4.
    for (int i = 0; i < 3; ++i) {
        clock.advance(30);
        ASSERT_EQ(http.openCount(), 1u);
        EXPECT_EQ(http.last().request.url, second);
        http.last().respond(200, recordC);
    }
    EXPECT_EQ(delivered.size(), 4u);
    EXPECT_EQ(clock.pendingTimers(), 1u);
}

TEST_F(PollFixture, NothingFollowsStopPolling)
{
    const QUrl url(QStringLiteral("http://127.0.0.1:9/x.json"));
    playlist.stopPolling(); // idle: nothing happens
    EXPECT_FALSE(playlist.isPolling());

    // Stopped with a fetch in flight.
    playlist.startPolling(url, recorder());
    playlist.stopPolling();
    EXPECT_TRUE(http.last().cancelled);
    http.last().respond(200, recordA);
    // Two minutes would hold four sleeps of 30 seconds, enough for a forgotten timer to show
    // itself.
    clock.advance(120);
    // Not even an absent song may arrive. A bare fetch does report its cancellation, as the
    // FetchNowPlaying test below shows, but the poll keeps that from its receiver.
    EXPECT_TRUE(delivered.empty());

    // Stopped while asleep.
    playlist.startPolling(url, recorder());
    http.last().respond(200, recordA);
    ASSERT_EQ(delivered.size(), 1u);
    playlist.stopPolling();
    EXPECT_EQ(clock.pendingTimers(), 0u);
    clock.advance(120);
    EXPECT_EQ(http.exchanges.size(), 2u);
    EXPECT_EQ(delivered.size(), 1u);

    // Stopped by the receiver itself, from inside the delivery.
    playlist.startPolling(url, [&](std::optional<Song> s) {
        delivered.push_back({clock.now(), s});
        // This runs inside the poll's own delivery, so once the callback returns there must be no
        // sleep left that leads to another fetch.
        playlist.stopPolling();
    });
    http.last().respond(200, recordA);
    clock.advance(120);
    EXPECT_EQ(delivered.size(), 2u);
    EXPECT_EQ(http.exchanges.size(), 3u);
    EXPECT_FALSE(playlist.isPolling());
}

TEST(FetchNowPlaying, CancelGivesAbsentOnALaterTurnOnce)
{
    FakeHttp http;
    FakeScheduler clock;
    int calls = 0;
    // Starts as a song, so that the absent value checked at the end must have come from the
    // callback.
    std::optional<Song> result = song("x", "y");
    auto fetch = fetchNowPlaying(QUrl(QStringLiteral("http://127.0.0.1:9/a.json")), [&](std::optional<Song> s) {
        ++calls;
        result = s;
    });
    fetch.cancel();
    // cancel itself does not call back; the caller can finish its own work before the callback
    // runs.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(http.last().cancelled);
    clock.runSoon();
    // By now the callback has run. A second cancel and a late reply must both come to nothing.
    fetch.cancel();
    http.last().respond(200, recordA);
    clock.runSoon();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result, std::nullopt);
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// Turns a fetch into a plain call for the tests against the broadcaster by running the event loop
// until the callback has come.
std::optional<Song> fetchOver(const QUrl& url)
{
    bool done = false;
    std::optional<Song> result;
    // The returned handle is dropped at once and the fetch goes on all the same: dropping it does
    // not cancel.
    fetchNowPlaying(url, [&](std::optional<Song> s) {
        done = true;
        result = std::move(s);
    });
    // No result may come from inside the call, not even for a refused connection.
    EXPECT_FALSE(done);
    // 20 seconds leaves room for the 15-second deadline, after which an absent song would arrive.
    EXPECT_TRUE(test::waitUntil([&] { return done; }, 20000));
    return result;
}

TEST(FetchNowPlayingOverLoopback, DecodesWhateverTheStatusAndRefusesPagesAndFailures)
{
    Broadcaster broadcaster;
    ASSERT_TRUE(broadcaster.isRunning()) << broadcaster.errorText().toStdString();
    const QString base = QStringLiteral("/data/v2/playlist/now/");
    ASSERT_TRUE(broadcaster.setRecord(base + "vltava.json", Broadcaster::nowPlaying("Vivoz", "Hello (Live)")));
    // The codes 404 and 500 come with valid records, which must be decoded: the body decides, not
    // the status.
    ASSERT_TRUE(broadcaster.setRecord(base + "404.json", Broadcaster::nowPlaying("A", "B (Radio Edit)"), 404));
    ASSERT_TRUE(broadcaster.setRecord(base + "500.json", Broadcaster::nowPlaying("C", "D"), 500));
    ASSERT_TRUE(broadcaster.set(base + "html.json", {{"text", "<html><body>Service unavailable</body></html>"},
                                                     {"status", 503}, {"contentType", "text/html"}}));
    ASSERT_TRUE(broadcaster.set(base + "html200.json", {{"text", "<!DOCTYPE html><html></html>"}, {"contentType", "text/html"}}));
    ASSERT_TRUE(broadcaster.set(base + "cut.json", {{"body", Broadcaster::nowPlaying("A", "B")}, {"endAfter", 20}}));
    ASSERT_TRUE(broadcaster.set(base + "raw.json", {{"raw", "{\"data\":{\"status\":\"onair\"}}"}}));

    EXPECT_EQ(fetchOver(broadcaster.url(base + "vltava.json")), (Song{"Vivoz", "Hello", QStringLiteral("Live")}));
    EXPECT_EQ(fetchOver(broadcaster.url(base + "404.json")), (Song{"A", "B", std::nullopt}));
    EXPECT_EQ(fetchOver(broadcaster.url(base + "500.json")), (Song{"C", "D", std::nullopt}));
    EXPECT_EQ(fetchOver(broadcaster.url(base + "html.json")), std::nullopt);
    EXPECT_EQ(fetchOver(broadcaster.url(base + "html200.json")), std::nullopt);
    EXPECT_EQ(fetchOver(broadcaster.url(base + "cut.json")), std::nullopt);
    EXPECT_EQ(fetchOver(broadcaster.url(base + "raw.json")), std::nullopt);
    // No entry was set for this path, and on the next line the connection itself is refused; both
    // come back as absent.
    EXPECT_EQ(fetchOver(broadcaster.url(base + "nobody.json")), std::nullopt);
    EXPECT_EQ(fetchOver(Broadcaster::refusedUrl(base + "x.json")), std::nullopt);
    const QJsonObject record = broadcaster.lastConnection(base + "vltava.json");
    // Records are fetched without asking for stream titles; that header belongs to the lookups on
    // audio streams.
    EXPECT_FALSE(record["requestHeaders"].toObject().contains("icy-metadata"));
}

TEST(FetchNowPlayingOverLoopback, RecordTricklingAtAByteASecondEndsAtTheDeadline)
{
    Broadcaster broadcaster;
    ASSERT_TRUE(broadcaster.isRunning()) << broadcaster.errorText().toStdString();
    ASSERT_TRUE(broadcaster.set("/slow.json", {{"body", Broadcaster::nowPlaying("A", "B")}, {"bytesPerSecond", 1}}));
    // Only the deadline runs on fake time; the bytes travel over a real connection. The clock
    // exists before the fetch so that the deadline is set on it.
    FakeScheduler clock; // the deadline's clock, counted from the request
    bool done = false;
    std::optional<Song> result = song("x", "y");
    fetchNowPlaying(broadcaster.url("/slow.json"), [&](std::optional<Song> s) {
        done = true;
        result = std::move(s);
    });
    // Waits until the reply has begun, so the deadline is shown to end a transfer in progress and
    // not a connection still being made.
    ASSERT_TRUE(test::waitUntil([&] { return broadcaster.bytesSent("/slow.json") > 0; }));
    clock.advance(14.9);
    ASSERT_TRUE(test::nextTurn()); // what a passed deadline ends ends on this turn
    EXPECT_FALSE(done);
    // 14.9 and 0.2 make 15.1 seconds, just past the 15-second deadline.
    clock.advance(0.2);
    ASSERT_TRUE(test::waitUntil([&] { return done; }, 5000));
    EXPECT_EQ(result, std::nullopt);
    // The absent result alone could hide a transfer that goes on; the broadcaster must also see
    // the connection close.
    EXPECT_TRUE(broadcaster.waitUntilClosed("/slow.json", 5000));
}

TEST(FetchNowPlayingOverLoopback, EndlessBodyIsRefusedInsteadOfCollected)
{
    Broadcaster broadcaster;
    ASSERT_TRUE(broadcaster.isRunning()) << broadcaster.errorText().toStdString();
    // An audio stream where a record should be: it never ends and never stalls.
    ASSERT_TRUE(broadcaster.set("/stream.json", {{"metaint", 0}, {"paced", false}}));
    EXPECT_EQ(fetchOver(broadcaster.url("/stream.json")), std::nullopt);
    EXPECT_TRUE(broadcaster.waitUntilClosed("/stream.json", 5000));
}

} // namespace
} // namespace velmora
