#include "platform/Application.h"

#include "platform/Intents.h"
#include "platform/Log.h"
#include "platform/StatusItem.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QIcon>
#include <QLockFile>
#include <QStandardPaths>

#include <cstdio>
#include <optional>

namespace velmora::platform {
namespace {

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

namespace {

void printLine(const QString& text)
{
    const QByteArray line = "velmora: " + text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

} // namespace

int applicationMain(int argc, char** argv, const LaunchFunction& launch)
{
    // The menu pops up next to the tray icon, which needs X11 (XWayland on a
    // Wayland session): Wayland gives clients no say where a popup goes.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // GStreamer's bus watch and GIO run on the GLib main loop that Qt's event
    // dispatcher drives; without it stream titles and failures never arrive.
    qunsetenv("QT_NO_GLIB");
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        // Without a display only a core application can be made: it carries
        // the translators for this one line.
        QCoreApplication core(argc, argv);
        //: velmora started without an X display. "DISPLAY" is the environment variable and stays
        //% "no X display (DISPLAY is not set); the tray player needs X11 or XWayland"
        printLine(qtTrId("app.no.display"));
        return 1;
    }
    QApplication app(argc, argv);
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
    std::unique_ptr<QObject> delegate = launch();
    intents.finishLaunching();
    const int status = QApplication::exec();
    // Shutdown in order while the application object and its bus connection
    // still live: the delegate and its components, then the intents object
    // off the bus (the service goes with it). Left to the statics, it would
    // outlive the bus it is exported on.
    delegate.reset();
    IntentService::install(nullptr);
    return status;
}

} // namespace velmora::platform
