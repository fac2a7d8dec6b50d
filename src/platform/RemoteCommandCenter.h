// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PlatformService.h"

#include <functional>
#include <memory>

namespace velmora::platform {

// The media commands that the desktop sends to the application (media keys,
// the desktop's now-playing controls). Handlers run on the main thread and
// give the caller no result: a command never fails towards the desktop.
class RemoteCommandCenter : public PlatformService<RemoteCommandCenter> {
public:
    enum class Command { play, pause, togglePlayPause, stop, nextTrack, previousTrack };
    using Handler = std::function<void()>;

    static std::unique_ptr<RemoteCommandCenter> makeDefault();

    // Handlers stay for the life of the centre; several handlers of one
    // command all run, in the order they were added.
    virtual void addHandler(Command command, Handler handler) = 0;
    // A disabled command is offered to nobody and its handlers do not run.
    // Every command starts enabled.
    virtual void setEnabled(Command command, bool enabled) = 0;
};

} // namespace velmora::platform
