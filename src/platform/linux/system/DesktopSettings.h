// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora::platform::linux_ {

enum class SettingsPage { notifications, startupApplications };

// Starts the running desktop's own settings tool at `page` when the desktop
// (XDG_CURRENT_DESKTOP) is one we know and its tool is installed. Returns
// whether a tool was started. Nothing runs through a shell.
bool openDesktopSettings(SettingsPage page);

} // namespace velmora::platform::linux_
