// The stream as the desktop's sound server sees it: a PulseAudio daemon of the
// test's own with a null sink, and no audioSink setting, so the engine plays
// into whatever the default output picks.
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

namespace velmora {
namespace {

using platform::StreamId;
using platform::linux_::GstMediaPlayer;
using test::Broadcaster;
using test::waitUntil;

const QString nullSink = QStringLiteral("velmora_test");

// pulseaudio on a socket in a folder of its own, with one null sink. Clients
// of this process find it through PULSE_SERVER while it lives.
class SoundServer {
public:
    SoundServer()
    {
        socket = dir.filePath(QStringLiteral("native"));
        QFile script(dir.filePath(QStringLiteral("server.pa")));
        if (!script.open(QIODevice::WriteOnly))
            return;
        script.write(QStringLiteral("load-module module-null-sink sink_name=%1\n"
                                    "load-module module-native-protocol-unix socket=%2 auth-anonymous=1\n")
                         .arg(nullSink, socket)
                         .toUtf8());
        script.close();
        QDir().mkpath(dir.filePath(QStringLiteral("home")));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        environment.remove(QStringLiteral("PULSE_SERVER"));
        server.setProcessEnvironment(environment);
        server.setProcessChannelMode(QProcess::MergedChannels);
        // Not a system daemon, even when the tests run as root (it then warns
        // and goes on); no autospawn, no idle exit, only the script's modules.
        server.start(QStringLiteral("pulseaudio"),
                     {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                      QStringLiteral("--log-target=stderr"), QStringLiteral("-F"), script.fileName()});
        if (!server.waitForStarted(10000))
            return;
        qputenv("PULSE_SERVER", QByteArray("unix:") + socket.toUtf8());
        running = waitUntil([&] { return server.state() == QProcess::Running && pactl({QStringLiteral("info")}).contains("Server"); },
                            15000);
    }
    ~SoundServer()
    {
        qunsetenv("PULSE_SERVER");
        server.terminate();
        if (!server.waitForFinished(5000))
            server.kill();
        server.waitForFinished(2000);
    }

    QByteArray pactl(const QStringList& args)
    {
        QProcess run;
        run.start(QStringLiteral("pactl"), args);
        if (!run.waitForFinished(10000)) {
            run.kill();
            run.waitForFinished(1000);
            return {};
        }
        return run.readAllStandardOutput();
    }
    // Each sink input's properties. (From pactl's text: its JSON output
    // writes "(null)" for any text that is not ASCII.)
    QList<QMap<QString, QString>> sinkInputs()
    {
        QList<QMap<QString, QString>> inputs;
        static const QRegularExpression property(QStringLiteral("^\\s+([\\w.]+) = \"(.*)\"$"));
        const QString text = QString::fromUtf8(pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}));
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("Sink Input #")))
                inputs.append(QMap<QString, QString>());
            const QRegularExpressionMatch match = property.match(line);
            if (match.hasMatch() && !inputs.isEmpty())
                inputs.last().insert(match.captured(1), match.captured(2));
        }
        return inputs;
    }
    // The loudest sample heard on the null sink's monitor: listened to until
    // one is louder than `threshold`, or for `timeoutMs` at most.
    int peakHeard(int threshold, int timeoutMs)
    {
        QProcess record;
        record.start(QStringLiteral("parec"),
                     {QStringLiteral("-d"), nullSink + QStringLiteral(".monitor"), QStringLiteral("--raw"),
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
    QString log() { return QString::fromUtf8(server.readAll()); }

    bool running = false;

private:
    QTemporaryDir dir;
    QString socket;
    QProcess server;
};

TEST(MixerTest, TheStreamCarriesTheProgramAndStationNamesAndIsHeard)
{
    SoundServer sound;
    ASSERT_TRUE(sound.running) << sound.log().toStdString();
    test::FakePreferences preferences; // no audioSink: the desktop's default output
    Broadcaster broadcaster(QJsonObject{
        {"paths", QJsonObject{{"/devin.mp3", Broadcaster::stream("tone-440-128.mp3", {"A - B"}, 8000, true)}}}});
    ASSERT_TRUE(broadcaster.isRunning()) << broadcaster.errorText().toStdString();

    GstMediaPlayer player;
    QList<StreamId> rendered;
    QList<StreamId> failed;
    player.onRendering = [&](StreamId id) { rendered.append(id); };
    player.onFailure = [&](StreamId id) { failed.append(id); };
    player.play(broadcaster.url("/devin.mp3"), true, QStringLiteral("Rádio Devín"));
    ASSERT_TRUE(waitUntil([&] { return !rendered.isEmpty() || !failed.isEmpty(); }, 20000));
    ASSERT_TRUE(failed.isEmpty());
    EXPECT_TRUE(player.pipelineElements().contains(QLatin1String("pulsesink")))
        << player.pipelineElements().join(' ').toStdString();

    ASSERT_TRUE(waitUntil([&] { return !sound.sinkInputs().isEmpty(); }));
    const QList<QMap<QString, QString>> inputs = sound.sinkInputs();
    ASSERT_EQ(inputs.size(), 1);
    const QMap<QString, QString>& properties = inputs[0];
    EXPECT_EQ(properties.value("application.name"), "Velmora");
    EXPECT_EQ(properties.value("application.icon_name"), "velmora");
    EXPECT_EQ(properties.value("application.id"), "app.velmora.Velmora");
    EXPECT_EQ(properties.value("media.role"), "music");
    // Neither the song nor anything else the stream's tags say renames it.
    EXPECT_EQ(properties.value("media.name"), QStringLiteral("Rádio Devín"));

    // The tone is there at the sink's monitor (the generated tones peak near
    // a third of full scale).
    EXPECT_GT(sound.peakHeard(2000, 10000), 2000);

    player.stop();
    EXPECT_TRUE(waitUntil([&] { return sound.sinkInputs().isEmpty(); }));
}

} // namespace
} // namespace velmora
