// SPDX-License-Identifier: GPL-3.0-or-later
// What the whole tray program costs while it plays, against GStreamer's own
// player and a bare MP3 decoder on the same stream in the same run.
//
//   tests/support/session-run build/bench_app [--short] [--seconds N] [--rounds N]
//                                             [--starts N] [--switches N] [--servers-only]
//
// session-run gives it an X server and a session bus of its own; a tray
// (trayer) runs beside Velmora so that its icon is embedded as on a desktop.
// The test broadcaster serves every station of the catalog the way a live
// Icecast server does: 128 kbit/s paced in real time, a 64 KiB burst on
// connect that begins in the middle of a frame, ICY blocks every 16 000 bytes
// with a new title every 10 s on the Slovak MP3 streams, now-playing records
// for the Czech ones. The programs, one at a time, alternating, with the sink
// "fakesink sync=true" for all GStreamer players:
//   - velmora: the real program (build/velmora), started fresh for each round
//     with that sink as its audioSink preference and driven over its intents
//     D-Bus interface, playing Devín (MP3, in-band titles) or, at high
//     quality, Rádiožurnál (AAC);
//   - gst-launch-1.0 playbin on the same address;
//   - mpg123 -o dummy on the MP3 address (a decoder alone, into no device
//     and without a clock; for the first audio mpg123 -s, its samples on
//     standard output).
//
// What is measured, and how:
//   - CPU per 60 s: utime + stime of every thread (/proc/<pid>/stat) over the
//     60 s after the play request; for gst-launch and mpg123 the play request
//     is their start, so both sides include starting GStreamer (Velmora
//     starts it at its first play), loading plugins and connecting. Scaled to
//     60 s when rounds are shorter. The steady figure leaves the first 10 s
//     out: what playing on costs, without the start.
//   - Peak memory: VmHWM at the end of the round (/proc/<pid>/status).
//   - Play → first audio: the sink is swapped for "filesink … sync=true
//     buffer-mode=unbuffered" for these runs only, and the clock runs from the
//     moment the request leaves until the first decoded byte lands in the
//     file. That is the same point in every player (a base sink writes
//     nothing at pre-roll, only once the pipeline plays), and no player has to
//     report on itself. For Velmora the request is the D-Bus call that
//     `velmora play` makes, sent by this program; "first play" is the first
//     in a fresh process (GStreamer not yet started, as for gst-launch),
//     "next play" a second play after a stop. For gst-launch and mpg123 the
//     clock starts before the fork. mpg123 writes whole decoded buffers to
//     standard output, so its figure is a little late.
//   - Memory after a stop: VmRSS and RssAnon (the private part: heap and
//     stacks, not the mapped libraries) 5 s after the stop request, against
//     the same figures of the process before its first play (idle).
//   - Into real sound servers: MP3 rounds into a null sink of a PulseAudio
//     daemon of the benchmark's own, and of PipeWire with WirePlumber and
//     pipewire-pulse, Velmora with no audioSink setting and playbin with no
//     sink named (both take the default output); wake-ups per second of the
//     whole process and per thread (voluntary and involuntary context
//     switches, /proc/<pid>/task/*/status) over the whole round and, as
//     for the steady CPU, leaving out the start, with the involuntary ones
//     apart (a busy machine puts threads aside more often); and the CPU.
//   - Station switches: play requests over D-Bus through every station of the
//     catalog, pauses between them of 15 ms to 0.6 s (so some pipelines are
//     torn down before they have connected, others after their audio began);
//     every request must get its reply, and the process must live through
//     them. Then memory while playing, and after a stop.
//   - Where the time goes: CPU and wake-ups (context switches) of each of
//     Velmora's and playbin's threads over a round, by thread name.
//
// --short: 10-s rounds, one round, three starts of each. --servers-only: only
// the rounds into the sound servers.
#include "common/BenchSupport.h"
#include "intents/PlayStationIntent.h"
#include "intents/StopRadioIntent.h"
#include "stations/Station.h"
#include "support/Broadcaster.h"
#include "support/FakePreferences.h"
#include "support/SoundServer.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

using namespace velmora;
using bench::median;
using bench::ProcSample;
using bench::sampleProcess;
using bench::sampleThreads;
using bench::ThreadSample;

namespace {

constexpr const char* fakeSink = "fakesink sync=true";
constexpr double mib = 1024.0;
// Memory after a stop is read this long after the stop request, once the
// pipeline and its threads are gone and the heap is trimmed.
constexpr double afterStopSeconds = 5;

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void sleepFor(double seconds) { QThread::usleep(static_cast<unsigned long>(seconds * 1e6)); }

// --- child processes -----------------------------------------------------------

// A program run by the benchmark, its output in files.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { end(); }

    bool start(const std::vector<std::string>& args, const std::string& outPath = "/dev/null",
               const std::string& errPath = "/dev/null")
    {
        m_status.reset();
        m_pid = fork();
        if (m_pid == 0) {
            const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            bench::execInChild(args);
        }
        return m_pid > 0;
    }

    pid_t pid() const { return m_pid; }

