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

} // namespace velmora::platform::bus_texts
