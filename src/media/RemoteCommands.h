#pragma once

#include "stations/Station.h"

#include <functional>

namespace velmora {

class StationManager;

// What the remote media commands need of the station manager. Every field is
// set; each is called at the moment a command arrives.
struct RemoteCommandTarget {
    std::function<Station()> currentStation;
    std::function<bool()> isPlaying;
    std::function<void(const Station&)> playStation;
    std::function<void(const Station&)> toggleStation;
    std::function<void()> stopRadio;
};

// Installs the handlers of the desktop's media commands on the shared remote
// command centre, once for the life of the program: toggle play/pause toggles
// the current station, play starts it unless something plays, pause and stop
// stop the radio (a live stream is not paused), next and previous are
// disabled: a live stream has no other track.
void installRemoteCommands(RemoteCommandTarget target);

// The same, reaching `stationManager` without owning it: once it is gone the
// commands do nothing.
void installRemoteCommands(StationManager& stationManager);

} // namespace velmora
