// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/KeyModifiers.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <array>

namespace velmora {

// The two actions that can have a global shortcut. The order of `allHotKeyActions`
// is the order in which they are loaded and shown.
enum class HotKeyAction { togglePlayback, showMenu };

inline constexpr std::array<HotKeyAction, 2> allHotKeyActions{HotKeyAction::togglePlayback,
                                                              HotKeyAction::showMenu};

// "togglePlayback" / "showMenu": the preference keys and log lines use these.
QString rawValue(HotKeyAction action);
// The number in the hot key ID under which the action is registered: 1 or 2.
quint32 hotKeyIdNumber(HotKeyAction action);

// Well-known virtual key codes (hardware key positions; the Linux layer maps
// them to the keyboard's own codes).
namespace keycode {
inline constexpr qint64 returnKey = 36;
inline constexpr qint64 tab = 48;
inline constexpr qint64 space = 49;
inline constexpr qint64 deleteKey = 51; // backspace
inline constexpr qint64 escape = 53;
inline constexpr qint64 forwardDelete = 117;
inline constexpr qint64 f1 = 122;
inline constexpr qint64 f5 = 96;
} // namespace keycode

// One key combination. Equality compares the key and the modifiers only: two
// combos that differ in their characters are the same shortcut.
struct KeyCombo {
    qint64 keyCode = 0;
    quint64 modifiers = 0;
    // What the key produces with no modifier applied (a lower-case "p" for the P
    // key); used for display and for menu key equivalents.
    QString characters;

    // The combo as the desktop writes it: the modifiers in the order Ctrl, Alt,
    // Shift, Super, then the key's name, joined by "+" ("Ctrl+Alt+Super+P",
    // "Super+Space", "Shift+F5"); the names in the user's language where Qt
    // has them (Qt's own catalogue, as its menus show shortcuts).
    QString displayString() const;

    friend bool operator==(const KeyCombo& a, const KeyCombo& b)
    {
        return a.keyCode == b.keyCode && a.modifiers == b.modifiers;
    }
};

// Names of the keys whose characters do not name them (Space, arrows, F1–F20 …):
// Qt's English names, which displayString translates.
const QHash<qint64, QString>& specialKeyNames();
// F1 to F20: the keys that may form a shortcut without control, option or command.
const QSet<qint64>& functionKeyCodes();

// The one name of each action's shortcut, in the user's language: the row of
// the Keyboard Shortcuts window and the desktop's list of shortcuts show it.
QString hotKeyActionTitle(HotKeyAction action);

} // namespace velmora