    bool running()
    {
        if (m_pid <= 0 || m_status)
            return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_status = status;
            return false;
        }
        return true;
    }

    // How it ended, once it has: "exit 0", "signal 11 (Segmentation fault)".
    std::string endText() const
    {
        if (!m_status)
            return "running";
        if (WIFSIGNALED(*m_status))
            return "signal " + std::to_string(WTERMSIG(*m_status)) + " (" + strsignal(WTERMSIG(*m_status)) + ")";
        return "exit " + std::to_string(WEXITSTATUS(*m_status));
    }

    // Asks it to end with `signal`, then kills it after a grace time.
    void end(int signal = SIGTERM)
    {
        if (!running())
            return;
        kill(m_pid, signal);
        for (int i = 0; i < 500 && running(); ++i)
            QThread::usleep(10000);
        if (running()) {
            kill(m_pid, SIGKILL);
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_status = status;
        }
    }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

QString tail(const QString& path, int lines = 15)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    return all.mid(std::max<qsizetype>(0, all.size() - lines)).join(QLatin1Char('\n'));
}

// Seconds until `path` holds at least one byte, polling each millisecond;
// absent when `limit` passes first or `alive` says the writer is gone.
std::optional<double> firstByte(const QString& path, Clock::time_point start, double limit,
                                const std::function<bool()>& alive)
{
    const QByteArray name = QFile::encodeName(path);
    for (;;) {
        struct stat info{};
        if (::stat(name.constData(), &info) == 0 && info.st_size > 0)
            return since(start);
        if (since(start) > limit || !alive())
            return std::nullopt;
        QThread::usleep(1000);
    }
}

// --- thread costs ----------------------------------------------------------------

// CPU seconds and wake-ups per thread name over a stretch, summed over rounds.
struct ThreadCosts {
    std::map<QByteArray, std::pair<double, long long>> byName;
    std::map<QByteArray, long long> involuntaryByName; // of the context switches, those put aside
    double seconds = 0;

    void add(const std::map<int, ThreadSample>& before, const std::map<int, ThreadSample>& after, double stretch)
    {
        seconds += stretch;
        for (const auto& [tid, thread] : after) {
            const auto earlier = before.find(tid);
            const bool same = earlier != before.end() && earlier->second.name == thread.name;
            auto& cost = byName[thread.name];
            cost.first += thread.cpuSeconds - (same ? earlier->second.cpuSeconds : 0);
            cost.second += thread.contextSwitches - (same ? earlier->second.contextSwitches : 0);
            involuntaryByName[thread.name] +=
                thread.involuntarySwitches - (same ? earlier->second.involuntarySwitches : 0);
        }
    }

    double wakeupsPerSecond() const
    {
        long long wakeups = 0;
        for (const auto& [name, cost] : byName)
            wakeups += cost.second;
        return seconds > 0 ? double(wakeups) / seconds : 0;
    }

    double involuntaryPerSecond() const
    {
        long long switches = 0;
        for (const auto& [name, count] : involuntaryByName)
            switches += count;
        return seconds > 0 ? double(switches) / seconds : 0;
    }

    void print(const char* label) const
    {
        if (seconds <= 0)
            return;
        std::vector<std::pair<QByteArray, std::pair<double, long long>>> rows(byName.begin(), byName.end());
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
        double cpu = 0;
        long long wakeups = 0;
        for (const auto& row : rows) {
            cpu += row.second.first;
            wakeups += row.second.second;
        }
        std::printf("  %s: %.3f s CPU per 60 s, %.0f wake-ups/s (%.0f of them put aside), by thread:\n", label,
                    cpu * 60 / seconds, double(wakeups) / seconds, involuntaryPerSecond());
        for (const auto& [name, cost] : rows) {
            if (cost.first * 60 / seconds < 0.005 && double(cost.second) / seconds < 0.5)
                continue;
            const auto involuntary = involuntaryByName.find(name);
            std::printf("    %-20s %8.3f s/60 s %8.1f wake-ups/s (%.1f put aside)\n", name.constData(),
                        cost.first * 60 / seconds, double(cost.second) / seconds,
                        involuntary == involuntaryByName.end() ? 0.0 : double(involuntary->second) / seconds);
        }
    }
};

// --- Velmora -------------------------------------------------------------------

struct Stream {
    const char* label;     // "MP3", "AAC"
    QString stationId;     // the station Velmora plays
    StreamQuality quality; // and at which quality
    std::string url;       // the same stream for the reference players
};

// One running Velmora, driven over the session bus as `velmora play` does.
class Velmora {
public:
    Velmora(QString executable, QString configDir, QString logPath)
        : m_executable(std::move(executable)), m_configDir(std::move(configDir)), m_logPath(std::move(logPath))
    {
    }

