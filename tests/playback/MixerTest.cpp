// SPDX-License-Identifier: GPL-3.0-or-later
// The stream as the desktop's sound server sees it, on PulseAudio and on
// PipeWire (with WirePlumber and pipewire-pulse): servers of the test's own
// with two null sinks, and no audioSink setting, so the engine plays into
// whatever the default output picks.
#include "platform/linux/audio/GstMediaPlayer.h"
#include "support/Broadcaster.h"
#include "support/EventLoop.h"
#include "support/FakePreferences.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace velmora {
namespace {

using platform::StreamId;
using platform::linux_::GstMediaPlayer;
using test::Broadcaster;
using test::waitUntil;

const QString sinkA = QStringLiteral("velmora_a");
const QString sinkB = QStringLiteral("velmora_b");

// A sound server of the test's own in a folder of its own, with two null
// sinks, the first of them the default. Clients of this process find it
// through PULSE_SERVER while it lives (the engine's default output reaches
// PipeWire through pipewire-pulse, as on a desktop).
class SoundServer {
public:
    virtual ~SoundServer()
    {
        // Back to what the session had (session-run's missing server).
        if (m_hadPulseServer)
            qputenv("PULSE_SERVER", m_previousPulseServer);
        else
            qunsetenv("PULSE_SERVER");
        for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
            QProcess* process = it->get();
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(2000);
        }
    }

    bool running = false;

    QByteArray pactl(const QStringList& args)
    {
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"), m_pulseServer);
        run.setProcessEnvironment(environment);
        run.start(QStringLiteral("pactl"), args);
        if (!run.waitForFinished(10000)) {
            run.kill();
            run.waitForFinished(1000);
            return {};
        }
        return run.readAllStandardOutput();
    }
    // Each sink input's properties, and "sink" its sink's name. (From
    // pactl's text: its JSON output writes "(null)" for any text that is not
    // ASCII.)
    QList<QMap<QString, QString>> sinkInputs()
    {
        QMap<QString, QString> sinkNames; // index → name
        for (const QByteArray& line : pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() > 1)
                sinkNames.insert(QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]));
        }
        QList<QMap<QString, QString>> inputs;
        static const QRegularExpression property(QStringLiteral("^\\s+([\\w.]+) = \"(.*)\"$"));
        static const QRegularExpression sink(QStringLiteral("^\\s+Sink: (\\d+)$"));
        const QString text = QString::fromUtf8(pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}));
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("Sink Input #")))
                inputs.append(QMap<QString, QString>());
            if (inputs.isEmpty())
                continue;
            if (const QRegularExpressionMatch match = property.match(line); match.hasMatch())
                inputs.last().insert(match.captured(1), match.captured(2));
            if (const QRegularExpressionMatch match = sink.match(line); match.hasMatch())
                inputs.last().insert(QStringLiteral("sink"), sinkNames.value(match.captured(1)));
        }
        return inputs;
    }
    // The sink our one stream plays into; empty while there is none.
    QString sinkOfTheStream()
    {
        const QList<QMap<QString, QString>> inputs = sinkInputs();
        return inputs.size() == 1 ? inputs[0].value(QStringLiteral("sink")) : QString();
    }
    QString defaultSink()
    {
        static const QRegularExpression line(QStringLiteral("^Default Sink: (.*)$"), QRegularExpression::MultilineOption);
        return line.match(QString::fromUtf8(pactl({QStringLiteral("info")}))).captured(1).trimmed();
    }
    // The loudest sample heard on a sink's monitor: listened to until one is
    // louder than `threshold`, or for `timeoutMs` at most (a silence check
    // listens that long).
    int peakHeard(const QString& sinkName, int threshold, int timeoutMs)
    {
        QProcess record;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"), m_pulseServer);
        record.setProcessEnvironment(environment);
        record.start(QStringLiteral("parec"),
                     {QStringLiteral("-d"), sinkName + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                      // short fragments: pipewire-pulse otherwise hands over seconds at a time
                      QStringLiteral("--latency-msec=50"),
                      QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"), QStringLiteral("--rate=8000")});
        if (!record.waitForStarted(5000))
            return -1;
        int peak = 0;
        QByteArray pcm;
        waitUntil([&] {
            pcm += record.readAllStandardOutput();
            qsizetype i = 0;
            for (; i + 1 < pcm.size(); i += 2) {
                std::int16_t sample;
                std::memcpy(&sample, pcm.constData() + i, sizeof sample);
                peak = std::max(peak, std::abs(int(sample)));
            }
            pcm.remove(0, i);
            return peak > threshold;
        }, timeoutMs);
        record.terminate();
        record.waitForFinished(5000);
        return peak;
    }
    // Removes a sink (the module that made it).
    bool removeSink(const QString& sinkName)
    {
        const QString module = m_sinkModules.value(sinkName);
        return !module.isEmpty() && pactl({QStringLiteral("unload-module"), module}).isEmpty()
            && waitUntil([&] { return !pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).contains(sinkName.toUtf8()); });
    }
    // Ends the server at once, as a crash would.
    void kill()
    {
        for (auto& process : m_processes)
            process->kill();
        for (auto& process : m_processes)
            process->waitForFinished(5000);
    }
    QString log()
    {
        QString text;
        for (auto& process : m_processes)
            text += QString::fromUtf8(process->readAll());
        return text;
    }

protected:
    QProcess* launch(const QString& program, const QStringList& args, const QProcessEnvironment& environment)
    {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess* process = m_processes.back().get();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(program, args);
        return process->waitForStarted(10000) ? process : nullptr;
    }
    // Once the server answers on `socket`: the two null sinks, A the default.
    void becomeReady(const QString& socket)
    {
        m_pulseServer = QStringLiteral("unix:") + socket;
        if (!waitUntil([&] { return pactl({QStringLiteral("info")}).contains("Server Name"); }, 15000))
            return;
        for (const QString& sinkName : {sinkA, sinkB}) {
            const QString module = QString::fromUtf8(pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                                              QStringLiteral("sink_name=") + sinkName})).trimmed();
            if (module.isEmpty())
                return;
            m_sinkModules.insert(sinkName, module);
        }
        pactl({QStringLiteral("set-default-sink"), sinkA});
        if (!waitUntil([&] { return defaultSink() == sinkA; }))
            return;
        qputenv("PULSE_SERVER", m_pulseServer.toUtf8());
        running = true;
    }
    QProcessEnvironment baseEnvironment()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("home")));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        environment.remove(QStringLiteral("PULSE_SERVER"));
        return environment;
    }

    QTemporaryDir dir;

