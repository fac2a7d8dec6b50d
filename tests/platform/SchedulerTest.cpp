// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Scheduler.h"
#include "support/EventLoop.h"
#include "support/FakeScheduler.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::chrono_literals;
using velmora::platform::Scheduler;

namespace {

// Checks the order, deferral and cancelling of scheduled calls. The BoottimeScheduler tests take a
// real scheduler from makeDefault and pump the event loop with waitUntil, so they take real time.
// The FakeScheduler test schedules through Scheduler::shared() and moves the time itself with
// advance, which lets it compare exact times.
TEST(BoottimeScheduler, RunsDueCallsInDeadlineOrderAndHonoursCancel)
{
    auto scheduler = Scheduler::makeDefault();
    std::string order;
    scheduler->callAfter(60ms, [&] { order += 'c'; });
    scheduler->callAfter(20ms, [&] { order += 'a'; });
    const auto dropped = scheduler->callAfter(40ms, [&] { order += 'x'; });
    scheduler->callAfter(40ms, [&] { order += 'b'; });
    scheduler->cancel(dropped);
    // An id of 0 must be accepted and leave the pending calls alone.
    scheduler->cancel(0);
    // The cancelled call was due before the last one: had it run, it would be
    // among the first three.
    ASSERT_TRUE(velmora::test::waitUntil([&] { return order.size() >= 3; }));
    EXPECT_EQ(order, "abc");
}

TEST(BoottimeScheduler, LaterTurnIsNeverInsideTheCallAndCanBeCancelled)
{
    auto scheduler = Scheduler::makeDefault();
    int ran = 0;
    scheduler->callSoon([&] { ++ran; });
    // Adding 100 makes a failed cancel show in the total: 101 instead of 1.
    const auto dropped = scheduler->callSoon([&] { ran += 100; });
    EXPECT_EQ(ran, 0);
    scheduler->cancel(dropped);
    // Later turns come in the order asked for: one asked for last runs after
    // the cancelled one would have.
    bool last = false;
    scheduler->callSoon([&] { last = true; });
    ASSERT_TRUE(velmora::test::waitUntil([&] { return last; }));
    EXPECT_EQ(ran, 1);
}

TEST(BoottimeScheduler, CallbackMaySchedulePastDeadlines)
{
    auto scheduler = Scheduler::makeDefault();
    int ran = 0;
    scheduler->callAfter(10ms, [&] {
        ++ran;
        // The deadline has already passed when this is added, from inside a running callback; it
        // must still run.
        scheduler->callAfter(-5ms, [&] { ++ran; });
    });
    ASSERT_TRUE(velmora::test::waitUntil([&] { return ran == 2; }));
}

TEST(FakeScheduler, AdvanceFiresInOrderAtEachDeadline)
{
    velmora::test::FakeScheduler fake;
    std::vector<std::pair<char, double>> fired;
    Scheduler::shared().callAfter(30s, [&] { fired.push_back({'b', fake.now()}); });
    Scheduler::shared().callAfter(10s, [&] {
        fired.push_back({'a', fake.now()});
        Scheduler::shared().callAfter(5s, [&] { fired.push_back({'n', fake.now()}); });
    });
    // Stops just short of 30: 'a' fires at 10 and adds 'n' for 10 + 5 = 15, which this same
    // advance must also reach. Inside a callback now() has to give that call's deadline, not 29.9.
    fake.advance(29.9);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0], std::make_pair('a', 10.0));
    EXPECT_EQ(fired[1], std::make_pair('n', 15.0));
    fake.advance(0.1);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[2], std::make_pair('b', 30.0));
    EXPECT_EQ(fake.pendingTimers(), 0u);
}

} // namespace
