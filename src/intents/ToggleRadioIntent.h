// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Intents.h"

namespace velmora {

class StationManager;

// Plays the current station or stops it (an audio-playback intent). The
// companion control performs an intent of this very name.
class ToggleRadioIntent final : public platform::AppIntent {
public:
    static constexpr char name[] = "ToggleRadioIntent";
    static platform::IntentType type();

    platform::AppDependency<StationManager> stationManager;

    // Toggles the station manager's current station: the last started one, or
    // the default station before any start.
    void perform() override;
};

} // namespace velmora
