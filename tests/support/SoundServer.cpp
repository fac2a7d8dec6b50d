// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SoundServer.h"

#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace velmora::test {
namespace {

// pulseaudio with only the native protocol: not a system daemon, even when
// run as root (it then warns and goes on); no autospawn, no idle exit.
class PulseAudio : public SoundServer {
public:
    // The constructor does the whole start, and each early return leaves `running` false, which is
    // how a failure reaches the caller of start(). The server's socket, its script and its home
    // all lie in `dir`, so they go away with the object.
    explicit PulseAudio(const QStringList& sinks)
    {
        const QString socket = dir.filePath(QStringLiteral("native"));
        QFile script(dir.filePath(QStringLiteral("server.pa")));
        if (!script.open(QIODevice::WriteOnly))
            return;
        // `-n` below keeps the default script from being loaded, so this line is the whole
        // configuration: a client can reach the server through this socket and nothing else. Sinks
        // are added later, in becomeReady(), through pactl.
        script.write(QStringLiteral("load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n").arg(socket).toUtf8());
        script.close();
        if (!launch(QStringLiteral("pulseaudio"),
                    {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                     QStringLiteral("--log-target=stderr"), QStringLiteral("-F"), script.fileName()},
                    baseEnvironment()))
            return;
        becomeReady(socket, sinks);
    }
};

// PipeWire as a desktop runs it: the server, WirePlumber (which links the
// streams and keeps the default sink) and pipewire-pulse, in a runtime
// folder of their own, on the caller's session bus.
class PipeWire : public SoundServer {
public:
    // The order matters: WirePlumber and pipewire-pulse are clients of the pipewire process, so
    // its socket has to exist before they start. A started process is not yet a listening one,
    // hence a wait for a socket file after launch().
    explicit PipeWire(const QStringList& sinks)
    {
        const QString runtime = dir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        // The XDG rules want a runtime folder that its owner alone can enter (mode 0700), and
        // mkpath() gives no such promise.
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = baseEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // A value inherited from the caller's session would win over HOME, so both folders are set
        // by hand to keep the user's own configuration and saved state out of the run.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home/.config")));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("home/.local/state")));
        if (!launch(QStringLiteral("pipewire"), {}, environment)
            || !waitUntil([&] { return QFile::exists(runtime + QStringLiteral("/pipewire-0")); }))
            return;
        if (!launch(QStringLiteral("wireplumber"), {}, environment) || !launch(QStringLiteral("pipewire-pulse"), {}, environment))
            return;
        // pipewire-pulse puts its PulseAudio socket at this place below XDG_RUNTIME_DIR; from here
        // on both kinds of server are driven in the same way.
        const QString socket = runtime + QStringLiteral("/pulse/native");
        if (!waitUntil([&] { return QFile::exists(socket); }))
            return;
        becomeReady(socket, sinks);
    }
};

} // namespace

// Blocks until the server is ready or a step has failed. The pointer is set in both cases, so
// callers have to look at `running` before they use the server.
std::unique_ptr<SoundServer> SoundServer::start(Kind kind, const QStringList& sinks)
{
    if (kind == Kind::pulseAudio)
        return std::make_unique<PulseAudio>(sinks);
    return std::make_unique<PipeWire>(sinks);
}

// Runs before the members are destroyed, so the processes are ended while `dir`, with their
// sockets and log, still exists. The variable is put back even if becomeReady() never changed it,
// which then has no effect.
SoundServer::~SoundServer()
{
    // Back to what the session had (session-run's missing server).
    if (m_hadPulseServer)
        qputenv("PULSE_SERVER", m_previousPulseServer);
    else
        qunsetenv("PULSE_SERVER");
    // Last started, first ended: pipewire-pulse and WirePlumber go before the pipewire process
    // that they are connected to.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
        QProcess* process = it->get();
        process->terminate();
        // Also false for a process that had ended before, as after kill(); the kill that follows
        // then does nothing.
        if (!process->waitForFinished(5000))
            process->kill();
        process->waitForFinished(2000);
    }
}

// Gives standard output alone: a command that fails, does not start or takes over ten seconds
// looks like one that printed nothing. The address is passed explicitly because becomeReady()
// calls this before PULSE_SERVER is set for this process.
QByteArray SoundServer::pactl(const QStringList& args)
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

// From pactl's text: its JSON output writes "(null)" for any text that is not
// ASCII.
QList<QMap<QString, QString>> SoundServer::sinkInputs()
{
    // The long listing names a stream's sink by its index, so the names come from the short list
    // first. A line that starts with "1", a tab and "speakers" gives 1 → speakers.
    QMap<QString, QString> sinkNames; // index → name
    for (const QByteArray& line : pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() > 1)
            sinkNames.insert(QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]));
    }
    QList<QMap<QString, QString>> inputs;
    // The greedy group runs to the last quote of the line, so a value that contains quotes stays
    // whole: media.name = "Say "hi"" gives Say "hi".
    static const QRegularExpression property(QStringLiteral("^\\s+([\\w.]+) = \"(.*)\"$"));
    static const QRegularExpression sink(QStringLiteral("^\\s+Sink: (\\d+)$"));
    // What the server says of the stream itself, under the names "corked",
    // "sample spec" and "channel map".
    static const QRegularExpression state(QStringLiteral("^\\s+(Corked|Sample Specification|Channel Map): (.*)$"));
    const QString text = QString::fromUtf8(pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // A header line opens a new map, and the lines below it fill the last one. Whatever comes
        // before the first header belongs to no stream and is skipped.
        if (line.startsWith(QLatin1String("Sink Input #")))
            inputs.append(QMap<QString, QString>());
        if (inputs.isEmpty())
            continue;
        if (const QRegularExpressionMatch match = property.match(line); match.hasMatch())
            inputs.last().insert(match.captured(1), match.captured(2));
        // An index missing from the short list, such as a sink made between the two pactl calls,
        // gives an empty name.
        if (const QRegularExpressionMatch match = sink.match(line); match.hasMatch())
            inputs.last().insert(QStringLiteral("sink"), sinkNames.value(match.captured(1)));
        if (const QRegularExpressionMatch match = state.match(line); match.hasMatch()) {
            static const QMap<QString, QString> names{{QStringLiteral("Corked"), QStringLiteral("corked")},
                                                      {QStringLiteral("Sample Specification"), QStringLiteral("sample spec")},
                                                      {QStringLiteral("Channel Map"), QStringLiteral("channel map")}};
            inputs.last().insert(names.value(match.captured(1)), match.captured(2).trimmed());
        }
    }
    return inputs;
}

