// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Intents.h"

namespace velmora {

class StationManager;

// Stops the radio (a plain app intent, unlike the other two).
class StopRadioIntent final : public platform::AppIntent {
public:
    static constexpr char name[] = "StopRadioIntent";
    static platform::IntentType type();

    platform::AppDependency<StationManager> stationManager;

    // Stops even when nothing plays: the station manager reports the stop anyway.
    void perform() override;
};

} // namespace velmora