private:
    const bool m_hadPulseServer = qEnvironmentVariableIsSet("PULSE_SERVER");
    const QByteArray m_previousPulseServer = qgetenv("PULSE_SERVER");
    std::vector<std::unique_ptr<QProcess>> m_processes;
    QString m_pulseServer;
    QMap<QString, QString> m_sinkModules;
};

// pulseaudio with only the native protocol: not a system daemon, even when
// the tests run as root (it then warns and goes on); no autospawn, no idle exit.
class PulseAudio : public SoundServer {
public:
    PulseAudio()
    {
        const QString socket = dir.filePath(QStringLiteral("native"));
        QFile script(dir.filePath(QStringLiteral("server.pa")));
        if (!script.open(QIODevice::WriteOnly))
            return;
        script.write(QStringLiteral("load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n").arg(socket).toUtf8());
        script.close();
        if (!launch(QStringLiteral("pulseaudio"),
                    {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                     QStringLiteral("--log-target=stderr"), QStringLiteral("-F"), script.fileName()},
                    baseEnvironment()))
            return;
        becomeReady(socket);
    }
};

// PipeWire as a desktop runs it: the server, WirePlumber (which links the
// streams and keeps the default sink) and pipewire-pulse, in a runtime
// folder of their own, on the session bus of the test.
class PipeWire : public SoundServer {
public:
    PipeWire()
    {
        const QString runtime = dir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = baseEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home/.config")));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("home/.local/state")));
        if (!launch(QStringLiteral("pipewire"), {}, environment)
            || !waitUntil([&] { return QFile::exists(runtime + QStringLiteral("/pipewire-0")); }))
            return;
        if (!launch(QStringLiteral("wireplumber"), {}, environment) || !launch(QStringLiteral("pipewire-pulse"), {}, environment))
            return;
        const QString socket = runtime + QStringLiteral("/pulse/native");
        if (!waitUntil([&] { return QFile::exists(socket); }))
            return;
        becomeReady(socket);
    }
};

enum class Server { pulseAudio, pipeWire };

std::unique_ptr<SoundServer> startServer(Server server)
{
    if (server == Server::pulseAudio)
        return std::make_unique<PulseAudio>();
    return std::make_unique<PipeWire>();
}

