// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/AlertSound.h"

namespace velmora::test {

// Counts alert sounds instead of playing them. Construct it in a test and it
// becomes the shared service until it goes out of scope.
class FakeAlertSound final : public platform::AlertSound {
public:
    FakeAlertSound() { install(this); }
    ~FakeAlertSound() override { install(nullptr); }

    void beep() override { ++beeps; }

    int beeps = 0;
};

} // namespace velmora::test
