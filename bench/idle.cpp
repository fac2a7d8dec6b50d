// A stopped Velmora with its menu closed against a bare Qt program that shows
// only a tray icon with a menu, in the same run and the same tray (trayer):
// time from start to the icon being in the tray, CPU time and wake-ups over an
// idle stretch, and resident memory.
//
//   tests/support/session-run build/bench_idle [--seconds 60] [--rounds 5]
//
// (session-run gives it an X server, a session bus and empty XDG folders.)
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

#include <unistd.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// --- the reference program ---------------------------------------------------

int runReference(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setBrush(Qt::white);
        p.setPen(Qt::black);
        p.drawRoundedRect(2, 7, 18, 12, 2, 2);
    }
    QMenu menu;
    for (const char* title : {"Play", "Stop", "Settings", "Quit"})
        menu.addAction(QString::fromLatin1(title));
    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.setContextMenu(&menu);
    tray.setToolTip(QStringLiteral("reference"));
    tray.show();
    return QApplication::exec();
}

// --- measuring ---------------------------------------------------------------

struct ProcSample {
    double cpuSeconds = 0;
    long long contextSwitches = 0;
    long long rssKiB = 0;
};

std::optional<ProcSample> sample(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!stat.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray statText = stat.readAll();
    // Fields after the command name, which may hold spaces.
    const QList<QByteArray> fields = statText.mid(statText.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    ProcSample s;
    s.cpuSeconds = (fields[11].toLongLong() + fields[12].toLongLong()) / ticks; // utime + stime
    for (const QByteArray& line : status.readAll().split('\n')) {
        const auto value = [&line] { return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong(); };
        if (line.startsWith("VmRSS:"))
            s.rssKiB = value();
        else if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
            s.contextSwitches += value();
    }
    return s;
}

// Finds a viewable window of the given pid's program embedded in a tray (a
// window whose WM_CLASS instance is `instance` and whose parent is not the
// root).
class TrayWatcher {
public:
    TrayWatcher() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~TrayWatcher() { xcb_disconnect(m_connection); }

    bool embedded(const QByteArray& instance) { return find(m_root, instance, false); }

private:
    bool find(xcb_window_t window, const QByteArray& instance, bool underParent)
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        if (!tree)
            return false;
        const int n = xcb_query_tree_children_length(tree);
        const xcb_window_t* children = xcb_query_tree_children(tree);
        bool found = false;
        for (int i = 0; i < n && !found; ++i) {
            if (underParent && matches(children[i], instance))
                found = true;
            else
                found = find(children[i], instance, true);
        }
        free(tree);
        return found;
    }
    bool matches(xcb_window_t window, const QByteArray& instance)
    {
        auto* attrs = xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attrs);
        if (!viewable)
            return false;
        auto* prop = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr);
        bool ok = false;
        if (prop) {
            const QByteArray value(static_cast<const char*>(xcb_get_property_value(prop)),
                                   xcb_get_property_value_length(prop));
            ok = value.split('\0').value(0) == instance;
            free(prop);
        }
        if (!ok)
            return false;
        auto* geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        // The tray's parent window of the icon is not the root: the tray embedded it.
        const bool small = geometry && geometry->width <= 64 && geometry->height <= 64;
        const bool inTray = geometry && geometry->root != 0;
        free(geometry);
        return small && inTray;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
};

struct Program {
    const char* label;
    QString path;
    QStringList args;
    QByteArray wmInstance;
};

// Seconds from start until the icon is in the tray; absent on a time-out.
std::optional<double> startUntilShown(QProcess& process, const Program& program, TrayWatcher& watcher)
{
    QElapsedTimer clock;
    clock.start();
    process.start(program.path, program.args);
    if (!process.waitForStarted(5000))
        return std::nullopt;
    while (clock.elapsed() < 20000) {
        if (watcher.embedded(program.wmInstance))
            return clock.nsecsElapsed() / 1e9;
        QThread::usleep(2000);
    }
    return std::nullopt;
}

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

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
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
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds"))
            seconds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--rounds"))
            rounds = args[i + 1].toInt();
    }
    const QString dir = QCoreApplication::applicationDirPath();
    const Program velmora{"velmora", dir + QStringLiteral("/velmora"), {}, "velmora"};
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
    QThread::msleep(800);
    TrayWatcher watcher;

    // Start-up, alternating, one program at a time.
    std::vector<double> startVelmora, startReference;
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
            stop(process);
            QThread::msleep(300);
        }
    }

    // Idle: both side by side, after a settling second.
    QProcess idleVelmora, idleReference;
    idleVelmora.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    idleReference.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!startUntilShown(idleVelmora, velmora, watcher) || !startUntilShown(idleReference, reference, watcher)) {
        std::fputs("bench_idle: an icon did not show for the idle run\n", stderr);
        return 1;
    }
    QThread::sleep(3);
    const auto v0 = sample(idleVelmora.processId());
    const auto r0 = sample(idleReference.processId());
    QThread::sleep(seconds);
    const auto v1 = sample(idleVelmora.processId());
    const auto r1 = sample(idleReference.processId());
    stop(idleVelmora);
    stop(idleReference);
    stop(trayer);
    if (!v0 || !v1 || !r0 || !r1) {
        std::fputs("bench_idle: could not read /proc\n", stderr);
        return 1;
    }

    const double cpuV = v1->cpuSeconds - v0->cpuSeconds;
    const double cpuR = r1->cpuSeconds - r0->cpuSeconds;
    const long long wakeV = v1->contextSwitches - v0->contextSwitches;
    const long long wakeR = r1->contextSwitches - r0->contextSwitches;
    std::printf("idle benchmark: %d s idle, %d start-up rounds (medians)\n", seconds, rounds);
    std::printf("%-14s %14s %16s %12s %14s\n", "program", "start->icon s", "CPU s idle", "wake-ups", "RSS MiB");
    std::printf("%-14s %14.3f %16.3f %12lld %14.1f\n", velmora.label, median(startVelmora), cpuV, wakeV,
                v1->rssKiB / 1024.0);
    std::printf("%-14s %14.3f %16.3f %12lld %14.1f\n", reference.label, median(startReference), cpuR, wakeR,
                r1->rssKiB / 1024.0);
    std::printf("ratios velmora/reference: start %.2f, RSS %.2f (target <= 1.3), CPU %.3f s vs %.3f s, "
                "wake-ups %lld vs %lld (target: none)\n",
                median(startVelmora) / std::max(1e-9, median(startReference)),
                double(v1->rssKiB) / std::max(1LL, r1->rssKiB), cpuV, cpuR, wakeV, wakeR);
    return 0;
}
