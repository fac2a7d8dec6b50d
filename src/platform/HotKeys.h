// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PlatformService.h"

#include <QString>

#include <functional>
#include <optional>

namespace velmora::platform {

// Identity of a registered hot key: a four-character signature (first character
// in the most significant byte) and a number chosen by the registrant.
struct HotKeyID {
    quint32 signature = 0;
    quint32 id = 0;
    friend bool operator==(const HotKeyID&, const HotKeyID&) = default;
};

// Handle of one registration; never 0.
using HotKeyRef = quint64;

// Modifier bits of a registration.
namespace hotKeyModifier {
inline constexpr quint32 command = 0x100; // Super
inline constexpr quint32 shift = 0x200;
inline constexpr quint32 option = 0x800;  // Alt
inline constexpr quint32 control = 0x1000;
} // namespace hotKeyModifier

// System-wide hot keys: a key with an exact set of modifiers that reaches this
// program whichever application is in front. Main thread only.
class HotKeys : public PlatformService<HotKeys> {
public:
    static std::unique_ptr<HotKeys> makeDefault();

    using Handler = std::function<void(HotKeyID)>;

    // The one handler for presses of any registered hot key, called on the main
    // thread with the ID given at registration; replaces an earlier handler.
    virtual void installHandler(Handler handler) = 0;

    // Registers `keyCode` (a virtual key code) with exactly the modifiers in
    // `modifiers` (hotKeyModifier bits), exclusively: nothing when another
    // client already holds the combination, or when no key has that code.
    virtual std::optional<HotKeyRef> registerHotKey(quint32 keyCode, quint32 modifiers, HotKeyID id) = 0;
    virtual void unregisterHotKey(HotKeyRef ref) = 0;

    // What the key with this virtual key code produces in the current layout with
    // no modifier applied; empty when no key has that code.
    virtual QString characters(qint64 keyCode) = 0;

    // Desktops that list the hot keys of every application (the desktop portal)
    // show each under a stable name and a description. Called before the hot key
    // with this ID is first registered; services without such a list ignore it.
    virtual void describeHotKey(HotKeyID id, const QString& name, const QString& description) {}

    // Services whose registrations the desktop confirms later (the portal)
    // accept a registration at once and report a refusal afterwards: the
    // registration is then gone, as if unregistered. Never called for X11 grabs.
    using RefusalHandler = std::function<void(HotKeyRef)>;
    virtual void installRefusalHandler(RefusalHandler handler) {}

    // The desktop may give a hot key another trigger than the one registered
    // (the user changed it in the desktop's settings): its own text for it, or
    // empty when the trigger is the registered one again.
    using TriggerHandler = std::function<void(HotKeyID, const QString& trigger)>;
    virtual void installTriggerHandler(TriggerHandler handler) {}

    // True when registering anew is costly (the desktop may ask the user each
    // time): the hot keys then stay registered while they are suspended, and
    // their presses are ignored instead.
    virtual bool keepsRegistrationsWhileSuspended() const { return false; }
};

} // namespace velmora::platform
