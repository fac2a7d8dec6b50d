// SPDX-License-Identifier: GPL-3.0-or-later
// The GStreamer engine's pipelines against the test broadcaster: the elements
// made for each format, the plugins a fresh process loads for them, which
// titles count, the starts that would stay silent, and bursts of requests.
#include "ServedStreamTest.h"

#include "platform/linux/audio/GstMediaPlayer.h"
#include "support/Broadcaster.h"
#include "support/EventLoop.h"
#include "support/FakePreferences.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>

#include <gtest/gtest.h>

#include <ostream>

namespace velmora {
namespace {

using platform::StreamId;
using platform::linux_::GstMediaPlayer;
using test::Broadcaster;
using test::nextTurn;
using test::spin;
using test::waitUntil;

// One engine with its reports counted.
struct Engine {
    Engine()
    {
        player.onRendering = [this](StreamId id) { rendered.append(id); };
        player.onFailure = [this](StreamId id) { failed.append(id); };
        player.onTitle = [this](StreamId, const QString& text) { titles.append(text); };
    }
    GstMediaPlayer player;
    QList<StreamId> rendered;
    QList<StreamId> failed;
    QStringList titles;
};

class PipelineTest : public test::ServedStreamTest {};

QJsonObject liveStream(const QString& file, const QStringList& titles, int startAt, int metaint = 8000)
{
    QJsonObject entry = Broadcaster::stream(file, titles, metaint, true);
    entry.insert("startAt", startAt);
    entry.insert("burst", 32000); // what a live server sends ahead on connect
    return entry;
}

struct FormatCase {
    const char* name;
    const char* file;
    int startAt; // a live server's burst begins wherever it is
    bool titles;
    QStringList elements;
};

void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << c.name;
}

class PipelineFormatTest : public PipelineTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(PipelineFormatTest, TheFormatGetsItsOwnDecoderWithoutTypeFinding)
{
    const FormatCase& c = GetParam();
    serve({{"/s", liveStream(c.file, {"Umelec - Pieseň"}, c.startAt)}});
    Engine engine;
    const StreamId id = engine.player.play(url("/s"), c.titles, QStringLiteral("Rádio"));
    ASSERT_TRUE(waitUntil([&] { return !engine.rendered.isEmpty() || !engine.failed.isEmpty(); }));
    EXPECT_EQ(engine.rendered, QList<StreamId>{id});
    EXPECT_TRUE(engine.failed.isEmpty());
    EXPECT_EQ(engine.player.pipelineElements(), c.elements);
    if (c.titles) {
        ASSERT_TRUE(waitUntil([&] { return !engine.titles.isEmpty(); }));
        EXPECT_EQ(engine.titles, QStringList{"Umelec - Pieseň"});
    }
}

const QStringList mp3WithTitles{"souphttpsrc", "icydemux", "mpegaudioparse", "mpg123audiodec", "audiobuffersplit", "bin", "fakesink"};
const QStringList aacWithTitles{"souphttpsrc", "icydemux", "aacparse", "faad", "audiobuffersplit", "bin", "fakesink"};

INSTANTIATE_TEST_SUITE_P(
    Formats, PipelineFormatTest,
    ::testing::Values(FormatCase{"Mp3WithTitles", "tone-440-128.mp3", 0, true, mp3WithTitles},
                      FormatCase{"Mp3StartingMidFrame", "tone-440-128.mp3", 1001, true, mp3WithTitles},
                      FormatCase{"Mp3WithoutTitles", "tone-440-128.mp3", 1001, false,
                                 {"souphttpsrc", "mpegaudioparse", "mpg123audiodec", "audiobuffersplit", "bin", "fakesink"}},
                      FormatCase{"AacWithTitles", "tone-440.aac", 0, true, aacWithTitles},
                      FormatCase{"AacStartingMidFrame", "tone-440.aac", 777, true, aacWithTitles},
                      FormatCase{"AacWithoutTitles", "tone-440.aac", 777, false,
                                 {"souphttpsrc", "aacparse", "faad", "audiobuffersplit", "bin", "fakesink"}}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// The plugins' libraries mapped into this process.
QSet<QString> loadedPlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QSet<QString> plugins;
    if (!maps.open(QIODevice::ReadOnly))
        return plugins;
    static const QRegularExpression plugin(QStringLiteral("/gstreamer-1\\.0/libgst(\\w+)\\.so"));
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QRegularExpressionMatch match = plugin.match(QString::fromUtf8(line));
        if (match.hasMatch())
            plugins.insert(match.captured(1));
    }
    return plugins;
}

// Runs in a process of its own (started by the test below), so that nothing
// another test played has loaded anything yet.
TEST_F(PipelineTest, FreshProcessPlayingCatalogFormatsLoadsOnlyTheirPlugins)
{
    if (!qEnvironmentVariableIsSet("VELMORA_FRESH_PROCESS"))
        GTEST_SKIP() << "runs inside FreshProcessLoadsNeitherLibavNorTypeFinders";
    serve({{"/mp3", liveStream("tone-440-128.mp3", {"A - B"}, 1001)},
           {"/aac", liveStream("tone-440.aac", {"C - D"}, 777)}});
    Engine engine;
    for (const char* path : {"/mp3", "/aac"}) {
        engine.rendered.clear();
        engine.titles.clear();
        engine.player.play(url(QLatin1String(path)), true, QStringLiteral("Rádio"));
        ASSERT_TRUE(waitUntil([&] { return !engine.rendered.isEmpty() && !engine.titles.isEmpty(); })) << path;
    }
    engine.player.stop();
    EXPECT_TRUE(engine.failed.isEmpty());
    const QSet<QString> expected{"coreelements", "soup", "icydemux", "audioparsers", "mpg123", "faad", "audiobuffersplit"};
    EXPECT_EQ(loadedPlugins(), expected) << QStringList(loadedPlugins().values()).join(' ').toStdString();
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("libavcodec"));
    EXPECT_FALSE(mapped.contains("libavformat"));
    // The sink setting names a sink, so the sound server's client is never needed.
    EXPECT_FALSE(mapped.contains("libpulse")) << "the sound server output module was loaded";
}

