// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PlatformService.h"

namespace velmora::platform {

// The system alert sound: the short signal that a key or a combination was refused.
class AlertSound : public PlatformService<AlertSound> {
public:
    static std::unique_ptr<AlertSound> makeDefault();

    virtual void beep() = 0;
};

} // namespace velmora::platform
