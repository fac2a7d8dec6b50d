// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DeadlineQueue.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <memory>
#include <unordered_map>


namespace velmora::platform::linux_ {

// One timerfd on CLOCK_BOOTTIME (which counts suspended time), armed for the
// earliest pending deadline and watched by a QSocketNotifier on the main loop.
class BoottimeScheduler final : public Scheduler {
public:
    BoottimeScheduler();
    ~BoottimeScheduler() override;

    Token callAfter(std::chrono::milliseconds delay, std::function<void()> callback) override;
    Token callSoon(std::function<void()> callback) override;
    void cancel(Token token) override;

private:
    void arm();
    void fireDue();

    int m_fd = -1;
    QPointer<QSocketNotifier> m_notifier; // owned by the application object
    std::unique_ptr<QObject> m_context; // lifetime guard of queued calls
    DeadlineQueue m_timers; // deadlines in ns on CLOCK_BOOTTIME
    std::unordered_map<Token, std::function<void()>> m_soon;
    Token m_next = 1;
};

} // namespace velmora::platform::linux_