// Empty for two or more streams as well, so a leftover second stream shows up as a failure instead
// of an arbitrary choice.
QString SoundServer::sinkOfTheStream()
{
    const QList<QMap<QString, QString>> inputs = sinkInputs();
    return inputs.size() == 1 ? inputs[0].value(QStringLiteral("sink")) : QString();
}

// Without a match, as when pactl printed nothing, the capture is empty, and so is the result.
QString SoundServer::defaultSink()
{
    static const QRegularExpression line(QStringLiteral("^Default Sink: (.*)$"), QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(pactl({QStringLiteral("info")}))).captured(1).trimmed();
}

// Returns -1 if parec does not start. Otherwise the peak lies between 0 and 32768; it stops
// growing once it has passed `threshold`, so it is not the maximum of the whole `timeoutMs`.
int SoundServer::peakHeard(const QString& sinkName, int threshold, int timeoutMs)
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
        // A read can end in the middle of a sample. Of 5 bytes the loop uses 4, and the fifth
        // stays in front of the next read; dropping it would shift every later sample by a byte.
        pcm.remove(0, i);
        return peak > threshold;
    }, timeoutMs);
    // parec records without end, so it has to be told to stop.
    record.terminate();
    record.waitForFinished(5000);
    return peak;
}

// An unknown name fails at once. Empty output from pactl is not proof of success, since errors do
// not go to standard output; the sink's absence from the list is.
bool SoundServer::removeSink(const QString& sinkName)
{
    const QString module = m_sinkModules.value(sinkName);
    return !module.isEmpty() && pactl({QStringLiteral("unload-module"), module}).isEmpty()
        && waitUntil([&] { return !pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).contains(sinkName.toUtf8()); });
}

// All are killed before any is waited for, so that none gets time to react to the loss of another.
// The objects stay in the list for the destructor, and PULSE_SERVER keeps pointing at the dead
// server.
void SoundServer::kill()
{
    for (auto& process : m_processes)
        process->kill();
    for (auto& process : m_processes)
        process->waitForFinished(5000);
}

QString SoundServer::log()
{
    QFile file(logPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString SoundServer::logPath() const { return dir.filePath(QStringLiteral("server.log")); }

// Waits for the program to start, not for it to be ready. The pointer belongs to `m_processes` and
// stays valid as the list grows; a process that failed to start stays there too.
QProcess* SoundServer::launch(const QString& program, const QStringList& args, const QProcessEnvironment& environment)
{
    m_processes.push_back(std::make_unique<QProcess>());
    QProcess* process = m_processes.back().get();
    process->setProcessEnvironment(environment);
    // Into a file, not a pipe: a caller that does not run the event loop for
    // a while never stalls a server on a full pipe.
    process->setStandardOutputFile(logPath(), QIODevice::Append);
    // Both streams of every process share one file, so each has to append: truncating would wipe
    // what the others wrote.
    process->setStandardErrorFile(logPath(), QIODevice::Append);
    process->start(program, args);
    return process->waitForStarted(10000) ? process : nullptr;
}

// The last step for both servers, and the one place that sets `running`.
void SoundServer::becomeReady(const QString& socket, const QStringList& sinks)
{
    m_pulseServer = QStringLiteral("unix:") + socket;
    if (!waitUntil([&] { return pactl({QStringLiteral("info")}).contains("Server Name"); }, 15000))
        return;
    for (const QString& sinkName : sinks) {
        // load-module prints the new module's index, "23" for example, which removeSink() needs
        // later; no output means that the sink was not made.
        const QString module = QString::fromUtf8(pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                                          QStringLiteral("sink_name=") + sinkName})).trimmed();
        if (module.isEmpty())
            return;
        m_sinkModules.insert(sinkName, module);
    }
    // The answer is not looked at: reading the default back until it matches is the check.
    pactl({QStringLiteral("set-default-sink"), sinks.value(0)});
    if (!waitUntil([&] { return defaultSink() == sinks.value(0); }))
        return;
    // Changed last, so a start that failed leaves the caller's PULSE_SERVER as it was.
    qputenv("PULSE_SERVER", m_pulseServer.toUtf8());
    running = true;
}

// HOME moves into `dir`, and the caller's PULSE_SERVER is dropped so that the server's processes
// are not pointed at another server.
QProcessEnvironment SoundServer::baseEnvironment()
{
    QDir().mkpath(dir.filePath(QStringLiteral("home")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    environment.remove(QStringLiteral("PULSE_SERVER"));
    return environment;
}

} // namespace velmora::test
