// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <optional>

namespace velmora::platform::linux_ {

// Virtual key codes (hardware key positions as the program stores them, e.g. 49
// the space bar, 122 F1) to and from the kernel's evdev key codes (KEY_SPACE …).
// On X11 the server's key code is the evdev code + 8.
std::optional<quint32> evdevFromVirtualKeyCode(qint64 keyCode);
std::optional<qint64> virtualKeyCodeFromEvdev(quint32 evdev);

inline constexpr quint32 xKeyCodeOffset = 8;

} // namespace velmora::platform::linux_
