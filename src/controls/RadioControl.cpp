// SPDX-License-Identifier: GPL-3.0-or-later
#include "RadioControl.h"

#include "ControlIntentsProxy.h"
#include "ToggleRadioIntent.h"
#include "platform/BusTexts.h"

#include <QDBusConnection>
#include <QDBusPendingReply>

namespace velmora::controls {
namespace {

constexpr char serviceName[] = "app.velmora.Velmora";
constexpr char objectPath[] = "/app/velmora/Velmora";
// Activation included: the bus starts Velmora and waits for it. Velmora
// exports its object before it owns its name, so one call is enough.
constexpr int callTimeoutMs = 30000;

} // namespace

RadioControl::Configuration RadioControl::configuration()
{
    return {
        QLatin1String(bundleIdentifier) + QLatin1String(".toggle"),
        //: Label of the companion control's button: the application's name
        //% "Velmora"
        qtTrId("Velmora"),
        QStringLiteral("radio"),
        ToggleRadioIntent::title(),
        //: Description of the companion play/stop control
        //% "Plays the last station, or stops the radio."
        qtTrId("control.description"),
        QLatin1String(ToggleRadioIntent::name),
    };
}

bool RadioControl::press(QString* error)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *error = platform::bus_texts::noSessionBus();
        return false;
    }
    ControlIntentsProxy velmora(QLatin1String(serviceName), QLatin1String(objectPath), bus);
    velmora.setTimeout(callTimeoutMs);
    QDBusPendingReply<> reply = velmora.Perform(QLatin1String(ToggleRadioIntent::name), {});
    reply.waitForFinished();
    if (reply.isError()) {
        *error = reply.error().type() == QDBusError::ServiceUnknown
            ? platform::bus_texts::cannotStart()
            : platform::bus_texts::unreachable(reply.error().message());
        return false;
    }
    return ToggleRadioIntent().perform();
}

} // namespace velmora::controls
