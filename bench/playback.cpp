// SPDX-License-Identifier: GPL-3.0-or-later
// What playing a live stream costs through Player, against GStreamer's own
// player on the same stream in the same run.
//
// The test broadcaster serves a live-paced 128 kbit/s MP3 stream with ICY
// titles. Rounds alternate between
//   - Player, in a child process of this program (so that its CPU time and
//     peak memory are its own), writing into "fakesink sync=true", and
//   - gst-launch-1.0 -q playbin uri=… audio-sink="fakesink sync=true".
// Then a few short starts of each measure the time from launch to audio: for
// the child, until Player reports that audio began; for gst-launch (run with
// -m), until playbin reaches PLAYING. Last, a title flood (a new title in
// every 64-byte metadata interval, hundreds a second) shows that memory stays
// flat while titles pour in.
//
//   bench_playback [--short] [--seconds N] [--rounds N]
//
// --short: 10-second rounds, one of each, for quick runs.
#include "common/BenchSupport.h"
#include "platform/PlatformService.h"
#include "playback/Player.h"
#include "support/Broadcaster.h"
#include "support/FakePreferences.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using bench::median;

namespace {

constexpr const char* sink = "fakesink sync=true";

long currentRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// GStreamer plugins mapped into this process.
int loadedPlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (line.contains("/gstreamer-1.0/libgst"))
            files.insert(line.mid(line.indexOf('/')));
    }
    return int(files.size());
}

// The hidden child mode: plays `url` through Player for `seconds` and prints
// what it saw.
int runChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QUrl url(args.value(2));
    const double seconds = args.value(3).toDouble();
    const bool flood = args.value(4) == QLatin1String("flood");

    test::FakePreferences preferences;
    preferences.setString(QStringLiteral("audioSink"), QString::fromLatin1(sink));
    Player player;
    QElapsedTimer sincePlay;
    int titles = 0;
    long rssEarly = -1;
    player.onAudioStarted = [&] {
        std::printf("audio %.4f\n", double(sincePlay.nsecsElapsed()) / 1e9);
        std::fflush(stdout);
    };
    player.onStreamTitle = [&](const QString&) { ++titles; };
    player.onFailure = [&] {
        std::printf("failure\n");
        std::fflush(stdout);
        app.exit(1);
    };
    if (flood)
        QTimer::singleShot(3000, &app, [&] { rssEarly = currentRssKiB(); });
    QTimer::singleShot(int(seconds * 1000), &app, [&] {
        std::printf("titles %d rss-early %ld rss-end %ld\n", titles, rssEarly, currentRssKiB());
        std::fflush(stdout);
        player.stop();
        app.quit();
    });
    // A player that has not played yet must carry none of GStreamer's weight.
    std::printf("plugins-before-play %d\n", loadedPlugins());
    std::fflush(stdout);
    sincePlay.start();
    player.play(url, true);
    return app.exec();
}

struct Run {
    bool ok = false;
    double cpuSeconds = 0;
    double maxRssMiB = 0;
    std::optional<double> audioAfterLaunch; // seconds from spawn to the audio line
    std::string output;
};

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// Runs `argv` with its stdout on a pipe; `isAudio` tells the line that says
// audio began. The process gets SIGINT after `limit` seconds if still running.
Run spawn(const std::vector<std::string>& args, double limit, const std::function<bool(const std::string&)>& isAudio,
          bool stopAtAudio = false)
{
    Run run;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDERR_FILENO);
        velmora::bench::execInChild(args);
    }
    close(out[1]);
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    bool signalled = false;
    std::string pending;
    for (;;) {
        pollfd fd{out[0], POLLIN, 0};
        const int ready = ::poll(&fd, 1, 20);
        if (ready > 0) {
            char buffer[4096];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            pending.append(buffer, size_t(n));
            run.output.append(buffer, size_t(n));
            if (!run.audioAfterLaunch && isAudio(pending)) {
                run.audioAfterLaunch = elapsed();
                if (stopAtAudio && !signalled) {
                    kill(pid, SIGINT);
                    signalled = true;
                }
            }
            if (run.output.size() > (1 << 20))
                run.output.erase(0, run.output.size() - (1 << 16));
            if (pending.size() > 8192)
                pending.erase(0, pending.size() - 4096);
        }
        if (!signalled && elapsed() >= limit) {
            kill(pid, SIGINT);
            signalled = true;
        }
        if (signalled && elapsed() >= limit + 10)
            kill(pid, SIGKILL);
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
        run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
        run.maxRssMiB = double(usage.ru_maxrss) / 1024.0;
        run.ok = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
    }
    return run;
}

