// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DeadlineQueue.h"
#include "platform/Scheduler.h"

#include <map>
#include <vector>

namespace velmora::test {

// A virtual clock. Construct it in a test and it becomes the shared scheduler
// until it goes out of scope. Nothing runs by itself: `advance` moves the
// clock and runs what falls due, in order; `runSoon` runs the calls queued for
// "a later turn of the main loop".
class FakeScheduler final : public platform::Scheduler {
public:
    FakeScheduler();
    ~FakeScheduler() override;

    Token callAfter(std::chrono::milliseconds delay, std::function<void()> callback) override;
    Token callSoon(std::function<void()> callback) override;
    void cancel(Token token) override;

    // Runs the queued later-turn calls (and those they queue) until none is left.
    void runSoon();
    // Moves the clock forward by `seconds`, firing every call that falls due on
    // the way in deadline order, with the clock set to each call's deadline
    // while it runs. Later-turn calls run before the clock moves and after
    // each timed call.
    void advance(double seconds);

    // Seconds since the fake was made.
    double now() const { return double(m_nowMs) / 1000.0; }
    // Timed calls still pending.
    std::size_t pendingTimers() const { return m_timers.size(); }
    // Deadlines (seconds on this clock) of the pending timed calls, earliest first.
    std::vector<double> pendingDeadlines() const;
    std::size_t pendingSoon() const { return m_soon.size(); }

private:
    std::int64_t m_nowMs = 0;
    Token m_next = 1;
    platform::DeadlineQueue m_timers; // deadlines in ms on this clock
    std::map<Token, std::function<void()>> m_soon; // in order of queuing
};

} // namespace velmora::test
