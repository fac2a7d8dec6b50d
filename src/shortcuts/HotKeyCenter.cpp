// SPDX-License-Identifier: GPL-3.0-or-later
#include "shortcuts/HotKeyCenter.h"

#include "platform/Preferences.h"
#include "platform/Strings.h"

#include <QJsonValue>
#include <QPointer>

#include <algorithm>
#include <limits>

namespace velmora {

using platform::HotKeyID;
using platform::HotKeys;
using platform::Preferences;

namespace {

// An integral JSON number, or nothing (strings, fractions, numbers beyond the
// range in which a double holds every integer).
std::optional<qint64> integerEntry(const QJsonObject& dictionary, const char* key)
{
    const QJsonValue value = dictionary.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    // The minimum doubles as the "no integer" answer: a fraction such as 1.5 comes back as this
    // default and is turned away below. A stored entry that really holds the minimum counts as
    // absent too.
    const qint64 integer = value.toInteger(std::numeric_limits<qint64>::min());
    if (integer == std::numeric_limits<qint64>::min() || double(integer) != value.toDouble())
        return std::nullopt;
    return integer;
}

// Turns an ID reported by the service back into the action it was registered for, the reverse of
// what registerHotKey builds. With the right signature, number 2 gives showMenu; number 3 matches
// no action and gives nothing.
std::optional<HotKeyAction> actionFor(HotKeyID id)
{
    if (id.signature != HotKeyCenter::hotKeySignature)
        return std::nullopt;
    const auto found = std::find_if(allHotKeyActions.begin(), allHotKeyActions.end(),
                                    [&](HotKeyAction action) { return hotKeyIdNumber(action) == id.id; });
    if (found == allHotKeyActions.end())
        return std::nullopt;
    return *found;
}

} // namespace

HotKeyCenter::HotKeyCenter(QObject* parent) : QObject(parent) {}

QString HotKeyCenter::preferenceKey(HotKeyAction action)
{
    return QStringLiteral("hotKey.") + rawValue(action);
}

// Translates one flag at a time, because the stored modifiers and the registration call use
// separate sets of constants. Bits other than these four are dropped, and no modifiers give 0.
quint32 HotKeyCenter::carbonModifiers(quint64 modifiers)
{
    quint32 mask = 0;
    if (modifiers & modifier::control)
        mask |= platform::hotKeyModifier::control;
    if (modifiers & modifier::option)
        mask |= platform::hotKeyModifier::option;
    if (modifiers & modifier::shift)
        mask |= platform::hotKeyModifier::shift;
    if (modifiers & modifier::command)
        mask |= platform::hotKeyModifier::command;
    return mask;
}

// Reads back what dictionaryFromCombo writes. All three entries must be present with the right
// type, otherwise the whole combo is rejected; no entry gets a default.
std::optional<KeyCombo> HotKeyCenter::comboFromDictionary(const QJsonObject& dictionary)
{
    if (dictionary.isEmpty())
        return std::nullopt;
    const auto keyCode = integerEntry(dictionary, "keyCode");
    const auto modifiers = integerEntry(dictionary, "modifiers");
    const QJsonValue characters = dictionary.value(QLatin1String("characters"));
    if (!keyCode || !modifiers || !characters.isString())
        return std::nullopt;
    // The system takes the key code as an unsigned 32-bit number.
    if (*keyCode < 0 || *keyCode > qint64(std::numeric_limits<quint32>::max()) || *modifiers < 0)
        return std::nullopt;
    // The sign check above has to come before this cast: -1 would become a number with all bits
    // set and pass the mask as every modifier at once. The mask drops stored bits that are no
    // known modifier.
    return KeyCombo{*keyCode, quint64(*modifiers) & modifier::all, characters.toString()};
}

QJsonObject HotKeyCenter::dictionaryFromCombo(const KeyCombo& combo)
{
    return QJsonObject{
        {QStringLiteral("keyCode"), combo.keyCode},
        {QStringLiteral("modifiers"), qint64(combo.modifiers)},
        {QStringLiteral("characters"), combo.characters},
    };
}

// Hands out a copy, so the result stays valid when m_combos changes afterwards; setCombo and
// handleHotKey count on that.
std::optional<KeyCombo> HotKeyCenter::combo(HotKeyAction action) const
{
    const auto it = m_combos.find(action);
    return it == m_combos.end() ? std::nullopt : std::optional<KeyCombo>(it->second);
}

// Touches only m_refs, never m_combos or the preferences, which are up to the caller. A success
// overwrites the action's ref, so an earlier registration must be unregistered first or its ref is
// lost.
bool HotKeyCenter::registerHotKey(const KeyCombo& combo, HotKeyAction action)
{
    const HotKeyID id{hotKeySignature, hotKeyIdNumber(action)};
    const auto ref = HotKeys::shared().registerHotKey(quint32(combo.keyCode), carbonModifiers(combo.modifiers), id);
    if (!ref)
        return false;
    m_refs[action] = *ref;
    return true;
}

// Does nothing for an action without a ref, so setCombo may call it for an action that has no
// combo yet or whose hot key is already gone during a suspension.
void HotKeyCenter::unregisterHotKey(HotKeyAction action)
{
    const auto it = m_refs.find(action);
    if (it == m_refs.end())
        return;
    // Copied out because erasing the entry invalidates the iterator.
    const platform::HotKeyRef ref = it->second;
    m_refs.erase(it);
    HotKeys::shared().unregisterHotKey(ref);
}

bool HotKeyCenter::unregistersWhileSuspended() const
{
    return m_suspended && m_unregisteredWhileSuspended;
}

QString HotKeyCenter::desktopTrigger(HotKeyAction action) const
{
    const auto it = m_desktopTriggers.find(action);
    return it == m_desktopTriggers.end() ? QString() : it->second;
}

void HotKeyCenter::saveCombo(const std::optional<KeyCombo>& combo, HotKeyAction action)
{
    if (combo)
        Preferences::shared().setValue(preferenceKey(action), dictionaryFromCombo(*combo));
    else
        Preferences::shared().remove(preferenceKey(action));
}

void HotKeyCenter::loadAndRegister()
{
    HotKeys& keys = HotKeys::shared();
    // The service is shared and keeps this handler, so it holds a QPointer, which turns null once
    // the center is destroyed, and not a bare `this`.
    keys.installHandler([center = QPointer<HotKeyCenter>(this)](HotKeyID id) {
        if (center)
            center->handleHotKey(id);
    });
    keys.installRefusalHandler([center = QPointer<HotKeyCenter>(this)](platform::HotKeyRef ref) {
        if (center)
            center->handleRefusal(ref);
    });
    keys.installTriggerHandler([center = QPointer<HotKeyCenter>(this)](HotKeyID id, const QString& trigger) {
        if (center)
            center->handleDesktopTrigger(id, trigger);
    });
    for (HotKeyAction action : allHotKeyActions)
        keys.describeHotKey({hotKeySignature, hotKeyIdNumber(action)}, rawValue(action),
                            hotKeyActionTitle(action));
    for (HotKeyAction action : allHotKeyActions) {
        const auto stored = Preferences::shared().value(preferenceKey(action));
        // A missing or malformed entry leaves the action without a combo; the entry itself is not
        // touched.
        if (!stored || !stored->isObject())
            continue;
        const auto combo = comboFromDictionary(stored->toObject());
        if (!combo)
            continue;
        // A combo the system refuses is left in the preferences and tried again
        // at the next start.
        if (!registerHotKey(*combo, action))
            continue;
        // When loading happens during a suspension, the registration has only shown that the combo
        // is accepted. The combo is still recorded below, so that setSuspended can register it
        // when the suspension ends.
        if (unregistersWhileSuspended())
            unregisterHotKey(action);
        m_combos[action] = *combo;
    }
    if (const auto changed = onChange)
        changed();
}

// Works in two stages: first the checks and the registration, which may fail, then the changes to
// the maps and the preferences. A false return therefore leaves m_combos and the stored entry as
// they were.
bool HotKeyCenter::setCombo(const std::optional<KeyCombo>& combo, HotKeyAction action)
{
    const std::optional<KeyCombo> current = this->combo(action);
    if (!combo) {
        if (!current)
            return true;
        unregisterHotKey(action);
    } else {
        // Equality ignores the characters, so the same key and modifiers with other characters
        // also end here, with nothing saved or reported.
        if (current && *current == *combo)
            return true;
        // The action's own combo was ruled out just above, so a match here belongs to the other
        // action. If showMenu holds Super+Space, offering it for togglePlayback fails before
        // anything is unregistered.
        for (const auto& [other, held] : m_combos) {
            if (held == *combo)
                return false;
        }
        unregisterHotKey(action);
        if (!registerHotKey(*combo, action)) {
            if (current && !unregistersWhileSuspended())
                registerHotKey(*current, action);
            return false;
        }
        // The desktop may still refuse it; the current combo is then restored.
        m_pending[action] = Pending{m_refs[action], current};
        // While suspended nothing stays registered; registering the new combo
        // once still tells whether the system accepts it.
        if (unregistersWhileSuspended())
            unregisterHotKey(action);
    }

    if (combo) {
        m_combos[action] = *combo;
    } else {
        m_combos.erase(action);
        m_pending.erase(action);
    }
    // The text described the trigger of the old combo. erase returns how many entries it removed,
    // so the callback runs only if there was a text.
    if (m_desktopTriggers.erase(action)) {
        if (const auto changed = onDesktopTriggerChange)
            changed(action);
    }
    // Saved before onChange runs, so a listener that reads the preferences finds the new state.
    saveCombo(combo, action);
    if (const auto changed = onChange)
        changed();
    return true;
}

void HotKeyCenter::setSuspended(bool suspended)
{
    if (suspended == m_suspended)
        return;
    m_suspended = suspended;
    // Taken before the next statement, which resets the member to false on resuming. If the
    // suspension unregistered the hot keys, this copy is true and the loop below registers them
    // again; if they were kept, there is nothing to do.
    const bool unregistered = m_unregisteredWhileSuspended;
    m_unregisteredWhileSuspended = suspended && !HotKeys::shared().keepsRegistrationsWhileSuspended();
    // Otherwise the presses go elsewhere meanwhile (see handleHotKey).
    if (suspended ? !m_unregisteredWhileSuspended : !unregistered)
        return;
    // Neither helper changes m_combos, so it can be walked while they run.
    for (const auto& [action, combo] : m_combos) {
        if (suspended)
            unregisterHotKey(action);
        else
            registerHotKey(combo, action); // a refusal leaves it unregistered until the next change
    }
}

void HotKeyCenter::handleHotKey(HotKeyID id)
{
    const auto found = actionFor(id);
    if (!found)
        return;
    const HotKeyAction action = *found;
    // Hot keys that stay registered while suspended still report their presses.
    if (m_suspended) {
        if (const auto pressed = onSuspendedHotKey; pressed && combo(action))
            pressed(action);
        // Leaves even when no callback took the press: while suspended, neither the interceptor
        // nor onHotKey sees it.
        return;
    }

    // Copies: the callee may replace the callback while it runs.
    if (const auto intercept = interceptor) {
        if (const auto held = combo(action)) {
            intercept(*held);
            return;
        }
    }
    if (const auto pressed = onHotKey)
        pressed(action);
}

void HotKeyCenter::handleRefusal(platform::HotKeyRef ref)
{
    // m_refs is keyed by action, so the ref has to be searched for among the values.
    const auto held = std::find_if(m_refs.begin(), m_refs.end(), [&](const auto& entry) { return entry.second == ref; });
    if (held == m_refs.end())
        return; // replaced or unregistered meanwhile
    const HotKeyAction action = held->first;
    m_refs.erase(held); // the service has dropped it already

    // A pending entry stays after setCombo until it is cleared, replaced or refused, so its
    // presence alone proves nothing. Only an equal ref shows that this refusal concerns that
    // change.
    const auto pending = m_pending.find(action);
    if (pending != m_pending.end() && pending->second.ref == ref) {
        // A change the user made: the combo it replaced is back, in the
        // preferences too, and the recorder tells the user.
        const std::optional<KeyCombo> previous = pending->second.previous;
        m_pending.erase(pending);
        if (previous) {
            m_combos[action] = *previous;
            // Creates no new pending entry. Should the desktop refuse this one later as well, the
            // refusal takes the path for loaded combos below: the combo goes, its stored entry
            // stays.
            registerHotKey(*previous, action);
        } else {
            m_combos.erase(action);
        }
        saveCombo(previous, action);
        if (const auto changed = onChange)
            changed();
        // Runs last, when the maps and the preferences already hold the restored combo.
        if (const auto refused = onRefusal)
            refused(action);
        return;
    }
    // A loaded combo: no shortcut for this run; the stored entry stays and is
    // tried again at the next start.
    m_combos.erase(action);
    if (const auto changed = onChange)
        changed();
}

void HotKeyCenter::handleDesktopTrigger(HotKeyID id, const QString& trigger)
{
    const auto action = actionFor(id);
    // A text for an action without a combo is ignored, so m_desktopTriggers gains no entry that
    // has no shortcut behind it.
    if (!action || !m_combos.count(*action))
        return;
    if (desktopTrigger(*action) == trigger)
        return;
    // An empty text is stored as no entry, which desktopTrigger reports as an empty string again.
    // A repeated empty report thus stops at the comparison above.
    if (trigger.isEmpty())
        m_desktopTriggers.erase(*action);
    else
        m_desktopTriggers[*action] = trigger;
    if (const auto changed = onDesktopTriggerChange)
        changed(*action);
    if (const auto changed = onChange)
        changed();
}

} // namespace velmora
