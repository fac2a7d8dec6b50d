#include "RadioControl.h"

#include "ControlIntentsProxy.h"
#include "ControlStrings.h"
#include "ToggleRadioIntent.h"

#include <QDBusConnection>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QThread>

namespace velmora::controls {
namespace {

constexpr char serviceName[] = "app.velmora.Velmora";
constexpr char objectPath[] = "/app/velmora/Velmora";
// Activation included: the bus starts Velmora and waits for it.
constexpr int callTimeoutMs = 30000;
// A just-started Velmora owns its name a moment before it exports its object.
constexpr int startupGraceMs = 10000;

} // namespace

RadioControl::Configuration RadioControl::configuration()
{
    return {
        QLatin1String(bundleIdentifier) + QLatin1String(".toggle"),
        localizedText(QStringLiteral("Velmora"), QStringLiteral("Velmora")),
        QStringLiteral("radio"),
        localizedText(QStringLiteral("intent.toggle"), QStringLiteral("Play or Stop Radio")),
        localizedText(QStringLiteral("control.description"), QStringLiteral("Plays the last station, or stops the radio.")),
        QLatin1String(ToggleRadioIntent::name),
    };
}

bool RadioControl::press(QString* error)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *error = QStringLiteral("no D-Bus session bus");
        return false;
    }
    ControlIntentsProxy velmora(QLatin1String(serviceName), QLatin1String(objectPath), bus);
    velmora.setTimeout(callTimeoutMs);
    const QDeadlineTimer deadline(startupGraceMs);
    for (;;) {
        QDBusPendingReply<> reply = velmora.Perform(QLatin1String(ToggleRadioIntent::name), {});
        reply.waitForFinished();
        if (!reply.isError())
            break;
        const auto type = reply.error().type();
        const bool starting = type == QDBusError::UnknownObject || type == QDBusError::UnknownInterface
            || type == QDBusError::UnknownMethod;
        if (!starting || deadline.hasExpired()) {
            *error = type == QDBusError::ServiceUnknown
                ? QStringLiteral("Velmora is not running and the session bus cannot start it")
                : QStringLiteral("Velmora could not be reached: ") + reply.error().message();
            return false;
        }
        QThread::msleep(100);
    }
    return ToggleRadioIntent().perform();
}

} // namespace velmora::controls
