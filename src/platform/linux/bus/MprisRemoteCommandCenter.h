// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/RemoteCommandCenter.h"
#include "platform/linux/bus/MprisPlayer.h"

#include <memory>

namespace velmora::platform::linux_ {

// The remote command centre as the MPRIS player's methods. A command is
// offered (CanPlay, CanPause, CanGoNext, CanGoPrevious) while it is enabled
// and has a handler.
class MprisRemoteCommandCenter final : public RemoteCommandCenter {
public:
    MprisRemoteCommandCenter() : m_player(MprisPlayer::shared()) {}
    // The handlers belong to this centre and go with it.
    ~MprisRemoteCommandCenter() override { m_player->removeCommands(); }

    void addHandler(Command command, Handler handler) override { m_player->addHandler(command, std::move(handler)); }
    void setEnabled(Command command, bool enabled) override { m_player->setEnabled(command, enabled); }

private:
    std::shared_ptr<MprisPlayer> m_player;
};

} // namespace velmora::platform::linux_