TEST_F(PipelineTest, FreshProcessLoadsNeitherLibavNorTypeFinders)
{
    if (qEnvironmentVariableIsSet("VELMORA_FRESH_PROCESS"))
        GTEST_SKIP();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMORA_FRESH_PROCESS"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=PipelineTest.FreshProcessPlayingCatalogFormatsLoadsOnlyTheirPlugins")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST_F(PipelineTest, OnlyIcyTitlesCountNotAnId3TagAtTheStart)
{
    QJsonObject withTitles = liveStream("tone-440-128.mp3", {"Icy - Title"}, 0);
    withTitles.insert("id3Title", "Id3 - Title");
    QJsonObject withoutTitles = liveStream("tone-440-128.mp3", {}, 0);
    withoutTitles.insert("id3Title", "Id3 - Title");
    serve({{"/titled", withTitles}, {"/untitled", withoutTitles}});

    Engine titled;
    titled.player.play(url("/titled"), true, {});
    Engine untitled;
    untitled.player.play(url("/untitled"), true, {});
    ASSERT_TRUE(waitUntil([&] { return !titled.rendered.isEmpty() && !untitled.rendered.isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return !titled.titles.isEmpty(); }));
    // A later ICY title on both streams: the tag at the start would have been
    // reported before it.
    ASSERT_TRUE(broadcaster->setTitles("/titled", {"Icy - Later"}));
    ASSERT_TRUE(broadcaster->setTitles("/untitled", {"Icy - Later"}));
    ASSERT_TRUE(waitUntil([&] { return titled.titles.contains("Icy - Later") && untitled.titles.contains("Icy - Later"); }));
    EXPECT_EQ(titled.titles, (QStringList{"Icy - Title", "Icy - Later"}));
    EXPECT_EQ(untitled.titles, QStringList{"Icy - Later"}) << untitled.titles.join('|').toStdString();
    EXPECT_TRUE(titled.failed.isEmpty());
    EXPECT_TRUE(untitled.failed.isEmpty());
}

// The decoder's sample format is chosen through the element that batches its
// buffers: a sink that takes only a format other than the decoder's first
// gets it without converters.
TEST_F(PipelineTest, ASinkOfOneSampleFormatGetsItWithoutConverters)
{
    preferences.setString("audioSink", "capsfilter caps=audio/x-raw,format=F32LE ! fakesink sync=true");
    serve({{"/s", liveStream("tone-440-128.mp3", {"A - B"}, 1001)}});
    Engine engine;
    engine.player.play(url("/s"), false, {});
    ASSERT_TRUE(waitUntil([&] { return !engine.rendered.isEmpty() || !engine.failed.isEmpty(); }));
    EXPECT_TRUE(engine.failed.isEmpty());
    const QStringList elements = engine.player.pipelineElements();
    EXPECT_EQ(elements, (QStringList{"souphttpsrc", "mpegaudioparse", "mpg123audiodec", "audiobuffersplit", "bin",
                                     "capsfilter", "fakesink"}))
        << elements.join(' ').toStdString();
}

TEST_F(PipelineTest, AnotherContentTypeFallsBackToDecodebinForAudio)
{
    QJsonObject stream = liveStream("tone-440-128.mp3", {"A - B"}, 1001);
    stream.insert("contentType", "application/octet-stream");
    serve({{"/s", stream}});
    Engine engine;
    engine.player.play(url("/s"), true, {});
    ASSERT_TRUE(waitUntil([&] { return !engine.rendered.isEmpty() || !engine.failed.isEmpty(); }));
    EXPECT_TRUE(engine.failed.isEmpty());
    const QStringList elements = engine.player.pipelineElements();
    EXPECT_EQ(elements.mid(0, 3), (QStringList{"souphttpsrc", "icydemux", "decodebin"})) << elements.join(' ').toStdString();
    EXPECT_EQ(elements.last(), "fakesink");
    ASSERT_TRUE(waitUntil([&] { return !engine.titles.isEmpty(); }));
    EXPECT_EQ(engine.titles, QStringList{"A - B"});
}

