// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/system/BoottimeScheduler.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace velmora::platform {

// Runs callbacks on the Qt event loop, after a delay that counts suspended time or at a later turn
// of the loop. Delayed ones wait in a queue of absolute deadlines behind one kernel timer, whose
// expiry runs what is due and rearms it for the rest. Immediate ones wait in a map, where a queued
// call finds them by token. Both kinds draw tokens from one counter, so a token alone is enough to
// cancel either.
std::unique_ptr<Scheduler> Scheduler::makeDefault() { return std::make_unique<linux_::BoottimeScheduler>(); }

namespace linux_ {
namespace {

std::int64_t nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

} // namespace

BoottimeScheduler::BoottimeScheduler() : m_context(std::make_unique<QObject>())
{
    m_fd = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0) {
        // Without a timerfd the process cannot keep time across a suspend;
        // the monotonic Qt timers below still keep the program working.
        qCWarning(lcVelmora).noquote() << "timerfd_create(CLOCK_BOOTTIME) failed:" << std::strerror(errno);
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(m_notifier.data(), &QSocketNotifier::activated, m_context.get(), [this] {
        std::uint64_t expirations = 0;
        // Reading resets the expiry count; unread, the descriptor stays readable and the notifier
        // keeps firing. The loop ends because the descriptor is non-blocking.
        while (::read(m_fd, &expirations, sizeof expirations) > 0) {
        }
        fireDue();
    });
}

BoottimeScheduler::~BoottimeScheduler()
{
    // Before the close, so that the notifier never watches a closed descriptor. The pointer is
    // null if the application object has already deleted it.
    delete m_notifier.data();
    if (m_fd >= 0)
        ::close(m_fd);
}

Scheduler::Token BoottimeScheduler::callAfter(std::chrono::milliseconds delay, std::function<void()> callback)
{
    const Token token = m_next++;
    const std::int64_t deadline = nowNs() + std::max<std::int64_t>(0, delay.count()) * 1'000'000;
    m_timers.add(deadline, token, std::move(callback));
    if (m_fd >= 0) {
        arm();
    } else {
        QTimer::singleShot(std::max<qint64>(0, delay.count()), Qt::PreciseTimer, m_context.get(),
                           [this] { fireDue(); });
    }
    return token;
}

Scheduler::Token BoottimeScheduler::callSoon(std::function<void()> callback)
{
    const Token token = m_next++;
    m_soon.emplace(token, std::move(callback));
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, token] {
            const auto it = m_soon.find(token);
            if (it == m_soon.end())
                return;
            // Moved out and erased before the call: the callback may use callSoon itself, and an
            // insertion can invalidate the iterator.
            auto call = std::move(it->second);
            m_soon.erase(it);
            call();
        },
        Qt::QueuedConnection);
    return token;
}

void BoottimeScheduler::cancel(Token token)
{
    if (m_soon.erase(token))
        return;
    if (m_timers.cancel(token) && m_fd >= 0)
        arm();
}

void BoottimeScheduler::arm()
{
    // Left at zero, this disarms the timer, as an empty queue needs; hence the floor of 1 below. A
    // deadline of 2'500'000'000 becomes 2 s and 500'000'000 ns.
    itimerspec expiry{};
    if (!m_timers.empty()) {
        // An absolute deadline: a suspend between arming and expiry shortens
        // the wait instead of restarting it.
        const std::int64_t deadline = std::max<std::int64_t>(1, m_timers.earliest());
        expiry.it_value.tv_sec = deadline / 1'000'000'000;
        expiry.it_value.tv_nsec = deadline % 1'000'000'000;
    }
    if (timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &expiry, nullptr) != 0)
        qCWarning(lcVelmora).noquote() << "timerfd_settime failed:" << std::strerror(errno);
}

void BoottimeScheduler::fireDue()
{
    // The clock is read anew for each take, so a deadline that passes while a callback runs is
    // served here too.
    while (auto due = m_timers.takeDue(nowNs()))
        due->call();
    if (m_fd >= 0)
        arm();
}

} // namespace linux_
} // namespace velmora::platform
