// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/EventLoop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace velmora::test {

// One call on `bus`, its answer awaited with the event loop running. Messages
// between two peers keep their order, so what `call`'s destination sent this
// connection before its answer (signals, replies, errors) has been delivered
// to its receivers here when this returns true. The daemon itself
// (org.freedesktop.DBus.GetId, the default) sends name changes and the errors
// for calls to a peer that left; a GDBus service answers
// org.freedesktop.DBus.Peer outside its main loop, so a property of its own
// is asked there instead.
inline bool roundTrip(const QDBusConnection& bus,
                      const QDBusMessage& call = QDBusMessage::createMethodCall(
                          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")),
                      int timeoutMs = 10000)
{
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, timeoutMs));
    if (!waitUntil([&] { return watcher.isFinished(); }, timeoutMs + 1000))
        return false;
    // The answer's own delivery is a posted event too; what came before it has run.
    return nextTurn();
}

} // namespace velmora::test
