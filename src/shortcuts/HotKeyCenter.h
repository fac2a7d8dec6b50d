// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/HotKeys.h"
#include "shortcuts/KeyCombo.h"

#include <QJsonObject>
#include <QObject>

#include <functional>
#include <map>
#include <optional>

namespace velmora {

// The two global shortcuts: the combo of each action, its registration with the
// system, its persisted form ("hotKey.<action>" in the preferences), the rule that
// the two actions never share a combo, and the dispatch of presses. Main thread only.
class HotKeyCenter : public QObject {
    Q_OBJECT
public:
    // "Vlmr", the signature of every hot key registered here.
    static constexpr quint32 hotKeySignature = (quint32('V') << 24) | (quint32('l') << 16) | (quint32('m') << 8) | 'r';

    explicit HotKeyCenter(QObject* parent = nullptr);

    // Called when the hot key of an action is pressed and no interceptor takes it.
    std::function<void(HotKeyAction)> onHotKey;
    // Called after the set of combos or the desktop's text for one of them
    // (desktopTrigger) changed, and once after loading.
    std::function<void()> onChange;
    // A press while suspended, from services that keep the hot keys registered
    // meanwhile (on X11 the keys reach whatever suspended them instead: the
    // open menu, whose key equivalents they are).
    std::function<void(HotKeyAction)> onSuspendedHotKey;
    // While set, presses of registered hot keys go here instead of `onHotKey`.
    std::function<void(const KeyCombo&)> interceptor;
    // The desktop refused, after `setCombo` had taken it, the combo of an action:
    // the previous combo is back in force (desktops that confirm later only).
    std::function<void(HotKeyAction)> onRefusal;
    // The desktop's own text for an action's trigger changed (see desktopTrigger).
    std::function<void(HotKeyAction)> onDesktopTriggerChange;

    // Installs the press handler, loads and registers the saved combos, then calls
    // `onChange`. Called once, after the callbacks are set.
    void loadAndRegister();

    // Makes `combo` the action's shortcut, or removes it when absent. False when the
    // combo was refused (the other action has it, or the system would not register
    // it); the previous combo is then in force again.
    bool setCombo(const std::optional<KeyCombo>& combo, HotKeyAction action);

    const std::map<HotKeyAction, KeyCombo>& combos() const { return m_combos; }
    std::optional<KeyCombo> combo(HotKeyAction action) const;
    // What the desktop says triggers the action, where it differs from the combo
    // (the user changed it in the desktop's own settings); empty otherwise. The
    // combo stays the one the user recorded here.
    QString desktopTrigger(HotKeyAction action) const;

    // While suspended no hot key is registered with the system; the combos stay.
    bool isSuspended() const { return m_suspended; }
    void setSuspended(bool suspended);

    // Exposed for tests.
    static std::optional<KeyCombo> comboFromDictionary(const QJsonObject& dictionary);
    static QJsonObject dictionaryFromCombo(const KeyCombo& combo);
    static quint32 carbonModifiers(quint64 modifiers);
    static QString preferenceKey(HotKeyAction action);

private:
    bool registerHotKey(const KeyCombo& combo, HotKeyAction action);
    void unregisterHotKey(HotKeyAction action);
    void saveCombo(const std::optional<KeyCombo>& combo, HotKeyAction action);
    void handleHotKey(platform::HotKeyID id);
    void handleRefusal(platform::HotKeyRef ref);
    void handleDesktopTrigger(platform::HotKeyID id, const QString& trigger);
    bool unregistersWhileSuspended() const;

    // A combo that setCombo made current while the desktop has yet to confirm
    // it: the combo it replaced comes back if the desktop refuses.
    struct Pending {
        platform::HotKeyRef ref = 0;
        std::optional<KeyCombo> previous;
    };

    bool m_suspended = false;
    // The hot keys were unregistered when the suspension began (the service
    // may keep them for one suspension and not the next: the portal that
    // turns out to give X11 grabs).
    bool m_unregisteredWhileSuspended = false;
    std::map<HotKeyAction, KeyCombo> m_combos;
    std::map<HotKeyAction, platform::HotKeyRef> m_refs;
    std::map<HotKeyAction, Pending> m_pending;
    std::map<HotKeyAction, QString> m_desktopTriggers;
};

} // namespace velmora