std::optional<double> childAudio(const std::string& output)
{
    const auto at = output.find("audio ");
    if (at == std::string::npos)
        return std::nullopt;
    return std::stod(output.substr(at + 6));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = args.contains(QLatin1String("--short"));
    double roundSeconds = quick ? 10 : 60;
    int rounds = quick ? 1 : 2;
    if (const qsizetype i = args.indexOf(QLatin1String("--seconds")); i > 0)
        roundSeconds = args.value(i + 1).toDouble();
    if (const qsizetype i = args.indexOf(QLatin1String("--rounds")); i > 0)
        rounds = args.value(i + 1).toInt();
    const int starts = quick ? 3 : 7;

    // Like a live Icecast stream: a burst on connect, then real time, with a
    // title every 10 seconds in 16 000-byte intervals.
    QJsonObject live = test::Broadcaster::stream(QStringLiteral("tone-440-128.mp3"),
                                                 {QStringLiteral("Umelec - Prvá"), QStringLiteral("Umelec - Druhá")},
                                                 16000, true);
    live.insert(QStringLiteral("burst"), 65536);
    live.insert(QStringLiteral("interval"), 10);
    QJsonArray floodTitles;
    for (int i = 0; i < 20000; ++i)
        floodTitles.append(QStringLiteral("Záplava - titul %1").arg(i));
    const QJsonObject flood{{"file", "tone-440-128.mp3"}, {"metaint", 64}, {"titles", floodTitles}, {"advance", "block"}};
    test::Broadcaster broadcaster(
        QJsonObject{{"paths", QJsonObject{{"/live.mp3", live}, {"/flood.mp3", flood}}}});
    if (!broadcaster.isRunning()) {
        std::fprintf(stderr, "broadcaster: %s\n", qPrintable(broadcaster.errorText()));
        return 1;
    }
    const std::string url = broadcaster.url(QStringLiteral("/live.mp3")).toString().toStdString();
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    const std::string sinkArg = std::string("audio-sink=") + sink;

    std::printf("playback: %d round(s) of %.0f s, live-paced 128 kbit/s MP3 from the test broadcaster\n", rounds,
                roundSeconds);
    std::vector<double> playerCpu, playerRss, refCpu, refRss;
    for (int round = 0; round < rounds; ++round) {
        const Run player = spawn({self, "--child", url, std::to_string(roundSeconds + 0.5)}, roundSeconds + 5,
                                 [](const std::string&) { return false; });
        const Run reference = spawn({"gst-launch-1.0", "-q", "playbin", "uri=" + url, sinkArg}, roundSeconds,
                                    [](const std::string&) { return false; });
        if (!player.ok || !reference.ok || player.output.find("failure") != std::string::npos) {
            std::fprintf(stderr, "a run failed:\n%s\n", player.output.c_str());
            return 1;
        }
        std::printf("  round %d: Player %.2f s CPU, %.1f MiB | playbin %.2f s CPU, %.1f MiB\n", round + 1,
                    player.cpuSeconds, player.maxRssMiB, reference.cpuSeconds, reference.maxRssMiB);
        std::fflush(stdout);
        playerCpu.push_back(player.cpuSeconds);
        playerRss.push_back(player.maxRssMiB);
        refCpu.push_back(reference.cpuSeconds);
        refRss.push_back(reference.maxRssMiB);
    }

    std::vector<double> playerLaunch, playerInternal, refLaunch;
    int pluginsBeforePlay = -1;
    for (int i = 0; i < starts; ++i) {
        const Run player = spawn({self, "--child", url, "1.5"}, 6, [](const std::string& out) {
            return out.find("audio ") != std::string::npos;
        });
        const Run reference = spawn({"gst-launch-1.0", "-m", "playbin", "uri=" + url, sinkArg}, 6,
                                    [](const std::string& out) {
                                        const auto at = out.find("\"playbin0\" (state-changed)");
                                        return at != std::string::npos
                                            && out.find("new-state=(GstState)playing", at) != std::string::npos;
                                    },
                                    true);
        if (player.audioAfterLaunch)
            playerLaunch.push_back(*player.audioAfterLaunch);
        if (const auto internal = childAudio(player.output))
            playerInternal.push_back(*internal);
        if (const auto at = player.output.find("plugins-before-play "); at != std::string::npos)
            pluginsBeforePlay = std::max(pluginsBeforePlay, std::stoi(player.output.substr(at + 20)));
        if (reference.audioAfterLaunch)
            refLaunch.push_back(*reference.audioAfterLaunch);
    }
    if (playerLaunch.empty() || refLaunch.empty()) {
        std::fprintf(stderr, "no audio measured\n");
        return 1;
    }

    const Run floodRun = spawn({self, "--child", broadcaster.url(QStringLiteral("/flood.mp3")).toString().toStdString(),
                                quick ? "8" : "20", "flood"},
                               quick ? 12 : 25, [](const std::string&) { return false; });
    int floodTitlesSeen = 0;
    long rssEarly = 0, rssEnd = 0;
    std::sscanf(floodRun.output.c_str() + std::min(floodRun.output.size(), floodRun.output.find("titles")),
                "titles %d rss-early %ld rss-end %ld", &floodTitlesSeen, &rssEarly, &rssEnd);

    const double cpuP = median(playerCpu), cpuR = median(refCpu);
    const double rssP = median(playerRss), rssR = median(refRss);
    const double audioP = median(playerLaunch), audioR = median(refLaunch);
    std::printf("\n%-34s %10s %10s %8s\n", "median", "Player", "playbin", "ratio");
    std::printf("%-34s %10.3f %10.3f %8.2f\n", "CPU s per round", cpuP, cpuR, cpuP / cpuR);
    std::printf("%-34s %10.1f %10.1f %8.2f\n", "peak RSS MiB", rssP, rssR, rssP / rssR);
    std::printf("%-34s %10.3f %10.3f %8.2f\n", "launch to audio s", audioP, audioR, audioP / audioR);
    std::printf("%-34s %10.3f\n", "  of which play() to audio s", median(playerInternal));
    std::printf("GStreamer plugins loaded before the first play: %d\n", pluginsBeforePlay);
    std::printf("title flood: %d titles reported, RSS %.1f MiB after 3 s, %.1f MiB at the end\n", floodTitlesSeen,
                double(rssEarly) / 1024.0, double(rssEnd) / 1024.0);
    return 0;
}
