// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NowCommand.h"
#include "support/Broadcaster.h"
#include "support/EventLoop.h"
#include "trackinfo/Song.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QJsonArray>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include <algorithm>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::Broadcaster;

// Text is matched whole after folding, against the id and also against the full name: "Slovakia
// International" finds slovakia-int, which folding alone could not produce.
TEST(NowCommand, StationNamesMatchIgnoringCaseAndDiacritics)
{
    EXPECT_EQ(foldedForMatching(QStringLiteral("Rádiožurnál")), QStringLiteral("radiozurnal"));
    // The same á typed as a plain a followed by U+0301 must fold to one a. The underscore
    // survives, so "Radio FM" with a space, further down, is a different text from Rádio_FM.
    EXPECT_EQ(foldedForMatching(QString::fromUtf8("Ra\u0301dio_FM")), QStringLiteral("radio_fm"));
    const std::pair<const char*, const char*> cases[] = {
        {"vltava", "vltava"}, {"_fm", "_fm"},           {"Rádio_FM", "_fm"},    {"RADIO_FM", "_fm"},
        {"devin", "devin"},   {"Devín", "devin"},       {"DEVÍN", "devin"},     {"radiozurnal", "radiozurnal"},
        {"RÁDIOŽURNÁL", "radiozurnal"}, {"d-dur", "d-dur"}, {"Slovakia International", "slovakia-int"},
    };
    for (const auto& [text, id] : cases) {
        const auto station = stationForCommandLine(QString::fromUtf8(text));
        ASSERT_TRUE(station) << text;
        EXPECT_EQ(station->id, QString::fromLatin1(id)) << text;
    }
    // A lone U+0301 folds to nothing and must not match, just like empty text. "fm" and
    // "radiozurnal.mp3" show that neither a part of an id nor an id with a tail is enough.
    for (const char* text : {"", "\u0301", "Radio FM", "BBC", "radiozurnal.mp3", "fm"})
        EXPECT_FALSE(stationForCommandLine(QString::fromUtf8(text))) << text;
}

// What one run left behind. The tests expect status 0 when a song was printed, 1 when there is
// none and 2 for unusable arguments; -1 remains when the program crashed or did not finish, so it
// equals none of them.
struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

// Runs the real program as a new user would, with its settings pointed at the
// broadcaster through a preferences file of its own.
class NowCommandRun : public ::testing::Test {
protected:
    // A fatal failure here, including one inside writePreferences, makes GoogleTest skip the test
    // body, so no test goes on with half a setup.
    void SetUp() override
    {
        ASSERT_TRUE(broadcaster.isRunning()) << broadcaster.errorText().toStdString();
        ASSERT_TRUE(config.isValid());
        writePreferences({});
    }

