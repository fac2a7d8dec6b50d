// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Failures of reaching Velmora over the session bus, as the command line and
// the companion control tell them to the user (both compile this file).
namespace velmora::platform::bus_texts {

QString noSessionBus();
// Velmora is not running and the bus has no activation file to start it.
QString cannotStart();
// The Velmora that was started ended at once; `reason` is its own.
QString startFailed(const QString& reason);
// Any other failure of the call; `detail` is the bus's own message.
QString unreachable(const QString& detail);

} // namespace velmora::platform::bus_texts
