// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/BusTexts.h"

#include <QCoreApplication>

namespace velmora::platform::bus_texts {

QString noSessionBus()
{
    //: A command-line request found no D-Bus session bus to reach Velmora through
    //% "no D-Bus session bus"
    return qtTrId("bus.none");
}

QString cannotStart()
{
    //: A command-line request found no Velmora, and the session bus has no way to start it (no activation file)
    //% "Velmora is not running and the session bus cannot start it"
    return qtTrId("bus.cannot.start");
}

QString unreachable(const QString& detail)
{
    //: A command-line request failed on the bus for another reason; %1 is the bus's own message (often English)
    //% "Velmora could not be reached: %1"
    return qtTrId("bus.unreachable").arg(detail);
}

QString startFailed(const QString& reason)
{
    //: The Velmora that a command-line request started ended at once; %1 is its own reason (e.g. that there is no X display)
    //% "Velmora could not start: %1"
    return qtTrId("bus.start.failed").arg(reason);
}

} // namespace velmora::platform::bus_texts
