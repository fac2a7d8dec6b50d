// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "intents/StationEntity.h"
#include "platform/Intents.h"

namespace velmora {

class StationManager;

// Plays the chosen station (an audio-playback intent).
class PlayStationIntent final : public platform::AppIntent {
public:
    static constexpr char name[] = "PlayStationIntent";
    static platform::IntentType type();

    StationEntity station;
    platform::AppDependency<StationManager> stationManager;

    // Plays the entity's catalog station, restarting it when it already plays;
    // an entity that names no station does nothing.
    void perform() override;
};

} // namespace velmora
