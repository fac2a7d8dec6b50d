// SPDX-License-Identifier: GPL-3.0-or-later
// A stopped Velmora with its menu closed against a bare Qt program that shows
// only a tray icon with a menu, in the same run and the same tray (trayer):
// time from start to the icon being in the tray, CPU time and wake-ups (of
// every thread) over an idle stretch, and resident memory.
//
//   tests/support/session-run build/bench_idle [--seconds 60] [--rounds 5]
//
// (session-run gives it an X server, a session bus and empty XDG folders.)
#include "common/BenchSupport.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

using namespace velmora;

namespace {

// --- the reference program ---------------------------------------------------

int runReference(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The program has no window besides the tray menu, so closing one must not end the event loop;
    // it runs until stop() signals it.
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    {
        // The inner scope destroys the painter before QIcon takes the pixmap, since a pixmap
        // should not be copied while it is still being painted on.
        QPainter p(&pixmap);
        p.setBrush(Qt::white);
        p.setPen(Qt::black);
        p.drawRoundedRect(2, 7, 18, 12, 2, 2);
    }
    QMenu menu;
    for (const char* title : {"Play", "Stop", "Settings", "Quit"})
        menu.addAction(QString::fromLatin1(title));
    QSystemTrayIcon tray{QIcon(pixmap)};
    // The tray icon does not take ownership of the menu. Declared after it, the icon is destroyed
    // first and never points at a dead menu.
    tray.setContextMenu(&menu);
    tray.setToolTip(QStringLiteral("reference"));
    tray.show();
    return QApplication::exec();
}

// --- measuring ---------------------------------------------------------------

using bench::median;
using bench::sampleProcess;
using bench::TrayWatcher;

struct Program {
    const char* label;
    QString path;
    QStringList args;
    // Compared for equality with the first string of WM_CLASS, so it has to match exactly, case
    // included.
    QByteArray wmInstance;
};

// Seconds from start until the icon is in the tray; absent on a time-out.
std::optional<double> startUntilShown(QProcess& process, const Program& program, TrayWatcher& watcher)
{
    QElapsedTimer clock;
    // Started ahead of the launch, so creating the process counts towards the result.
    clock.start();
    process.start(program.path, program.args);
    if (!process.waitForStarted(5000))
        return std::nullopt;
    // The 20 seconds run from the launch, not from the moment waitForStarted() returned.
    while (clock.elapsed() < 20000) {
        if (watcher.embedded(program.wmInstance))
            return clock.nsecsElapsed() / 1e9;
        // Each check walks the X window tree, so the pause limits the load on the X server while a
        // program starts; it also makes the result coarser by about 2 ms.
        QThread::usleep(2000);
    }
    return std::nullopt;
}

// Asks politely, then kills; with both waits used up this blocks for about 10 seconds. A process
// that is not running is left alone, so any caller may use it on an error path.
void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the QCoreApplication below, because runReference() creates its own
    // QApplication and a process may hold only one application object.
    if (argc > 1 && !std::strcmp(argv[1], "--reference"))
        return runReference(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("bench_idle: needs an X display; run it as tests/support/session-run build/bench_idle\n", stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);
    int seconds = 60;
    int rounds = 5;
    const QStringList args = QCoreApplication::arguments();
    // The bound guarantees that args[i + 1] exists, so an option given last without a value is
    // ignored and the default stays.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds"))
            seconds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--rounds"))
            rounds = args[i + 1].toInt();
    }
    const QString dir = QCoreApplication::applicationDirPath();
    const Program velmora{"velmora", dir + QStringLiteral("/velmora"), {}, "velmora"};
    // The reference is this same executable started again with --reference. Qt takes the WM_CLASS
    // instance from the program's file name by default, so renaming the binary means changing the
    // string here too.
    const Program reference{"bare Qt tray", QCoreApplication::applicationFilePath(), {QStringLiteral("--reference")},
                            "bench_idle"};

