// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/hotkeys/VirtualKeyCodes.h"

#include <linux/input-event-codes.h>

#include <QHash>

#include <utility>

namespace velmora::platform::linux_ {
namespace {

// Translates stored virtual key codes to evdev codes and back through two hashes filled from a
// single list of pairs. Both lookup functions go through tables(), which builds the hashes on
// first use and then hands out the same constant object. A code that isn't in the list gives an
// empty optional in either direction. Supporting another key takes one new pair, whose two numbers
// must both be new to the list.
struct Tables {
    QHash<qint64, quint32> toEvdev;
    QHash<quint32, qint64> fromEvdev;
};

// One table for both directions, so the two can never disagree. Keys a PC
// keyboard has in another place take the code of the key in that place
// (Insert is Help, the Menu key is the contextual-menu key, NumLock is Clear).
const Tables& tables()
{
    // The lambda runs once, on the first call. C++ makes the initialisation of a local static
    // thread-safe, and the object is const afterwards.
    static const Tables t = [] {
        // Virtual code first, evdev code second. 0 is a real virtual code here (KEY_A), so it
        // can't stand for "no key".
        static constexpr std::pair<qint64, quint32> pairs[] = {
            // letters
            {0, KEY_A},  {11, KEY_B}, {8, KEY_C},  {2, KEY_D},  {14, KEY_E}, {3, KEY_F},  {5, KEY_G},
            {4, KEY_H},  {34, KEY_I}, {38, KEY_J}, {40, KEY_K}, {37, KEY_L}, {46, KEY_M}, {45, KEY_N},
            {31, KEY_O}, {35, KEY_P}, {12, KEY_Q}, {15, KEY_R}, {1, KEY_S},  {17, KEY_T}, {32, KEY_U},
            {9, KEY_V},  {13, KEY_W}, {7, KEY_X},  {16, KEY_Y}, {6, KEY_Z},
            // digits
            {29, KEY_0}, {18, KEY_1}, {19, KEY_2}, {20, KEY_3}, {21, KEY_4}, {23, KEY_5}, {22, KEY_6},
            {26, KEY_7}, {28, KEY_8}, {25, KEY_9},
            // punctuation
            {27, KEY_MINUS}, {24, KEY_EQUAL}, {33, KEY_LEFTBRACE}, {30, KEY_RIGHTBRACE},
            {42, KEY_BACKSLASH}, {41, KEY_SEMICOLON}, {39, KEY_APOSTROPHE}, {50, KEY_GRAVE},
            {43, KEY_COMMA}, {47, KEY_DOT}, {44, KEY_SLASH}, {10, KEY_102ND},
            // editing and navigation
            {36, KEY_ENTER}, {48, KEY_TAB}, {49, KEY_SPACE}, {51, KEY_BACKSPACE}, {53, KEY_ESC},
            {117, KEY_DELETE}, {114, KEY_INSERT}, {115, KEY_HOME}, {119, KEY_END}, {116, KEY_PAGEUP},
            {121, KEY_PAGEDOWN}, {123, KEY_LEFT}, {124, KEY_RIGHT}, {125, KEY_DOWN}, {126, KEY_UP},
            {110, KEY_COMPOSE},
            // function keys
            {122, KEY_F1},  {120, KEY_F2},  {99, KEY_F3},   {118, KEY_F4},  {96, KEY_F5},
            {97, KEY_F6},   {98, KEY_F7},   {100, KEY_F8},  {101, KEY_F9},  {109, KEY_F10},
            {103, KEY_F11}, {111, KEY_F12}, {105, KEY_F13}, {107, KEY_F14}, {113, KEY_F15},
            {106, KEY_F16}, {64, KEY_F17},  {79, KEY_F18},  {80, KEY_F19},  {90, KEY_F20},
            // keypad
            {82, KEY_KP0}, {83, KEY_KP1}, {84, KEY_KP2}, {85, KEY_KP3}, {86, KEY_KP4}, {87, KEY_KP5},
            {88, KEY_KP6}, {89, KEY_KP7}, {91, KEY_KP8}, {92, KEY_KP9}, {65, KEY_KPDOT},
            {67, KEY_KPASTERISK}, {69, KEY_KPPLUS}, {75, KEY_KPSLASH}, {76, KEY_KPENTER},
            {78, KEY_KPMINUS}, {81, KEY_KPEQUAL}, {71, KEY_NUMLOCK},
            // modifier keys
            {56, KEY_LEFTSHIFT}, {60, KEY_RIGHTSHIFT}, {59, KEY_LEFTCTRL}, {62, KEY_RIGHTCTRL},
            {58, KEY_LEFTALT}, {61, KEY_RIGHTALT}, {55, KEY_LEFTMETA}, {54, KEY_RIGHTMETA},
            {57, KEY_CAPSLOCK},
            // media and Japanese keys
            {72, KEY_VOLUMEUP}, {73, KEY_VOLUMEDOWN}, {74, KEY_MUTE},
            {93, KEY_YEN}, {94, KEY_RO}, {95, KEY_KPJPCOMMA}, {102, KEY_MUHENKAN}, {104, KEY_HENKAN},
        };
        Tables built;
        for (const auto& [virtualCode, evdev] : pairs) {
            // A code repeated on either side would overwrite an earlier entry in one hash only,
            // and the round trip would break. The assertion catches this in debug builds.
            Q_ASSERT(!built.toEvdev.contains(virtualCode) && !built.fromEvdev.contains(evdev));
            built.toEvdev.insert(virtualCode, evdev);
            built.fromEvdev.insert(evdev, virtualCode);
        }
        return built;
    }();
    return t;
}

} // namespace

// For example, 49 gives KEY_SPACE. The miss is told by the end iterator, not by a zero value.
std::optional<quint32> evdevFromVirtualKeyCode(qint64 keyCode)
{
    const auto it = tables().toEvdev.constFind(keyCode);
    return it == tables().toEvdev.constEnd() ? std::nullopt : std::optional<quint32>(*it);
}

// The reverse lookup: KEY_SPACE gives 49. KEY_A gives an optional holding 0, so callers must test
// the optional and not the number in it.
std::optional<qint64> virtualKeyCodeFromEvdev(quint32 evdev)
{
    const auto it = tables().fromEvdev.constFind(evdev);
    return it == tables().fromEvdev.constEnd() ? std::nullopt : std::optional<qint64>(*it);
}

} // namespace velmora::platform::linux_
