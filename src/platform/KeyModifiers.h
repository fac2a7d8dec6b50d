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

// The symbols of the modifiers in `mask`, always in the order control, option,
// shift, command ("⌃⌥⇧⌘"), whatever order the keys were pressed in.
inline QString symbols(quint64 mask)
{
    QString text;
    if (mask & control)
        text += QChar(0x2303);
    if (mask & option)
        text += QChar(0x2325);
    if (mask & shift)
        text += QChar(0x21E7);
    if (mask & command)
        text += QChar(0x2318);
    return text;
}
} // namespace modifier

namespace platform {
namespace modifier = velmora::modifier;
} // namespace platform

} // namespace velmora
