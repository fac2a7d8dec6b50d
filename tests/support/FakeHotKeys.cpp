// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeHotKeys.h"

namespace velmora::test {

// Keeps hot-key registrations in a map and plays presses into the one installed handler.
// Registering refuses a combination that is held elsewhere or already in the map; pressCombo looks
// a combination up there and passes its ID to press. A handler has to be installed before a press
// can arrive, and the call counters also count refused or ineffective requests.
FakeHotKeys::FakeHotKeys()
    // A few keys of a US layout, by virtual key code.
    : characterTable{{0, QStringLiteral("a")},   {12, QStringLiteral("q")}, {35, QStringLiteral("p")},
                     {49, QStringLiteral(" ")},  {36, QStringLiteral("\r")}, {51, QStringLiteral("\b")},
                     {53, QStringLiteral("\x1b")}, {96, QStringLiteral("F5")}, {122, QStringLiteral("F1")}}
{
    install(this);
}

FakeHotKeys::~FakeHotKeys() { install(nullptr); }

void FakeHotKeys::installHandler(Handler handler)
{
    ++handlerInstalls;
    m_handler = std::move(handler);
}

std::optional<platform::HotKeyRef> FakeHotKeys::registerHotKey(quint32 keyCode, quint32 modifiers,
                                                               platform::HotKeyID id)
{
    ++registerCalls;
    if (heldElsewhere.count({keyCode, modifiers}) || isRegistered(keyCode, modifiers))
        return std::nullopt;
    // References count up from 1 and are not reused: register, unregister and register again gives
    // 1, then 2.
    const platform::HotKeyRef ref = m_nextRef++;
    registrations[ref] = Registration{keyCode, modifiers, id};
    return ref;
}

void FakeHotKeys::unregisterHotKey(platform::HotKeyRef ref)
{
    ++unregisterCalls;
    // An unknown reference erases nothing, but the call has been counted.
    registrations.erase(ref);
}

QString FakeHotKeys::characters(qint64 keyCode) { return characterTable.value(keyCode); }

bool FakeHotKeys::press(platform::HotKeyID id)
{
    if (!m_handler)
        return false;
    // Calls a copy, so that a handler which installs another one does not destroy the function
    // that is still running.
    const Handler handler = m_handler;
    handler(id);
    return true;
}

bool FakeHotKeys::pressCombo(quint32 keyCode, quint32 modifiers)
{
    for (const auto& [ref, registration] : registrations) {
        // Returns straight from the match: the handler may unregister the key, and the loop must
        // not step on from an erased entry.
        if (registration.keyCode == keyCode && registration.modifiers == modifiers)
            return press(registration.id);
    }
    return false;
}

bool FakeHotKeys::isRegistered(quint32 keyCode, quint32 modifiers) const
{
    for (const auto& [ref, registration] : registrations) {
        if (registration.keyCode == keyCode && registration.modifiers == modifiers)
            return true;
    }
    return false;
}

} // namespace velmora::test
