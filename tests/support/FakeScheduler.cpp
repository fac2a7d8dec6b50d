// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeScheduler.h"

#include <cmath>

namespace velmora::test {

// Holds later-turn calls and timed calls in two queues, on a millisecond clock that only advance
// moves. Both queues draw tokens from one counter, so a token names a single call and cancel can
// try one queue and then the other.
FakeScheduler::FakeScheduler() { install(this); }

FakeScheduler::~FakeScheduler() { install(nullptr); }

platform::Scheduler::Token FakeScheduler::callAfter(std::chrono::milliseconds delay, std::function<void()> callback)
{
    const Token token = m_next++;
    // A negative delay counts as zero, so no deadline lies before the current time.
    const std::int64_t deadline = m_nowMs + std::max<std::int64_t>(0, delay.count());
    m_timers.add(deadline, token, std::move(callback));
    return token;
}

platform::Scheduler::Token FakeScheduler::callSoon(std::function<void()> callback)
{
    const Token token = m_next++;
    m_soon.emplace(token, std::move(callback));
    return token;
}

void FakeScheduler::cancel(Token token)
{
    if (!m_soon.erase(token))
        m_timers.cancel(token);
}

void FakeScheduler::runSoon()
{
    while (!m_soon.empty()) {
        // The call leaves the map before it runs, so it can queue or cancel others without
        // disturbing itself.
        auto node = m_soon.extract(m_soon.begin());
        node.mapped()();
    }
}

void FakeScheduler::advance(double seconds)
{
    const std::int64_t target = m_nowMs + std::llround(std::max(0.0, seconds) * 1000.0);
    runSoon();
    while (auto due = m_timers.takeDue(target)) {
        // Timers set by a callback count from its deadline: in advance(1.0), a 300 ms timer that
        // sets another 300 ms timer runs both, at 300 and 600.
        m_nowMs = std::max(m_nowMs, due->deadline);
        due->call();
        runSoon();
    }
    m_nowMs = target;
}

std::vector<double> FakeScheduler::pendingDeadlines() const
{
    std::vector<double> out;
    m_timers.forEachDeadline([&](std::int64_t deadline) { out.push_back(double(deadline) / 1000.0); });
    return out;
}

} // namespace velmora::test
