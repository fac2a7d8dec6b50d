// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Application.h"

#include "platform/Intents.h"
#include "platform/Log.h"
#include "platform/StatusItem.h"
#include "platform/linux/system/JsonPreferences.h"
#include "platform/linux/system/TlsTrust.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLockFile>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace velmora::platform {
namespace {

QString startFailurePath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/velmora/last-start-error");
}

void printLine(const QString& text)
{
    const QByteArray line = "velmora: " + text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

// Says why this start fails: on standard error, and where the starter looks.
int startFailed(const QString& reason)
{
    printLine(reason);
    const QString path = startFailurePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::setPermissions(QFileInfo(path).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(reason.toUtf8() + '\n');
        file.commit();
    }
    return 1;
}

// Qt ends the process when it cannot reach the display; asked first, the
// program can say so itself.
enum class DisplayProblem { none, unset, unreachable };

DisplayProblem displayProblem()
{
    if (qgetenv("DISPLAY").isEmpty())
        return DisplayProblem::unset;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return error ? DisplayProblem::unreachable : DisplayProblem::none;
}

QString displayProblemText(DisplayProblem problem)
{
    if (problem == DisplayProblem::unset) {
        //: velmora started without an X display. "DISPLAY" is the environment variable and stays
        //% "no X display (DISPLAY is not set); the tray player needs X11 or XWayland"
        return qtTrId("app.no.display");
    }
    //: velmora could not open the X display named by %1 (the DISPLAY variable's value, e.g. ":0")
    //% "cannot open the X display “%1”; the tray player needs X11 or XWayland"
    return qtTrId("app.display.unreachable").arg(QString::fromLocal8Bit(qgetenv("DISPLAY")));
}

// The session's signals to end (a logout, `systemctl --user stop`, Ctrl-C)
// reach the main loop through a pipe, since almost nothing is safe inside a
// signal handler; there the program ends as Quit ends it. The end has begun
// once a signal came or the loop returned: a signal then ends it at once.
int endSignalPipe[2] = {-1, -1};
std::atomic<bool> ending{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onEndSignal(int signal)
{
    if (ending.exchange(true)) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(endSignalPipe[1], &byte, 1);
    errno = saved;
}

// Caught from the very start, before Qt and any thread: a signal that comes
// before the loop runs waits in the pipe.
void catchEndSignals()
{
    if (::pipe2(endSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcVelmora) << "No pipe for the end signals:" << std::strerror(errno);
        return;
    }
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

// The pipe's reader on the main loop, which quits it; null without a pipe.
std::unique_ptr<QSocketNotifier> watchEndSignals()
{
    if (endSignalPipe[0] < 0)
        return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(endSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [] {
        char byte = 0;
        if (::read(endSignalPipe[0], &byte, 1) != 1)
            return;
        qCInfo(lcVelmora).noquote() << "Ending on SIG" + QString::fromLatin1(sigabbrev_np(byte));
        QCoreApplication::quit();
    });
    return notifier;
}

enum class Claim { ours, taken };

// Owning the bus name is the session-wide lock; without a session bus a lock
// file in the user's runtime folder stands in for it.
Claim claimInstance(std::optional<QLockFile>& lockFile)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()) {
        // The intents object goes on the bus first: the bus hands a call that
        // started us (activation) to the name's new owner at once, and the
        // object holds such calls until launching is done.
        IntentCenter::shared().serve();
        const auto reply = bus.interface()->registerService(QString::fromLatin1(applicationBusName),
                                                            QDBusConnectionInterface::DontQueueService,
                                                            QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid())
            return reply.value() == QDBusConnectionInterface::ServiceRegistered ? Claim::ours : Claim::taken;
        qCWarning(lcVelmora).noquote() << "Could not claim" << applicationBusName << "on the session bus:"
                                       << reply.error().message();
    } else {
        qCWarning(lcVelmora) << "No D-Bus session bus; media keys, notifications and intents are unavailable";
    }
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    lockFile.emplace(dir + QStringLiteral("/velmora.lock"));
    lockFile->setStaleLockTime(0); // a lock whose process died is stale at once
    return lockFile->tryLock(0) ? Claim::ours : Claim::taken;
}

} // namespace

std::optional<QString> lastStartFailure()
{
    const auto file = linux_::readRegularFile(startFailurePath(), 4096);
    if (file.outcome != linux_::BoundedFileRead::Outcome::read)
        return std::nullopt;
    // Our own line, but printed on someone's terminal: one line, no controls.
    QString text = QString::fromUtf8(file.bytes).section(QLatin1Char('\n'), 0, 0);
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format; });
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

int applicationMain(int argc, char** argv, const LaunchFunction& launch)
{
    // The menu pops up next to the tray icon, which needs X11 (XWayland on a
    // Wayland session): Wayland gives clients no say where a popup goes.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // GStreamer's bus watch and GIO run on the GLib main loop that Qt's event
    // dispatcher drives; without it stream titles and failures never arrive.
    qunsetenv("QT_NO_GLIB");
    // What an earlier start left is no longer the reason.
    QFile::remove(startFailurePath());
    if (const DisplayProblem problem = displayProblem(); problem != DisplayProblem::none) {
        // Without a display only a core application can be made: it carries
        // the translators for the reason.
        QCoreApplication core(argc, argv);
        return startFailed(displayProblemText(problem));
    }
    catchEndSignals();
    QApplication app(argc, argv);
    const std::unique_ptr<QSocketNotifier> endSignals = watchEndSignals();
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    QApplication::setQuitOnLastWindowClosed(false);
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    QApplication::setWindowIcon(applicationImage(QStringLiteral("AppIcon")));

    IntentCenter& intents = IntentCenter::shared();
    intents.beginLaunching();
    std::optional<QLockFile> lockFile;
    if (claimInstance(lockFile) == Claim::taken) {
        //: A second velmora was started while the tray player runs; it exits
        //% "Velmora is already running"
        printLine(qtTrId("app.already.running"));
        IntentService::install(nullptr);
        return 0;
    }
    linux_::applyTrustedAuthoritiesToGio();
    std::unique_ptr<QObject> delegate = launch();
    intents.finishLaunching();
    const int status = QApplication::exec();
    ending = true;
    // Shutdown in order while the application object and its bus connection
    // still live: the delegate and its components, then the intents object
    // off the bus (the service goes with it). Left to the statics, it would
    // outlive the bus it is exported on.
    delegate.reset();
    IntentService::install(nullptr);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()) {
        // Released here rather than by the exit: a waiting caller sees it
        // go at once, and since the bus answers in order, what the end sent
        // before (closing the song's notification, MPRIS going to Stopped)
        // has left too.
        bus.interface()->unregisterService(QString::fromLatin1(applicationBusName));
    }
    return status;
}

} // namespace velmora::platform
