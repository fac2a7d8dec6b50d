// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/HotKeys.h"

#include <QDBusConnection>
#include <QString>

#include <memory>

namespace velmora::platform::linux_ {

// Where the global hot keys come from. On X11 the program grabs keys on the
// root window. A Wayland compositor passes grabbed keys on to XWayland only
// while an X11 window has the focus, so there the desktop portal's global
// shortcuts are used when the desktop offers them.
struct HotKeySession {
    bool wayland = false;   // WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland
    QString preference;     // "hotKeyBackend": "auto" (also when absent), "x11", "portal"
    QDBusConnection bus{QString()};

    // The running session: environment, preferences, session bus.
    static HotKeySession current();
};

// The hot-key service for `session`. The portal is used only when the
// preference is "portal", or "auto" on a Wayland session; where it turns out
// not to offer global shortcuts, that service takes X11 grabs instead (one log
// line). Nothing here waits for the bus.
std::unique_ptr<HotKeys> makeHotKeys(const HotKeySession& session);

// WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland (a session whose variable
// did not reach us still names its type).
bool runsOnWayland();

} // namespace velmora::platform::linux_
