// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/HotKeys.h"

#include <QHash>

#include <map>
#include <set>
#include <utility>

namespace velmora::test {

// An in-memory hot-key service. Construct it in a test and it becomes the shared
// service until it goes out of scope. Combinations in `heldElsewhere` behave as if
// another application held them; `press…` plays the system delivering a press.
class FakeHotKeys final : public platform::HotKeys {
public:
    struct Registration {
        quint32 keyCode = 0;
        quint32 modifiers = 0;
        platform::HotKeyID id;
    };

    FakeHotKeys();
    ~FakeHotKeys() override;

    void installHandler(Handler handler) override;
    std::optional<platform::HotKeyRef> registerHotKey(quint32 keyCode, quint32 modifiers,
                                                      platform::HotKeyID id) override;
    void unregisterHotKey(platform::HotKeyRef ref) override;
    QString characters(qint64 keyCode) override;

    // Delivers a press with this ID to the installed handler, as the system would
    // for any hot key; false when no handler is installed.
    bool press(platform::HotKeyID id);
    // Presses the registered hot key with this key and registration mask; false
    // when none is registered (a press then reaches nobody).
    bool pressCombo(quint32 keyCode, quint32 modifiers);
    bool isRegistered(quint32 keyCode, quint32 modifiers) const;

    std::set<std::pair<quint32, quint32>> heldElsewhere;
    QHash<qint64, QString> characterTable;
    std::map<platform::HotKeyRef, Registration> registrations;
    int registerCalls = 0;
    int unregisterCalls = 0;
    int handlerInstalls = 0;

private:
    Handler m_handler;
    platform::HotKeyRef m_nextRef = 1;
};

} // namespace velmora::test
