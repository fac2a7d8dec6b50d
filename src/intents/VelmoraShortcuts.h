// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Intents.h"

namespace velmora {

// The application's shortcuts: their phrases, short titles and images.
class VelmoraShortcuts final : public platform::AppShortcutsProvider {
public:
    // Play a station, play or stop, stop, open the menu: in this order.
    QList<platform::AppShortcut> appShortcuts() const override;

    // Has the framework offer the phrases that name a station with every
    // station of the catalog (and, on Linux, start answering requests).
    static void updateAppShortcutParameters();
};

} // namespace velmora