    // Replaces the whole file, so keys from an earlier call are gone unless given again. The file
    // is closed when the function returns, and a program started afterwards reads the complete
    // text. The ASSERT macros require the void return type.
    void writePreferences(const QJsonObject& extra)
    {
        QJsonObject prefs{{"slovakStreamBase", broadcaster.baseUrl().toString()},
                          {"nowPlayingServiceBase", broadcaster.baseUrl().toString()},
                          {"czechStreamBase", broadcaster.baseUrl().toString()}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            prefs.insert(it.key(), it.value());
        ASSERT_TRUE(QDir().mkpath(config.filePath("velmora")));
        QFile file(config.filePath("velmora/preferences.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(prefs).toJson());
    }

    // Starts the program and blocks until it exits. This thread's event loop does not run
    // meanwhile, so the broadcaster has to answer without it.
    Outcome now(const QStringList& args)
    {
        QProcess process;
        // An environment set on the process replaces the inherited one entirely, so the copy
        // passes on everything else and only the configuration folder differs.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VELMORA_BINARY_DIR "/velmora"), QStringList{"now"} + args);
        Outcome run;
        // 30 seconds is twice the 15-second lookup deadline, so a lookup that merely times out
        // does not get here. ADD_FAILURE is used because the ASSERT macros cannot return from a
        // function with a result.
        if (!process.waitForFinished(30000)) {
            ADD_FAILURE() << "velmora now did not finish";
            process.kill();
            process.waitForFinished();
            return run;
        }
        // exitCode means nothing after a crash, so a crash is reported as -1 rather than as a code
        // that might pass for a real one.
        run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // GoogleTest builds a new fixture for each test, so connections and preferences of one test do
    // not reach the next. The check for zero connections in the last test needs this.
    Broadcaster broadcaster;
    QTemporaryDir config;
};

TEST_F(NowCommandRun, SlovakStationFromItsTitleStream)
{
    ASSERT_TRUE(broadcaster.set("/Devin_32.mp3", Broadcaster::stream("tone-440-32.mp3", {"Antonín Dvořák - Largo (Live)"})));
    const Outcome byName = now({"Devín"});
    EXPECT_EQ(byName.status, 0) << byName.err.toStdString();
    EXPECT_EQ(byName.out, QStringLiteral("Antonín Dvořák - Largo (Live)\n"));
    EXPECT_TRUE(byName.err.isEmpty()) << byName.err.toStdString();
    // A server puts titles into the stream only for a client that asked for them, so the request
    // must have done so.
    EXPECT_TRUE(broadcaster.lastConnection("/Devin_32.mp3")["metadataRequested"].toBool());

    // Rádio_FM's banner is not a song.
    ASSERT_TRUE(broadcaster.set("/FM_32.mp3", Broadcaster::stream({}, {stationBannerPrefix})));
    const Outcome banner = now({"_fm"});
    EXPECT_EQ(banner.status, 1);
    EXPECT_TRUE(banner.out.isEmpty());
}

TEST_F(NowCommandRun, CzechStationFromTheNowPlayingServiceAndTheRememberedDefault)
{
    const QString base = QStringLiteral("/data/v2/playlist/now/");
    ASSERT_TRUE(broadcaster.setRecord(base + "radiozurnal.json", Broadcaster::nowPlaying("Vivoz", "Hello (Radio Edit)")));
    ASSERT_TRUE(broadcaster.setRecord(base + "radiowave.json", Broadcaster::nowPlaying("", "News")));
    // Both names are there, but the status "off" must outweigh them.
    ASSERT_TRUE(broadcaster.setRecord(base + "jazz.json", Broadcaster::nowPlaying("A", "B", "off")));

    const Outcome byName = now({"radiožurnál"});
    EXPECT_EQ(byName.status, 0) << byName.err.toStdString();
    EXPECT_EQ(byName.out, QStringLiteral("Vivoz - Hello\n"));

    // The stored station is "wave" while its record is radiowave.json, so the run without
    // arguments has to go from one name to the other.
    writePreferences({{"lastStation", "wave"}});
    const Outcome remembered = now({});
    EXPECT_EQ(remembered.status, 0) << remembered.err.toStdString();
    EXPECT_EQ(remembered.out, QStringLiteral("News\n"));

    const Outcome noSong = now({"jazz"});
    EXPECT_EQ(noSong.status, 1);
    EXPECT_TRUE(noSong.out.isEmpty());
    // Having no song is told by the status alone; an unknown station, in contrast, gets a message
    // and status 2.
    EXPECT_TRUE(noSong.err.isEmpty());
}

TEST_F(NowCommandRun, HostileTextsArePrintedAsOneCleanLineAndNoTextIsNoSong)
{
    const QString base = QStringLiteral("/data/v2/playlist/now/");
    // ESC, BEL and the override U+202E vanish while the printable rest of each sequence stays,
    // which gives "]0;owned[2J". The tab becomes a space, and the line break before the dash
    // leaves just one space.
    ASSERT_TRUE(broadcaster.set("/Devin_32.mp3", Broadcaster::stream({}, {"\x1b]0;owned\x07\x1b[2JArtist\r\n - \u202eTitle\tTwo"})));
    // The artist ends in U+0085, which turns into a space and is kept, hence two spaces before the
    // dash. U+202C closes nothing and is dropped; U+2067 and U+2069 form a pair and stay.
    ASSERT_TRUE(broadcaster.setRecord(base + "vltava.json", Broadcaster::nowPlaying("Line\nBreak\u0085", "\u2067\u05e9\u05d9\u05e8\u2069 (Live\u202c)")));
    // Dropping the version note leaves no text at all, and in the next record cleaning empties the
    // artist.
    ASSERT_TRUE(broadcaster.setRecord(base + "jazz.json", Broadcaster::nowPlaying("", "(Radio Edit)")));
    ASSERT_TRUE(broadcaster.setRecord(base + "plus.json", Broadcaster::nowPlaying("\u202e", "")));

    const Outcome slovak = now({"devin"});
    EXPECT_EQ(slovak.status, 0) << slovak.err.toStdString();
    EXPECT_EQ(slovak.out, QStringLiteral("]0;owned[2JArtist - Title Two\n"));
    // Isolates that close stay: the right-to-left title keeps its direction.
    const Outcome czech = now({"vltava"});
    EXPECT_EQ(czech.status, 0) << czech.err.toStdString();
    EXPECT_EQ(czech.out, QStringLiteral("Line Break  - \u2067\u05e9\u05d9\u05e8\u2069 (Live)\n"));
    for (const char* station : {"jazz", "plus"}) {
        const Outcome empty = now({station});
        EXPECT_EQ(empty.status, 1) << station;
        EXPECT_TRUE(empty.out.isEmpty()) << station << ": " << empty.out.toStdString();
    }
}

TEST_F(NowCommandRun, LookupsThatNeverFinishEndAtTheirDeadline)
{
    // Each keeps sending, so only a deadline for the whole lookup ends it: a
    // block due after 100 MB, a stream and a record at a byte a second.
    const QString record = QStringLiteral("/data/v2/playlist/now/jazz.json");
    ASSERT_TRUE(broadcaster.set("/Devin_32.mp3", {{"metaint", 100000000}, {"bitrate", 8}, {"titles", QJsonArray{"A - B"}}}));
    // At one byte a second the 16 audio bytes before the first title block already take 16
    // seconds, longer than the deadline.
    ASSERT_TRUE(broadcaster.set("/FM_32.mp3", {{"metaint", 16}, {"bytesPerSecond", 1}, {"titles", QJsonArray{"A - B"}}}));
    ASSERT_TRUE(broadcaster.set(record, {{"body", Broadcaster::nowPlaying("A", "B")}, {"bytesPerSecond", 1}}));
    const QStringList stations{"devin", "_fm", "jazz"};
    std::vector<std::unique_ptr<QProcess>> runs;
    // A value of -1 means still running. The vector has its full size before any process starts,
    // so the handlers can write by index.
    std::vector<qint64> endedAfterMs(stations.size(), -1);
    QElapsedTimer sinceStart;
    sinceStart.start();
    for (const QString& station : stations) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        process->setProcessEnvironment(env);
        const std::size_t index = runs.size();
        // The signal arrives while the event loop turns, which waitUntil below takes care of. It
        // is connected before start so that a quick end is not missed.
        QObject::connect(process.get(), &QProcess::finished,
                         [&endedAfterMs, &sinceStart, index] { endedAfterMs[index] = sinceStart.elapsed(); });
        process->start(QStringLiteral(VELMORA_BINARY_DIR "/velmora"), {"now", station});
        runs.push_back(std::move(process));
    }
    test::waitUntil([&] { return std::count(endedAfterMs.begin(), endedAfterMs.end(), -1) == 0; }, 30000);
    // 15 seconds from the request, which each run makes after it started: not
    // sooner, and not much later (the program's start and exit on a loaded
    // machine).
    for (std::size_t i = 0; i < runs.size(); ++i) {
        QProcess& run = *runs[i];
        ASSERT_NE(endedAfterMs[i], -1) << stations[int(i)].toStdString() << " never finished";
        EXPECT_GE(endedAfterMs[i], 14950) << stations[int(i)].toStdString();
        EXPECT_LE(endedAfterMs[i], 17000) << stations[int(i)].toStdString();
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 1) << stations[int(i)].toStdString();
        EXPECT_TRUE(run.readAllStandardOutput().isEmpty());
    }
    for (const QString& path : {QStringLiteral("/Devin_32.mp3"), QStringLiteral("/FM_32.mp3"), record}) {
        EXPECT_TRUE(broadcaster.waitUntilClosed(path, 5000)) << path.toStdString();
        // "peer" means that the program closed the connection, not the broadcaster: the lookup was
        // given up, not served to its end.
        EXPECT_EQ(broadcaster.lastConnection(path)["end"].toString(), "peer") << path.toStdString();
    }
}

TEST_F(NowCommandRun, RepliesThatNeverEndTheirHeadEndTheLookup)
{
    // Header lines without end, one endless header value, an endless
    // chunk-size line: as fast as they are read, then at a trickle that only
    // the deadline ends.
    struct Case {
        const char* station;
        QString path;
        QJsonObject entry;
    };
    const QString base = QStringLiteral("/data/v2/playlist/now/");
    // Four entries flood at full speed and two at 200 bytes a second. Both sources are covered:
    // the service's records and the title streams of devin and _fm.
    const Case cases[] = {
        {"jazz", base + "jazz.json", {{"flood", "headers"}}},
        {"vltava", base + "vltava.json", {{"flood", "headerValue"}}},
        {"plus", base + "plus.json", {{"flood", "chunkSize"}}},
        {"devin", "/Devin_32.mp3", {{"flood", "headers"}}},
        {"d-dur", base + "d-dur.json", {{"flood", "headers"}, {"bytesPerSecond", 200}}},
        {"_fm", "/FM_32.mp3", {{"flood", "chunkSize"}, {"bytesPerSecond", 200}}},
    };
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const Case& c : cases) {
        ASSERT_TRUE(broadcaster.set(c.path, c.entry)) << c.station;
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(VELMORA_BINARY_DIR "/velmora"), {"now", QString::fromLatin1(c.station)});
        runs.push_back(std::move(process));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        QProcess& run = *runs[i];
        // The 15-second deadline and a second for the end.
        ASSERT_TRUE(run.waitForFinished(16000)) << cases[i].station << " still running";
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << cases[i].station;
        EXPECT_EQ(run.exitCode(), 1) << cases[i].station;
        EXPECT_TRUE(run.readAllStandardOutput().isEmpty()) << cases[i].station;
        EXPECT_TRUE(broadcaster.waitUntilClosed(cases[i].path, 2000)) << cases[i].station;
    }
}

TEST_F(NowCommandRun, UnknownStationIsOneLineOnStandardError)
{
    const Outcome unknown = now({"BBC Radio 1"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_EQ(unknown.err.count(u'\n'), 1);
    EXPECT_TRUE(unknown.err.contains("BBC Radio 1")) << unknown.err.toStdString();
    EXPECT_EQ(broadcaster.connections().size(), 0) << "nothing was fetched";
    EXPECT_EQ(now({"vltava", "jazz"}).status, 2);
}

} // namespace
} // namespace velmora
