// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

namespace velmora {

// Modifier bits of hot-key combos and menu key equivalents: shift, control,
// option = Alt, command = Super. They are also the persisted values of the
// shortcuts, so they never change.
namespace modifier {
inline constexpr quint64 shift = 0x20000;
inline constexpr quint64 control = 0x40000;
inline constexpr quint64 option = 0x80000;
inline constexpr quint64 command = 0x100000;
// Any modifier set taken from outside is intersected with this first.
inline constexpr quint64 all = shift | control | option | command;

// A combination as the desktop writes it: the names of the modifiers in
// `mask`, always in the order Ctrl, Alt, Shift, Super whatever order the keys
// were pressed in, then the key's name, joined by "+" ("Ctrl+Alt+P",
// "Super+F5"). Ctrl, Alt and Shift are Qt's names of them, in the user's
// language where Qt's catalogue has them; Super is ours.
QString comboText(quint64 mask, const QString& keyName);
} // namespace modifier

namespace platform {
namespace modifier = velmora::modifier;
} // namespace platform

} // namespace velmora
