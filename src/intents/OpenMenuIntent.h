// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Intents.h"

namespace velmora {

class Menubar;

// Opens the status item's menu at its icon, as the showMenu hot key does; for
// desktops where a key of the desktop's own settings runs `velmora menu`.
class OpenMenuIntent final : public platform::AppIntent {
public:
    static constexpr char name[] = "OpenMenuIntent";
    static platform::IntentType type();

    platform::AppDependency<Menubar> menubar;

    // Clicks the status item: the menu opens, or closes when it is open.
    void perform() override;
};

} // namespace velmora