class MixerTest : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        sound = startServer(GetParam());
        ASSERT_TRUE(sound->running) << sound->log().toStdString();
        ASSERT_TRUE(broadcaster.isRunning()) << broadcaster.errorText().toStdString();
        player.onRendering = [&](StreamId id) { rendered.append(id); };
        player.onFailure = [&](StreamId id) { failed.append(id); };
    }
    // Plays into the default output until the audio reaches it.
    void playDevin()
    {
        id = player.play(broadcaster.url("/devin.mp3"), true, QStringLiteral("Rádio Devín"));
        ASSERT_TRUE(waitUntil([&] { return !rendered.isEmpty() || !failed.isEmpty(); }, 20000));
        ASSERT_TRUE(failed.isEmpty());
        ASSERT_TRUE(waitUntil([&] { return sound->sinkOfTheStream() == sinkA; })) << sound->sinkInputs().size();
    }

    std::unique_ptr<SoundServer> sound;
    test::FakePreferences preferences; // no audioSink: the desktop's default output
    Broadcaster broadcaster{QJsonObject{
        {"paths", QJsonObject{{"/devin.mp3", Broadcaster::stream("tone-440-128.mp3", {"A - B"}, 8000, true)}}}}};
    GstMediaPlayer player;
    StreamId id = 0;
    QList<StreamId> rendered;
    QList<StreamId> failed;
};

TEST_P(MixerTest, TheStreamCarriesTheProgramAndStationNamesAndIsHeard)
{
    playDevin();
    EXPECT_TRUE(player.pipelineElements().contains(QLatin1String("pulsesink")))
        << player.pipelineElements().join(' ').toStdString();

    const QList<QMap<QString, QString>> inputs = sound->sinkInputs();
    ASSERT_EQ(inputs.size(), 1);
    const QMap<QString, QString>& properties = inputs[0];
    EXPECT_EQ(properties.value("application.name"), "Velmora");
    EXPECT_EQ(properties.value("application.icon_name"), "velmora");
    EXPECT_EQ(properties.value("application.id"), "app.velmora.Velmora");
    EXPECT_EQ(properties.value("media.role"), "music");
    // Neither the song nor anything else the stream's tags say renames it.
    EXPECT_EQ(properties.value("media.name"), QStringLiteral("Rádio Devín"));

    // The tone is there at the sink's monitor (the generated tones peak near
    // a third of full scale), and nothing on the other sink.
    EXPECT_GT(sound->peakHeard(sinkA, 2000, 10000), 2000);
    EXPECT_LT(sound->peakHeard(sinkB, 100, 500), 100);

    player.stop();
    EXPECT_TRUE(waitUntil([&] { return sound->sinkInputs().isEmpty(); }));
}

TEST_P(MixerTest, FollowsTheDefaultSinkAndOutlivesItsSink)
{
    playDevin();
    sound->pactl({QStringLiteral("set-default-sink"), sinkB});
    ASSERT_TRUE(waitUntil([&] { return sound->sinkOfTheStream() == sinkB; })) << sound->sinkOfTheStream().toStdString();
    EXPECT_GT(sound->peakHeard(sinkB, 2000, 5000), 2000);

    // Its sink goes: the stream moves on to what is left and plays on.
    ASSERT_TRUE(sound->removeSink(sinkB));
    ASSERT_TRUE(waitUntil([&] { return !sound->sinkOfTheStream().isEmpty() && sound->sinkOfTheStream() != sinkB; }))
        << sound->sinkInputs().size();
    EXPECT_GT(sound->peakHeard(sound->sinkOfTheStream(), 2000, 5000), 2000);
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_TRUE(player.isRendering());
}

TEST_P(MixerTest, TheStreamFailsWhenTheServerDies)
{
    playDevin();
    sound->kill();
    // The sound server's client notices a closed socket at once; the bound is
    // only there to end the test if it never does.
    EXPECT_TRUE(waitUntil([&] { return failed == QList<StreamId>{id}; }, 5000)) << failed.size();
    EXPECT_FALSE(player.isRendering());
}

INSTANTIATE_TEST_SUITE_P(Servers, MixerTest, ::testing::Values(Server::pulseAudio, Server::pipeWire),
                         [](const auto& info) {
                             return std::string(info.param == Server::pulseAudio ? "PulseAudio" : "PipeWire");
                         });

} // namespace
} // namespace velmora
