// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/bus/MprisRemoteCommandCenter.h"

namespace velmora::platform {

// Supplies the platform's default remote command centre, which passes commands on to the shared
// MPRIS player.
std::unique_ptr<RemoteCommandCenter> RemoteCommandCenter::makeDefault()
{
    return std::make_unique<linux_::MprisRemoteCommandCenter>();
}

} // namespace velmora::platform
