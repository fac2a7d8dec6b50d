// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stations/Station.h"

#include <functional>

namespace velmora {

// What the remote media commands need of the radio (the application passes
// the station manager's operations). Every field is set; each is called at
// the moment a command arrives.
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

} // namespace velmora