    // Starts it with these preferences and waits until it is on the bus with
    // its icon in the tray, then lets it settle.
    bool launch(const QJsonObject& preferences, bench::TrayWatcher& tray, QString* error)
    {
        QDir().mkpath(m_configDir + QStringLiteral("/velmora"));
        QSaveFile file(m_configDir + QStringLiteral("/velmora/preferences.json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(preferences).toJson()) < 0 || !file.commit()) {
            *error = QStringLiteral("cannot write the preferences");
            return false;
        }
        m_process.start({m_executable.toStdString()}, "/dev/null", m_logPath.toStdString());
        const auto start = Clock::now();
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        while (since(start) < 20) {
            if (!m_process.running()) {
                *error = QStringLiteral("velmora ended at start (%1):\n%2")
                             .arg(QString::fromStdString(m_process.endText()), tail(m_logPath));
                return false;
            }
            if (bus->isServiceRegistered(QStringLiteral("app.velmora.Velmora"))
                && bus->isServiceRegistered(QStringLiteral("org.mpris.MediaPlayer2.velmora")) && tray.embedded("velmora")) {
                sleepFor(2);
                return true;
            }
            QThread::usleep(20000);
        }
        *error = QStringLiteral("velmora was not on the bus with its icon in the tray within 20 s");
        return false;
    }

    Child& process() { return m_process; }
    pid_t pid() const { return m_process.pid(); }

    QDBusPendingCall sendPlay(const QString& stationId)
    {
        return QDBusConnection::sessionBus().asyncCall(
            intentCall(QString::fromLatin1(PlayStationIntent::name), {{QStringLiteral("station"), stationId}}), 15000);
    }
    bool play(const QString& stationId) { return answered(sendPlay(stationId)); }
    bool stop()
    {
        return answered(QDBusConnection::sessionBus().asyncCall(intentCall(QString::fromLatin1(StopRadioIntent::name), {}),
                                                                 15000));
    }

    static bool answered(QDBusPendingCall call)
    {
        call.waitForFinished();
        return !call.isError();
    }

    // MPRIS PlaybackStatus ("Playing", "Stopped"), or empty when it does not answer.
    QString playbackStatus() { return mprisProperty(QStringLiteral("PlaybackStatus")).toString(); }
    QString title()
    {
        return mprisProperty(QStringLiteral("Metadata")).toMap().value(QStringLiteral("xesam:title")).toString();
    }

    void quit() { m_process.end(SIGTERM); }

private:
    static QDBusMessage intentCall(const QString& intent, const QVariantMap& parameters)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("app.velmora.Velmora"),
                                                           QStringLiteral("/app/velmora/Velmora"),
                                                           QStringLiteral("app.velmora.Velmora.Intents"),
                                                           QStringLiteral("Perform"));
        call << intent << parameters;
        return call;
    }

    static QVariant mprisProperty(const QString& name)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.mpris.MediaPlayer2.velmora"),
                                                           QStringLiteral("/org/mpris/MediaPlayer2"),
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
        call << QStringLiteral("org.mpris.MediaPlayer2.Player") << name;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
        if (value.canConvert<QDBusArgument>()) {
            QVariantMap map;
            value.value<QDBusArgument>() >> map;
            return map;
        }
        return value;
    }

    QString m_executable;
    QString m_configDir;
    QString m_logPath;
    Child m_process;
};

// --- the rounds ----------------------------------------------------------------

struct Figures {
    std::vector<double> cpu, peakMiB;
    std::vector<double> steadyCpu; // per 60 s, leaving out the start (the first settle() seconds)
    std::vector<double> idleMiB, afterStopMiB;         // Velmora only: VmRSS
    std::vector<double> idleAnonMiB, afterStopAnonMiB; // and RssAnon
    std::vector<double> firstAudio, nextAudio; // play → first audio; nextAudio: Velmora's second play
    ThreadCosts threads;
    ThreadCosts steadyThreads; // the same, leaving out the start
    int failures = 0;
};

struct Bench {
    QString velmoraPath;
    QString configDir;
    QString workDir;
    QJsonObject basePreferences; // stream bases on the broadcaster
    bench::TrayWatcher* tray = nullptr;
    double seconds = 60;
    int launches = 0;

    // Seconds after the start left out of the steady CPU figure.
    double settle() const { return std::min(10.0, seconds / 2); }

    // The process and its threads once the start has settled, and when.
    struct Settled {
        ProcSample process;
        std::map<int, ThreadSample> threads;
        double at = 0;
    };

    // Waits out the round, sampling the process once the start has settled.
    std::optional<Settled> waitRound(Child& process, Clock::time_point start)
    {
        std::optional<Settled> settled;
        while (since(start) < seconds && process.running()) {
            if (!settled && since(start) >= settle())
                if (const auto sample = sampleProcess(process.pid()))
                    settled = Settled{*sample, sampleThreads(process.pid()), since(start)};
            QThread::usleep(50000);
        }
        return settled;
    }

    QString logPath() const { return workDir + QStringLiteral("/velmora-%1.log").arg(launches); }

    QJsonObject preferences(const Stream& stream, const QString& sink) const
    {
        QJsonObject p = basePreferences;
        p.insert(QStringLiteral("audioSink"), sink);
        p.insert(QStringLiteral("streamQuality"), rawValue(stream.quality));
        return p;
    }

    void complain(const char* who, const Stream& stream, const QString& text)
    {
        std::fprintf(stderr, "bench_app: %s, %s: %s\n", who, stream.label, qPrintable(text));
    }

