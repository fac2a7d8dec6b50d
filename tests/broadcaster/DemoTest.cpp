// SPDX-License-Identifier: GPL-3.0-or-later
// scripts/demo serves every address of the real catalog, so that the offline
// try-out plays and shows songs for each of the fourteen stations.
#include "RawClient.h"
#include "support/EventLoop.h"
#include "support/FakePreferences.h"

#include "stations/Station.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using velmora::test::rawGet;
using velmora::test::RawReply;
using velmora::test::splitIcy;

// The script runs with --no-app, so the test itself plays the client: it reads the broadcaster's
// address from the script's output, points the preferences at it, then requests what the station
// list offers through rawGet.
TEST(Demo, ServesEveryStationOfTheCatalog)
{
    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Added to a copy of the system environment because setProcessEnvironment replaces the whole
    // set, and the script still needs PATH and the rest.
    env.insert("VELMORA_BUILD_DIR", VELMORA_BINARY_DIR);
    demo.setProcessEnvironment(env);
    demo.start("sh", {VELMORA_SOURCE_DIR "/scripts/demo", "--no-app"});
    ASSERT_TRUE(demo.waitForStarted(10000));

    QString base;
    QDeadlineTimer deadline(60000);
    const QRegularExpression baseLine(R"(broadcaster on (http://127\.0\.0\.1:(\d+)))");
    // Ends early when the script exits, so a failed start reaches the assertion below with its
    // error output instead of using up the full minute.
    while (base.isEmpty() && !deadline.hasExpired() && demo.state() == QProcess::Running) {
        demo.waitForReadyRead(1000);
        // Only whole lines are taken. A partly arrived line stays buffered, so the port number
        // can't be matched with its last digits missing.
        while (demo.canReadLine()) {
            const auto match = baseLine.match(QString::fromUtf8(demo.readLine()));
            if (match.hasMatch())
                base = match.captured(1);
        }
    }
    ASSERT_FALSE(base.isEmpty()) << demo.readAllStandardError().toStdString();
    const quint16 port = quint16(QUrl(base).port());

    velmora::test::FakePreferences preferences;
    // The three bases share one server, which leaves the path alone to tell stations apart. That
    // is why the file lookup below is keyed by path.
    for (const char* key : {"slovakStreamBase", "czechStreamBase", "nowPlayingServiceBase"})
        preferences.values.insert(key, base);

    // Sets collapse duplicates, so two stations of one group playing the same file leave that
    // group's count short of seven.
    QSet<QString> slovakFiles, czechFiles;
    const QJsonObject config =
        QJsonDocument::fromJson(rawGet(port, "/_control/config", false, 1 << 20).body()).object().value("paths").toObject();
    for (const velmora::Station& station : velmora::allStations()) {
        SCOPED_TRACE(station.id.toStdString());
        for (const QUrl& url : {station.normalStreamUrl, station.highStreamUrl}) {
            // rawGet takes only a port and a path and connects to localhost, so an address still
            // naming another server would go unnoticed without this check.
            ASSERT_EQ(url.port(), port);
            const RawReply reply = rawGet(port, url.path().toUtf8(), true, 100);
            EXPECT_EQ(reply.statusLine(), "HTTP/1.0 200 OK") << url.toString().toStdString();
            EXPECT_EQ(reply.header("Content-Type"), url.path().endsWith(".aac") ? "audio/aac" : "audio/mpeg");
        }
        (station.titleStreamUrl ? slovakFiles : czechFiles)
            .insert(config.value(station.normalStreamUrl.path()).toObject().value("file").toString());
        if (station.titleStreamUrl) {
            // The 5000 bytes must cover one audio interval plus its block. With an interval of
            // 4096 and a length byte of 3, the block ends at 4096 + 1 + 48 = 4145 and is kept; one
            // cut off by the limit would not be listed.
            const RawReply reply = rawGet(port, station.titleStreamUrl->path().toUtf8(), true, 5000);
            // Without the header the interval is 0 and the first audio byte is read as a length:
            // 0xFF would give a block of 255 * 16 = 4080 audio bytes, which fails the StreamTitle
            // check.
            const auto icy = splitIcy(reply.body(), reply.header("icy-metaint").value_or("0").toLongLong());
            ASSERT_FALSE(icy.blocks.isEmpty());
            EXPECT_TRUE(icy.blocks[0].bytes.startsWith("StreamTitle='")) << icy.blocks[0].bytes.toStdString();
            EXPECT_TRUE(icy.blocks[0].bytes.contains(" - "));
        }
        if (station.nowPlayingUrl) {
            const RawReply reply = rawGet(port, station.nowPlayingUrl->path().toUtf8(), false, 1 << 20);
            const QJsonObject data = QJsonDocument::fromJson(reply.body()).object().value("data").toObject();
            EXPECT_EQ(data.value("status").toString(), "onair");
            EXPECT_TRUE(data.value("track").isString());
        }
    }
    EXPECT_EQ(slovakFiles.size(), 7) << "each station sounds different";
    EXPECT_EQ(czechFiles.size(), 7);

    // Ending the demo ends its broadcaster.
    demo.terminate();
    ASSERT_TRUE(demo.waitForFinished(10000));
    // The broadcaster may outlast the script briefly, so the port is polled until a connection
    // fails. The 200 ms window keeps each probe short while something still answers.
    EXPECT_TRUE(velmora::test::waitUntil([&] { return !rawGet(port, "/", false, 1, 200).connected; }, 10000));
}

// The whole try-out, with Velmora itself pointed at the demo's broadcaster: a
// Slovak station's song comes from its stream, a Czech one's from its record.
TEST(Demo, VelmoraFindsTheSongsOnAir)
{
    struct Case {
        const char* station;
        QStringList songs; // any of the station's scripted songs
    };
    const Case cases[] = {
        {"devin", {"Komorný orchester - Sonáta č. 3 (Live)", "Ján Hrnčiar - Jesenná pieseň",
                   "Bratislavské kvarteto - Adagio", "Žofia Malá - Nocturno"}},
        {"vltava", {"Symfonický orchestr - Má vlast: Vltava", "Pražské trio - Klavírní trio č. 4",
                    "Komorní sbor - Ave Maria"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station);
        QProcess demo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELMORA_BUILD_DIR", VELMORA_BINARY_DIR);
        demo.setProcessEnvironment(env);
        // What follows "--" is the command for Velmora. This run ends by itself, so the output is
        // read only after it finishes.
        demo.start("sh", {VELMORA_SOURCE_DIR "/scripts/demo", "--", "now", c.station});
        ASSERT_TRUE(demo.waitForFinished(60000));
        const QString errors = QString::fromUtf8(demo.readAllStandardError());
        EXPECT_EQ(demo.exitCode(), 0) << errors.toStdString();
        // The demo's own lines go to standard error: a script reads the song alone.
        EXPECT_TRUE(errors.contains("demo: broadcaster on http://127.0.0.1:")) << errors.toStdString();
        // The newline ending the song line would otherwise add an empty second entry and break the
        // count of one.
        const QStringList lines = QString::fromUtf8(demo.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // Must stop the test on failure, since first() below needs a non-empty list.
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(c.songs.contains(lines.first())) << lines.first().toStdString();
    }
}