TEST_F(PipelineTest, AStartThatStaysSilentFailsWithinTheBound)
{
    // Letters a–z behind a valid head (as MP3, and as AAC with ICY blocks),
    // and a head with nothing after it: each gets no audio to the sink.
    QJsonObject lettersAsMp3{{"audioBytes", 65536}, {"metaint", 0}, {"contentType", "audio/mpeg"}};
    QJsonObject lettersAsAac{{"audioBytes", 65536}, {"metaint", 8000}, {"contentType", "audio/aac"},
                             {"titles", QJsonArray{"A - B"}}};
    QJsonObject headOnly = Broadcaster::stream("tone-440-128.mp3", {}, 0, true);
    headOnly.insert("stallAfter", 0);
    serve({{"/letters.mp3", lettersAsMp3}, {"/letters.aac", lettersAsAac}, {"/head.mp3", headOnly}});

    std::array<Engine, 3> engines;
    const char* paths[] = {"/letters.mp3", "/letters.aac", "/head.mp3"};
    QList<StreamId> ids;
    for (size_t i = 0; i < engines.size(); ++i)
        ids.append(engines[i].player.play(url(QLatin1String(paths[i])), true, {}));
    const auto allFailed = [&] {
        return std::all_of(engines.begin(), engines.end(), [](const Engine& e) { return !e.failed.isEmpty(); });
    };
    ASSERT_TRUE(waitUntil(allFailed, GstMediaPlayer::silenceBoundMs + 10000));
    for (size_t i = 0; i < engines.size(); ++i) {
        EXPECT_EQ(engines[i].failed, QList<StreamId>{ids[int(i)]}) << paths[i];
        EXPECT_TRUE(engines[i].rendered.isEmpty()) << paths[i];
        EXPECT_GT(broadcaster->connectionCount(QLatin1String(paths[i])), 0) << paths[i];
    }
}

TEST_F(PipelineTest, ABurstOfRequestsLeavesOnlyTheLastOneStanding)
{
    serve({{"/a.mp3", liveStream("tone-440-128.mp3", {"A - 1"}, 0)},
           {"/b.aac", liveStream("tone-440.aac", {"B - 1"}, 0)}});
    Engine engine;
    QRandomGenerator random(7);
    int mostPipelines = 0;
    StreamId last = 0;
    // Play, switch and stop, with no pause, a few milliseconds, or long enough
    // for a head to arrive between them: the random pauses are real time on
    // purpose, they are what makes the requests race the streams.
    for (int i = 0; i < 399; ++i) {
        switch (i % 3) {
        case 0:
            last = engine.player.play(url("/a.mp3"), true, {});
            break;
        case 1:
            last = engine.player.play(url("/b.aac"), true, {});
            break;
        default:
            engine.player.stop();
            last = 0;
        }
        const int pause = int(random.bounded(4)) == 0 ? int(random.bounded(30)) : 0;
        if (pause > 0)
            spin(pause);
        else
            QCoreApplication::processEvents();
        mostPipelines = std::max(mostPipelines, engine.player.pipelineCount());
    }
    EXPECT_LE(mostPipelines, GstMediaPlayer::maxRetiring + 1);
    // The last request was a stop: nothing is left, not even a connection.
    EXPECT_EQ(last, StreamId(0));
    ASSERT_TRUE(waitUntil([&] { return engine.player.pipelineCount() == 0; }));
    EXPECT_TRUE(waitUntil([&] {
        return broadcaster->openConnectionCount("/a.mp3") == 0 && broadcaster->openConnectionCount("/b.aac") == 0;
    }));
    // The player still plays, and only what was asked last.
    engine.rendered.clear();
    engine.failed.clear();
    engine.player.play(url("/a.mp3"), true, {});
    const StreamId wanted = engine.player.play(url("/b.aac"), true, {});
    ASSERT_TRUE(waitUntil([&] { return engine.rendered.contains(wanted); }));
    // The replaced request's pipeline torn down (its bus watch with it) and its
    // connection closed: nothing of it can be reported any more.
    ASSERT_TRUE(waitUntil([&] {
        return engine.player.pipelineCount() == 1 && broadcaster->openConnectionCount("/a.mp3") == 0;
    }));
    ASSERT_TRUE(nextTurn());
    EXPECT_EQ(engine.rendered, QList<StreamId>{wanted});
    EXPECT_TRUE(engine.failed.isEmpty());
    EXPECT_EQ(engine.player.pipelineCount(), 1);
    EXPECT_EQ(broadcaster->openConnectionCount("/b.aac"), 1);
}

} // namespace
} // namespace velmora