    // One round of Velmora playing a stream into the fake sink, or with an
    // empty `sink` into the desktop's default output.
    void velmoraRound(const Stream& stream, Figures& f, const QString& sink = QString::fromLatin1(fakeSink))
    {
        ++launches;
        Velmora app(velmoraPath, configDir, logPath());
        QString error;
        if (!app.launch(preferences(stream, sink), *tray, &error)) {
            complain("velmora", stream, error);
            ++f.failures;
            return;
        }
        const auto idle = sampleProcess(app.pid());
        const auto threadsBefore = sampleThreads(app.pid());
        const auto start = Clock::now();
        if (!app.play(stream.stationId)) {
            complain("velmora", stream, QStringLiteral("the play request got no reply"));
            ++f.failures;
            return;
        }
        const auto settled = waitRound(app.process(), start);
        const auto playing = sampleProcess(app.pid());
        const auto threadsAfter = sampleThreads(app.pid());
        const double stretch = since(start);
        const QString status = app.playbackStatus();
        if (!idle || !playing || status != QLatin1String("Playing")) {
            complain("velmora", stream,
                     QStringLiteral("not playing at the end of the round (%1, status \"%2\"):\n%3")
                         .arg(QString::fromStdString(app.process().endText()), status, tail(logPath())));
            ++f.failures;
            return;
        }
        app.stop();
        sleepFor(afterStopSeconds);
        const auto stopped = sampleProcess(app.pid());
        app.quit();
        f.cpu.push_back((playing->cpuSeconds - idle->cpuSeconds) * 60 / stretch);
        if (settled)
            f.steadyCpu.push_back((playing->cpuSeconds - settled->process.cpuSeconds) * 60 / (stretch - settled->at));
        f.peakMiB.push_back(double(playing->peakRssKiB) / mib);
        f.idleMiB.push_back(double(idle->rssKiB) / mib);
        f.idleAnonMiB.push_back(double(idle->rssAnonKiB) / mib);
        if (stopped) {
            f.afterStopMiB.push_back(double(stopped->rssKiB) / mib);
            f.afterStopAnonMiB.push_back(double(stopped->rssAnonKiB) / mib);
        }
        f.threads.add(threadsBefore, threadsAfter, stretch);
        if (settled)
            f.steadyThreads.add(settled->threads, threadsAfter, stretch - settled->at);
    }

    // One round of a reference player, started as the round starts.
    void referenceRound(const char* who, const std::vector<std::string>& args, Figures& f, const Stream& stream)
    {
        Child child;
        const auto start = Clock::now();
        child.start(args, "/dev/null", (workDir + QStringLiteral("/reference.log")).toStdString());
        const auto settled = waitRound(child, start);
        const auto sample = sampleProcess(child.pid());
        const auto threads = sampleThreads(child.pid());
        const double stretch = since(start);
        if (!sample || !child.running()) {
            complain(who, stream, QStringLiteral("ended early (%1)").arg(QString::fromStdString(child.endText())));
            ++f.failures;
            return;
        }
        child.end(SIGINT);
        f.cpu.push_back(sample->cpuSeconds * 60 / stretch);
        if (settled)
            f.steadyCpu.push_back((sample->cpuSeconds - settled->process.cpuSeconds) * 60 / (stretch - settled->at));
        f.peakMiB.push_back(double(sample->peakRssKiB) / mib);
        f.threads.add({}, threads, stretch);
        if (settled)
            f.steadyThreads.add(settled->threads, threads, stretch - settled->at);
    }

    // Velmora's first play in a fresh process, then a second one after a stop.
    void velmoraStarts(const Stream& stream, Figures& f)
    {
        ++launches;
        const QString pcm = workDir + QStringLiteral("/velmora.pcm");
        QFile::remove(pcm);
        Velmora app(velmoraPath, configDir, logPath());
        QString error;
        const QString sink = QStringLiteral("filesink location=\"%1\" sync=true buffer-mode=unbuffered").arg(pcm);
        if (!app.launch(preferences(stream, sink), *tray, &error)) {
            complain("velmora", stream, error);
            ++f.failures;
            return;
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            QFile::remove(pcm);
            const auto start = Clock::now();
            QDBusPendingCall call = app.sendPlay(stream.stationId);
            const auto audio = firstByte(pcm, start, 15, [&] { return app.process().running(); });
            const bool replied = Velmora::answered(call);
            if (!audio || !replied) {
                complain("velmora", stream,
                         QStringLiteral("no audio within 15 s of the play request%1:\n%2")
                             .arg(replied ? QString() : QStringLiteral(", and no reply"), tail(logPath())));
                ++f.failures;
                return;
            }
            (attempt == 0 ? f.firstAudio : f.nextAudio).push_back(*audio);
            sleepFor(0.5);
            app.stop();
            sleepFor(1);
        }
        app.quit();
    }

    void referenceStart(const char* who, const std::vector<std::string>& args, const QString& pcm, bool toStdout,
                        Figures& f, const Stream& stream)
    {
        QFile::remove(pcm);
        Child child;
        const auto start = Clock::now();
        child.start(args, toStdout ? pcm.toStdString() : "/dev/null", (workDir + QStringLiteral("/reference.log")).toStdString());
        // Standard output is created by the fork at once; wait for bytes in it.
        const auto audio = firstByte(pcm, start, 15, [&] { return child.running(); });
        child.end(SIGINT);
        if (!audio) {
            complain(who, stream, QStringLiteral("no audio within 15 s"));
            ++f.failures;
            return;
        }
        f.firstAudio.push_back(*audio);
    }
};