    QProcess trayer;
    trayer.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                                            QStringLiteral("left"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                                            QStringLiteral("--width"), QStringLiteral("200")});
    if (!trayer.waitForStarted(5000)) {
        std::fputs("bench_idle: trayer does not start (Debian package trayer)\n", stderr);
        return 2;
    }
    // waitForStarted() only tells that the process exists; the pause gives it time to set up its
    // tray before the first icon looks for one.
    QThread::msleep(800);
    TrayWatcher watcher;

    // Start-up, alternating, one program at a time.
    std::vector<double> startVelmora, startReference;
    // Alternating within a round spreads slow changes in machine load over both programs.
    for (int round = 0; round < rounds; ++round) {
        for (const Program* p : {&velmora, &reference}) {
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            const auto shown = startUntilShown(process, *p, watcher);
            if (!shown) {
                std::fprintf(stderr, "bench_idle: %s never showed its icon\n", p->label);
                stop(process);
                stop(trayer);
                return 1;
            }
            (p == &velmora ? startVelmora : startReference).push_back(*shown);
            // The old process must be gone before the next launch: the watcher knows a program
            // only by its instance name and would take a leftover icon for the new one.
            stop(process);
            QThread::msleep(300);
        }
    }

    // Idle: both side by side, after a settling second.
    QProcess idleVelmora, idleReference;
    idleVelmora.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    idleReference.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Only success matters here and the times are dropped. The reference is launched once the
    // first icon is in the tray.
    if (!startUntilShown(idleVelmora, velmora, watcher) || !startUntilShown(idleReference, reference, watcher)) {
        std::fputs("bench_idle: an icon did not show for the idle run\n", stderr);
        return 1;
    }
    QThread::sleep(3);
    // Both programs are sampled in the same order before and after the sleep, so their intervals
    // are about equally long.
    const auto v0 = sampleProcess(idleVelmora.processId());
    const auto r0 = sampleProcess(idleReference.processId());
    QThread::sleep(seconds);
    const auto v1 = sampleProcess(idleVelmora.processId());
    const auto r1 = sampleProcess(idleReference.processId());
    // Stopped only after the second samples, as a process's /proc entries disappear with it.
    stop(idleVelmora);
    stop(idleReference);
    stop(trayer);
    if (!v0 || !v1 || !r0 || !r1) {
        std::fputs("bench_idle: could not read /proc\n", stderr);
        return 1;
    }

    // The counters are running totals, so the difference leaves out start-up costs. They advance
    // in clock ticks: at 100 ticks a second, 3 ticks show as 0.030.
    const double cpuV = v1->cpuSeconds - v0->cpuSeconds;
    const double cpuR = r1->cpuSeconds - r0->cpuSeconds;
    // Covers the threads alive at each sample, so it reads as wake-ups as long as the set of
    // threads stays the same.
    const long long wakeV = v1->contextSwitches - v0->contextSwitches;
    const long long wakeR = r1->contextSwitches - r0->contextSwitches;
    std::printf("idle benchmark: %d s idle, %d start-up rounds (medians)\n", seconds, rounds);
    // The column widths repeat those of the two row formats below; change them together.
    std::printf("%-14s %14s %16s %12s %14s\n", "program", "start->icon s", "CPU s idle", "wake-ups", "RSS MiB");
    // Memory is the resident size at the end of the idle stretch: 52224 KiB prints as 51.0.
    std::printf("%-14s %14.3f %16.3f %12lld %14.1f\n", velmora.label, median(startVelmora), cpuV, wakeV,
                v1->rssKiB / 1024.0);
    std::printf("%-14s %14.3f %16.3f %12lld %14.1f\n", reference.label, median(startReference), cpuR, wakeR,
                r1->rssKiB / 1024.0);
    // The lower bounds keep the divisions defined: with --rounds 0 both medians are 0 and the
    // start ratio prints as 0.00.
    std::printf("ratios velmora/reference: start %.2f, RSS %.2f (target <= 1.3), CPU %.3f s vs %.3f s, "
                "wake-ups %lld vs %lld (target: none)\n",
                median(startVelmora) / std::max(1e-9, median(startReference)),
                double(v1->rssKiB) / std::max(1LL, r1->rssKiB), cpuV, cpuR, wakeV, wakeR);
    // The targets are only printed; a ratio above 1.3 still exits with 0.
    return 0;
}
