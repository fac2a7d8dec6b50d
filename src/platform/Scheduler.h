// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PlatformService.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace velmora::platform {

// Time as the logic sees it. Delays run on a clock that keeps counting while
// the computer sleeps: a 30-second wait that spans a suspend is over as soon
// as the machine wakes up, not 30 seconds later.
//
// Every callback runs on the main thread, from the main loop, never from
// inside the call that scheduled it. Tests install a virtual clock
// (tests/support/FakeScheduler.h).
class Scheduler : public PlatformService<Scheduler> {
public:
    // Names one scheduled call; 0 never names one.
    using Token = std::uint64_t;

    static std::unique_ptr<Scheduler> makeDefault();

    // Calls `callback` once, `delay` from now (a negative delay counts as 0).
    // Calls that fall due together run in the order of their deadlines, then
    // in the order in which they were scheduled.
    virtual Token callAfter(std::chrono::milliseconds delay, std::function<void()> callback) = 0;

    // Calls `callback` once, on a later turn of the main loop.
    virtual Token callSoon(std::function<void()> callback) = 0;

    // After this returns the call does not run. A call that already ran or was
    // cancelled, and the token 0, are ignored.
    virtual void cancel(Token token) = 0;
};

} // namespace velmora::platform
