// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/RemoteCommands.h"

#include "platform/RemoteCommandCenter.h"

#include <memory>

namespace velmora {

// Connects the desktop's media commands to the radio through the functions in the target. The
// handlers share one copy of the target, which lives as long as a handler holds it. Station and
// play state are read when a command arrives, so a later station change needs no new installation.
void installRemoteCommands(RemoteCommandTarget target)
{
    using Command = platform::RemoteCommandCenter::Command;
    auto& center = platform::RemoteCommandCenter::shared();
    const auto t = std::make_shared<const RemoteCommandTarget>(std::move(target));

    center.setEnabled(Command::nextTrack, false);
    center.setEnabled(Command::previousTrack, false);
    center.addHandler(Command::togglePlayPause, [t] { t->toggleStation(t->currentStation()); });
    // Starting the station that already plays would restart its stream.
    center.addHandler(Command::play, [t] {
        if (!t->isPlaying())
            t->playStation(t->currentStation());
    });
    const auto stop = [t] { t->stopRadio(); };
    center.addHandler(Command::pause, stop);
    center.addHandler(Command::stop, stop);
}

} // namespace velmora
