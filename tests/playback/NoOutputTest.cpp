// SPDX-License-Identifier: GPL-3.0-or-later
// No silent playing: when the output that the sink setting leads to is no
// real one (no sound server reachable, so autoaudiosink would fall back to a
// fake sink, or a named sound server sink that cannot connect), the stream
// fails once, with one log line that names the missing output. session-run
// points PULSE_SERVER at a socket that does not exist, and its runtime folder
// holds no PipeWire socket, so neither server is found here; one case puts a
// server there that takes the connection and never answers.
#include "ServedStreamTest.h"

#include "platform/linux/audio/GstMediaPlayer.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <QLocalServer>
#include <QMessageLogContext>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace velmora {
namespace {

using platform::StreamId;
using platform::linux_::GstMediaPlayer;
using test::Broadcaster;
using test::waitUntil;

// The program's log lines while it lives.
class LogLines {
public:
    LogLines() { m_previous = qInstallMessageHandler(&LogLines::handle); }
    ~LogLines()
    {
        qInstallMessageHandler(m_previous);
        lines().clear();
    }
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }
    QStringList matching(const QString& text) const { return lines().filter(text); }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        if (QLatin1String(context.category) == QLatin1String("velmora"))
            lines().append(text);
    }
    QtMessageHandler m_previous = nullptr;
};

struct OutputCase {
    const char* name;
    const char* audioSink;   // the setting; empty: the desktop's default output
    const char* logged;      // what the one log line says; empty: the stream plays
    bool silentServer = false; // PULSE_SERVER names a socket that is listened on, and never answered
};

// A sound server's socket that takes connections and says nothing, named by
// PULSE_SERVER while it lives.
class SilentServer {
public:
    SilentServer()
        : m_before(qgetenv("PULSE_SERVER"))
    {
        m_server.listen(m_folder.filePath(QStringLiteral("native")));
        qputenv("PULSE_SERVER", "unix:" + m_server.fullServerName().toUtf8());
    }
    ~SilentServer() { qputenv("PULSE_SERVER", m_before); }
    bool listening() const { return m_server.isListening(); }

private:
    QByteArray m_before;
    QTemporaryDir m_folder;
    QLocalServer m_server;
};

void PrintTo(const OutputCase& c, std::ostream* out)
{
    *out << c.name;
}

class NoOutputTest : public test::ServedStreamTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(NoOutputTest, AStreamWithoutARealOutputFailsOnceAndSaysWhichIsMissing)
{
    ASSERT_FALSE(qgetenv("PULSE_SERVER").isEmpty()) << "run under tests/support/session-run";
    const OutputCase& c = GetParam();
    preferences.setString("audioSink", QString::fromLatin1(c.audioSink));
    serve({{"/live.mp3", Broadcaster::stream("tone-440-128.mp3", {"A - B"}, 8000, true)}});
    LogLines log;
    std::optional<SilentServer> silent;
    if (c.silentServer) {
        silent.emplace();
        ASSERT_TRUE(silent->listening());
    }

    GstMediaPlayer player;
    QList<StreamId> rendered, failed;
    player.onRendering = [&](StreamId id) { rendered.append(id); };
    player.onFailure = [&](StreamId id) { failed.append(id); };
    const StreamId id = player.play(url("/live.mp3"), true, QStringLiteral("Devín"));

    ASSERT_TRUE(waitUntil([&] { return !rendered.isEmpty() || !failed.isEmpty(); }, GstMediaPlayer::silenceBoundMs))
        << log.lines().join('\n').toStdString();
    if (!*c.logged) {
        EXPECT_EQ(rendered, QList<StreamId>{id});
        EXPECT_TRUE(failed.isEmpty());
        EXPECT_TRUE(log.matching(QStringLiteral("no audio output")).isEmpty());
        return;
    }
    EXPECT_TRUE(rendered.isEmpty());
    // What else the broken output posts (its error, the refused start) is
    // not reported again: one failure, one line, by the time that a stream
    // started afterwards, into a fake sink, has begun to play (the broken
    // one's messages were on the main loop's way long before).
    preferences.setString("audioSink", "fakesink sync=true");
    GstMediaPlayer witness;
    bool witnessPlays = false;
    witness.onRendering = [&](StreamId) { witnessPlays = true; };
    witness.play(url("/live.mp3"), false, {});
    ASSERT_TRUE(waitUntil([&] { return witnessPlays; }));
    EXPECT_EQ(failed, QList<StreamId>{id});
    const QStringList lines = log.matching(QStringLiteral("failed"));
    ASSERT_EQ(lines.size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("no audio output: ") + QLatin1String(c.logged))) << lines[0].toStdString();
    EXPECT_FALSE(player.isRendering());
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, NoOutputTest,
    ::testing::Values(OutputCase{"DefaultOutputFindsNoServer", "", "autoaudiosink"},
                      OutputCase{"PulseAudioSinkWithoutServer", "pulsesink", "pulsesink"},
                      OutputCase{"PipeWireSinkWithoutServer", "pipewiresink", "pipewiresink"},
                      OutputCase{"AFakeSinkNamedOnPurposePlays", "fakesink sync=true", ""},
                      // Not handed on to autoaudiosink, whose pulsesink would wait 30 s on it.
                      OutputCase{"DefaultOutputWhereTheServerNeverAnswers", "", "velmorapulseoutput", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
