// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>

#include <functional>

namespace velmora::test {

// Runs the Qt event loop until `done` holds or `timeoutMs` passes; returns
// whether it held. Only for waiting on real peers; never a timing assertion.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Runs the loop until everything already queued on it has run (posted events,
// queued calls, zero-time single shots): a queued call posted now runs after
// them. What the code under test does "on a later turn" has happened then.
inline bool nextTurn(int timeoutMs = 10000)
{
    bool ran = false;
    QObject context;
    QMetaObject::invokeMethod(&context, [&ran] { ran = true; }, Qt::QueuedConnection);
    return waitUntil([&ran] { return ran; }, timeoutMs);
}

// Runs the event loop for a while. Only where the time itself is the subject
// (a hold or a stall that the test makes on purpose); a wait for something to
// happen is `waitUntil`, and "nothing happened" is bounded by an event that
// would have come after it.
inline void spin(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

} // namespace velmora::test