// playbin into `sink`, or with none named into the desktop's default output.
std::vector<std::string> playbinArgs(const std::string& url, const std::string& sink)
{
    std::vector<std::string> args{"gst-launch-1.0", "-q", "playbin", "uri=" + url};
    if (!sink.empty())
        args.push_back("audio-sink=" + sink);
    return args;
}

// A decoder alone, into mpg123's dummy output (no device, no clock: paced by
// the live stream alone).
std::vector<std::string> mpg123Args(const std::string& url) { return {"mpg123", "-q", "-o", "dummy", url}; }

// For the first-audio runs: the decoded samples on standard output.
std::vector<std::string> mpg123StdoutArgs(const std::string& url) { return {"mpg123", "-q", "-s", url}; }

const char* verdict(bool pass) { return pass ? "pass" : "FAIL"; }

double ratio(double a, double b) { return b > 0 ? a / b : 0; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::fputs("bench_app: needs an X display and a session bus of its own; run it as\n"
                   "  tests/support/session-run build/bench_app [--short]\n",
                   stderr);
        return 2;
    }
    const QStringList args = QCoreApplication::arguments();
    const bool quick = args.contains(QLatin1String("--short"));
    // Only the rounds into the sound servers (for tuning the output).
    const bool serversOnly = args.contains(QLatin1String("--servers-only"));
    double seconds = quick ? 10 : 60;
    int rounds = quick ? 1 : 3;
    int starts = quick ? 3 : 5;
    int switches = 200;
    auto option = [&](const char* name, auto& value) {
        if (const qsizetype i = args.indexOf(QLatin1String(name)); i > 0 && i + 1 < args.size())
            value = static_cast<std::remove_reference_t<decltype(value)>>(args.value(i + 1).toDouble());
    };
    option("--seconds", seconds);
    option("--rounds", rounds);
    option("--starts", starts);
    option("--switches", switches);
    for (const char* tool : {"gst-launch-1.0", "mpg123", "trayer", "pulseaudio", "pipewire", "wireplumber",
                             "pipewire-pulse", "pactl"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "bench_app: %s is not installed (deps/test.txt lists it)\n", tool);
            return 2;
        }
    }

    // The catalog's paths, served by the broadcaster (the catalog with its
    // default bases gives the paths; the bases are then pointed at the broadcaster).
    QJsonObject paths;
    {
        test::FakePreferences defaults;
        auto live = [](const char* file, int kbps, bool titles) {
            QJsonObject entry{{"file", file}, {"bitrate", kbps}, {"burst", 65536}, {"startAt", 10001}, {"metaint", 16000},
                              {"name", "Velmora bench"}};
            if (titles) {
                entry.insert(QStringLiteral("titles"), QJsonArray{"Umelec - Prvá", "Umelec - Druhá", "Umelec - Tretia"});
                entry.insert(QStringLiteral("interval"), 10);
            }
            return entry;
        };
        for (const Station& station : allStations()) {
            const bool slovak = !station.nowPlayingUrl;
            const bool aacHigh = station.highStreamUrl.path().endsWith(QLatin1String(".aac"));
            paths.insert(station.normalStreamUrl.path(), live("tone-440-128.mp3", 128, slovak));
            paths.insert(station.highStreamUrl.path(),
                         aacHigh ? live("tone-440.aac", 128, slovak) : live("tone-440-256.mp3", 256, slovak));
            if (station.nowPlayingUrl)
                paths.insert(station.nowPlayingUrl->path(),
                             QJsonObject{{"body", test::Broadcaster::nowPlaying(QStringLiteral("Interpret"),
                                                                                QStringLiteral("Skladba"))}});
        }
    }
    test::Broadcaster broadcaster(QJsonObject{{"paths", paths}});
    if (!broadcaster.isRunning()) {
        std::fprintf(stderr, "bench_app: broadcaster: %s\n", qPrintable(broadcaster.errorText()));
        return 1;
    }
    const QString base = broadcaster.baseUrl().toString();
    QStringList stationIds;
    for (const Station& station : allStations())
        stationIds.append(station.id);

    QTemporaryDir work;
    Bench b;
    b.velmoraPath = QCoreApplication::applicationDirPath() + QStringLiteral("/velmora");
    b.configDir = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    b.workDir = work.path();
    b.seconds = seconds;
    b.basePreferences = {{"slovakStreamBase", base}, {"czechStreamBase", base}, {"nowPlayingServiceBase", base}};

    const Stream mp3{"MP3", QStringLiteral("devin"), StreamQuality::normal,
                     broadcaster.url(QStringLiteral("/Devin_128.mp3")).toString().toStdString()};
    const Stream aac{"AAC", QStringLiteral("radiozurnal"), StreamQuality::high,
                     broadcaster.url(QStringLiteral("/radiozurnal_high.aac")).toString().toStdString()};
    const std::string sinkArg = fakeSink;

    Child trayer;
    trayer.start({"trayer", "--edge", "bottom", "--align", "left", "--widthtype", "pixel", "--width", "200"});
    sleepFor(0.8);
    bench::TrayWatcher tray;
    b.tray = &tray;

    // GStreamer's registry is built on its first use in this fresh home: not
    // by the first player measured.
    {
        Child warm;
        warm.start({"gst-inspect-1.0", "mpg123audiodec"});
        for (int i = 0; i < 6000 && warm.running(); ++i)
            QThread::usleep(10000);
    }

    std::printf("app benchmark: %d round(s) of %.0f s per program and format, live-paced 128 kbit/s streams "
                "from the test broadcaster (64 KiB burst from mid-frame), sink \"%s\"\n",
                rounds, seconds, fakeSink);
    std::fflush(stdout);

    std::map<std::string, Figures> fig; // "velmora MP3", "playbin AAC", "mpg123 MP3"
    for (int round = 0; round < (serversOnly ? 0 : rounds); ++round) {
        for (const Stream* s : {&mp3, &aac}) {
            const std::string fmt = s->label;
            std::vector<std::function<void()>> runs{
                [&] { b.velmoraRound(*s, fig["velmora " + fmt]); },
                [&] { b.referenceRound("playbin", playbinArgs(s->url, sinkArg), fig["playbin " + fmt], *s); },
            };
            if (s == &mp3)
                runs.push_back([&] { b.referenceRound("mpg123", mpg123Args(s->url), fig["mpg123 " + fmt], *s); });
            // Every other round the other way round, so that a drifting machine
            // favours nobody.
            if (round % 2)
                std::reverse(runs.begin(), runs.end());
            for (auto& run : runs)
                run();
            std::printf("  round %d %s: velmora %.2f s, %.1f MiB | playbin %.2f s, %.1f MiB", round + 1, s->label,
                        fig["velmora " + fmt].cpu.empty() ? 0 : fig["velmora " + fmt].cpu.back(),
                        fig["velmora " + fmt].peakMiB.empty() ? 0 : fig["velmora " + fmt].peakMiB.back(),
                        fig["playbin " + fmt].cpu.empty() ? 0 : fig["playbin " + fmt].cpu.back(),
                        fig["playbin " + fmt].peakMiB.empty() ? 0 : fig["playbin " + fmt].peakMiB.back());
            if (s == &mp3)
                std::printf(" | mpg123 %.2f s, %.1f MiB", fig["mpg123 MP3"].cpu.empty() ? 0 : fig["mpg123 MP3"].cpu.back(),
                            fig["mpg123 MP3"].peakMiB.empty() ? 0 : fig["mpg123 MP3"].peakMiB.back());
            std::printf(" (CPU per 60 s, peak)\n");
            std::fflush(stdout);
        }
    }

    // Into real sound servers: MP3 into a null sink of PulseAudio and of
    // PipeWire, the default of a server of the benchmark's own, Velmora with
    // no audioSink setting and playbin with no sink named, as on a desktop;
    // the players reach the server through PULSE_SERVER while it lives.
    std::vector<std::string> serverKeys;
    for (const auto kind : {test::SoundServer::Kind::pulseAudio, test::SoundServer::Kind::pipeWire}) {
        const char* const serverName = kind == test::SoundServer::Kind::pipeWire ? "PipeWire" : "PulseAudio";
        const auto server = test::SoundServer::start(kind, {QStringLiteral("velmora_bench")});
        if (!server->running) {
            std::fprintf(stderr, "bench_app: %s did not start:\n%s\n", serverName, qPrintable(server->log()));
            continue;
        }
        const std::string v = std::string("velmora MP3 ") + serverName, p = std::string("playbin MP3 ") + serverName;
        serverKeys.push_back(v);
        serverKeys.push_back(p);
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::function<void()>> runs{
                [&] { b.velmoraRound(mp3, fig[v], QString()); },
                [&] { b.referenceRound("playbin", playbinArgs(mp3.url, ""), fig[p], mp3); },
            };
            if (round % 2)
                std::reverse(runs.begin(), runs.end());
            for (auto& run : runs)
                run();
            std::printf("  round %d MP3 into %s: velmora %.2f s | playbin %.2f s (CPU per 60 s)\n", round + 1,
                        serverName, fig[v].cpu.empty() ? 0 : fig[v].cpu.back(),
                        fig[p].cpu.empty() ? 0 : fig[p].cpu.back());
            std::fflush(stdout);
        }
    }

    // Play → first audio, alternating.
    const QString pcm = work.filePath(QStringLiteral("reference.pcm"));
    for (int i = 0; i < (serversOnly ? 0 : starts); ++i) {
        for (const Stream* s : {&mp3, &aac}) {
            const std::string fmt = s->label;
            const std::string fileSink = "filesink location=" + pcm.toStdString() + " sync=true buffer-mode=unbuffered";
            std::vector<std::function<void()>> runs{
                [&] { b.velmoraStarts(*s, fig["velmora " + fmt]); },
                [&] { b.referenceStart("playbin", playbinArgs(s->url, fileSink), pcm, false, fig["playbin " + fmt], *s); },
            };
            if (s == &mp3)
                runs.push_back([&] { b.referenceStart("mpg123", mpg123StdoutArgs(s->url), pcm, true, fig["mpg123 MP3"], *s); });
            if (i % 2)
                std::reverse(runs.begin(), runs.end());
            for (auto& run : runs)
                run();
        }
    }
    std::printf("  %d starts of each measured\n", starts);
    std::fflush(stdout);

    // Station switches.
    struct {
        double idle = 0, playing = 0, afterSwitches = 0, peak = 0, afterStop = 0;
        double idleAnon = 0, afterStopAnon = 0;
        int sent = 0, replies = 0;
        std::string end = "running";
        QString status, title;
        int openConnections = -1;
        bool ran = false;
    } sw;
    if (!serversOnly) {
        ++b.launches;
        Velmora velmora(b.velmoraPath, b.configDir, b.logPath());
        QString error;
        if (!velmora.launch(b.preferences(mp3, QString::fromLatin1(fakeSink)), tray, &error)) {
            std::fprintf(stderr, "bench_app: station switches: %s\n", qPrintable(error));
        } else {
            sw.ran = true;
            const pid_t pid = velmora.pid();
            auto rss = [pid] { const auto s = sampleProcess(pid); return s ? double(s->rssKiB) / mib : 0.0; };
            auto anon = [pid] { const auto s = sampleProcess(pid); return s ? double(s->rssAnonKiB) / mib : 0.0; };
            sw.idle = rss();
            sw.idleAnon = anon();
            velmora.play(mp3.stationId);
            sleepFor(3);
            sw.playing = rss();
            const double pauses[] = {0.015, 0.6, 0.04, 0.3, 0.08, 0.15, 0.02, 0.45};
            for (int k = 0; k < switches; ++k) {
                ++sw.sent;
                if (velmora.play(stationIds[k % stationIds.size()]))
                    ++sw.replies;
                if (!velmora.process().running())
                    break;
                sleepFor(pauses[k % std::size(pauses)]);
            }
            if (velmora.process().running()) {
                velmora.play(mp3.stationId);
                sleepFor(5);
                sw.status = velmora.playbackStatus();
                sw.title = velmora.title();
                if (const auto s = sampleProcess(pid)) {
                    sw.afterSwitches = double(s->rssKiB) / mib;
                    sw.peak = double(s->peakRssKiB) / mib;
                }
                velmora.stop();
                sleepFor(afterStopSeconds);
                sw.afterStop = rss();
                sw.afterStopAnon = anon();
                int open = 0;
                for (const QString& path : paths.keys())
                    open += std::max(0, broadcaster.openConnectionCount(path));
                sw.openConnections = open;
            }
            sw.end = velmora.process().running() ? "alive" : velmora.process().endText();
            if (sw.end != "alive")
                std::fprintf(stderr, "bench_app: velmora died during the switches (%s):\n%s\n", sw.end.c_str(),
                             qPrintable(tail(b.logPath())));
            velmora.quit();
        }
    }
    trayer.end();

    // The table.
    auto med = [&](const std::string& key, std::vector<double> Figures::*field) { return median(fig[key].*field); };
    // One row: Velmora, playbin, mpg123 (absent: "-"), the ratio to playbin, the target and its verdict.
    auto row = [](const std::string& label, const char* format, double v, double p, std::optional<double> m,
                  const char* target = "", std::optional<bool> pass = std::nullopt) {
        auto cell = [format](std::optional<double> x) {
            char text[32] = "-";
            if (x)
                std::snprintf(text, sizeof text, format, *x);
            return std::string(text);
        };
        std::printf("%-40s %9s %9s %9s %11.2f  %-9s %s\n", label.c_str(), cell(v).c_str(), cell(p).c_str(),
                    cell(m).c_str(), ratio(v, p), target, pass ? verdict(*pass) : "");
    };
    std::printf("\n%-40s %9s %9s %9s %11s  target\n", "medians", "velmora", "playbin", "mpg123", "vel/playbin");
    const std::vector<const Stream*> measured = serversOnly ? std::vector<const Stream*>{} : std::vector<const Stream*>{&mp3, &aac};
    for (const Stream* s : measured) {
        const std::string fmt = s->label;
        const std::string v = "velmora " + fmt, p = "playbin " + fmt, m = "mpg123 " + fmt;
        auto ofMpg = [&](std::vector<double> Figures::*field) {
            return s == &mp3 ? std::optional<double>(med(m, field)) : std::nullopt;
        };
        const double cv = med(v, &Figures::cpu), cp = med(p, &Figures::cpu);
        row(fmt + " CPU s per 60 s", "%.3f", cv, cp, ofMpg(&Figures::cpu), "<= 0.35x", cp > 0 && ratio(cv, cp) <= 0.35);
        row(fmt + "   steady (after the first " + std::to_string(int(b.settle())) + " s)", "%.3f",
            med(v, &Figures::steadyCpu), med(p, &Figures::steadyCpu), ofMpg(&Figures::steadyCpu));
        const double mv = med(v, &Figures::peakMiB);
        row(fmt + " peak memory MiB (VmHWM)", "%.1f", mv, med(p, &Figures::peakMiB), ofMpg(&Figures::peakMiB),
            "<= 45 MiB", mv > 0 && mv <= 45);
        const double av = med(v, &Figures::firstAudio), nv = med(v, &Figures::nextAudio), ap = med(p, &Figures::firstAudio);
        row(fmt + " play -> first audio s, first play", "%.3f", av, ap, ofMpg(&Figures::firstAudio), "<= 0.9x",
            av > 0 && ratio(av, ap) <= 0.9);
        row(fmt + " play -> first audio s, next play", "%.3f", nv, ap, std::nullopt, "<= 0.9x",
            nv > 0 && ratio(nv, ap) <= 0.9);
        const double idle = med(v, &Figures::idleMiB), stopped = med(v, &Figures::afterStopMiB);
        // The libraries loaded for playing stay mapped: RSS is for the record.
        std::printf("%-40s %9.1f -> %.1f MiB 5 s after a stop (%+.1f)\n", (fmt + " RSS MiB idle").c_str(), idle,
                    stopped, stopped - idle);
        const double anonIdle = med(v, &Figures::idleAnonMiB), anonStopped = med(v, &Figures::afterStopAnonMiB);
        std::printf("%-40s %9.1f -> %.1f MiB 5 s after a stop (%+.1f)    <= +6 MiB %s\n",
                    (fmt + " RssAnon MiB idle").c_str(), anonIdle, anonStopped, anonStopped - anonIdle,
                    verdict(anonStopped > 0 && anonStopped - anonIdle <= 6));
    }
    if (!serversOnly) {
        const double cv = med("velmora MP3", &Figures::cpu), cm = med("mpg123 MP3", &Figures::cpu);
        std::printf("%-40s %9.3f %9s %9.3f %11s  %-9s %s (velmora/mpg123 %.2f)\n", "MP3 CPU against mpg123 -o dummy",
                    cv, "", cm, "", "<= 1.5x", verdict(cm > 0 && ratio(cv, cm) <= 1.5), ratio(cv, cm));
    }
    for (size_t i = 0; i + 1 < serverKeys.size(); i += 2) {
        const Figures& v = fig[serverKeys[i]];
        const Figures& p = fig[serverKeys[i + 1]];
        const std::string server = serverKeys[i].substr(std::string("velmora MP3 ").size());
        // A radio plays for hours: the start's burst of work counts for the
        // record, the steady rate is what the target holds.
        row("MP3 into " + server + ": wake-ups/s, whole round", "%.1f", v.threads.wakeupsPerSecond(),
            p.threads.wakeupsPerSecond(), std::nullopt);
        const double wv = v.steadyThreads.wakeupsPerSecond(), wp = p.steadyThreads.wakeupsPerSecond();
        row("MP3 into " + server + ":   steady (after " + std::to_string(int(b.settle())) + " s)", "%.1f", wv, wp,
            std::nullopt, "<= 15/s", wv > 0 && wv <= 15);
        // Put aside by the scheduler rather than woken: a busy machine's share.
        row("MP3 into " + server + ":   of them put aside", "%.1f", v.steadyThreads.involuntaryPerSecond(),
            p.steadyThreads.involuntaryPerSecond(), std::nullopt);
        row("MP3 into " + server + ": CPU s per 60 s", "%.3f", median(v.cpu), median(p.cpu), std::nullopt);
        row("MP3 into " + server + ": peak memory MiB", "%.1f", median(v.peakMiB), median(p.peakMiB), std::nullopt);
    }
    if (sw.ran) {
        std::printf("%d station switches over D-Bus: %d/%d replies, velmora %s; RSS MiB idle %.1f, playing %.1f, "
                    "after the switches %.1f (peak %.1f), 5 s after a stop %.1f (%+.1f over idle); "
                    "RssAnon MiB idle %.1f, 5 s after the stop %.1f (%+.1f: %s); "
                    "status \"%s\", title \"%s\"; open connections after the stop: %d\n",
                    switches, sw.replies, sw.sent, sw.end.c_str(), sw.idle, sw.playing, sw.afterSwitches, sw.peak,
                    sw.afterStop, sw.afterStop - sw.idle,
                    sw.idleAnon, sw.afterStopAnon, sw.afterStopAnon - sw.idleAnon,
                    verdict(sw.afterStopAnon > 0 && sw.afterStopAnon - sw.idleAnon <= 6),
                    qPrintable(sw.status), qPrintable(sw.title), sw.openConnections);
    }
    int failures = 0;
    for (const auto& [name, f] : fig)
        failures += f.failures;
    if (failures)
        std::printf("%d run(s) failed (see above); their figures are left out\n", failures);

    std::printf("\nwhere the CPU goes while playing (averaged over the rounds):\n");
    for (const char* key : {"velmora MP3", "playbin MP3", "mpg123 MP3", "velmora AAC", "playbin AAC"})
        if (!serversOnly)
            fig[key].threads.print(key);
    for (const std::string& key : serverKeys)
        fig[key].threads.print(key.c_str());
    std::printf("\nthe same into the sound servers, leaving out the first %d s:\n", int(b.settle()));
    for (const std::string& key : serverKeys)
        fig[key].steadyThreads.print(key.c_str());
    return failures || (sw.ran && sw.end != "alive") ? 1 : 0;
}
