// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/HotKeys.h"

#include <QObject>

#include <array>
#include <map>
#include <set>
#include <vector>

#include <xcb/xcb.h>

struct xkb_context;
struct xkb_keymap;
class QSocketNotifier;
class QTimer;

namespace velmora::platform::linux_ {

// Global hot keys as passive key grabs on the X root window, through a connection
// of our own (not Qt's). A grab that another client holds fails with BadAccess:
// that is the refusal. Each combination is grabbed four times (plain, with Caps
// Lock, with Num Lock, with both), since X matches modifiers exactly. Without an
// X display every registration is refused.
class XcbHotKeys final : public QObject, public HotKeys {
    Q_OBJECT
public:
    // `display` empty: $DISPLAY.
    explicit XcbHotKeys(const QByteArray& display = {});
    ~XcbHotKeys() override;

    bool isAvailable() const { return m_connection != nullptr; }

    void installHandler(Handler handler) override;
    std::optional<HotKeyRef> registerHotKey(quint32 keyCode, quint32 modifiers, HotKeyID id) override;
    void unregisterHotKey(HotKeyRef ref) override;
    QString characters(qint64 keyCode) override;
    // The xkb name of the keysym that the key gives with no modifier applied in
    // the current layout ("p", "F5", "space"); empty when no key has that code.
    QString keysymName(qint64 keyCode);

private:
    struct Grab {
        quint8 key = 0;
        quint16 modifiers = 0;
        std::vector<quint16> variants; // the modifier sets actually grabbed
        HotKeyID id;
    };

    void readEvents();
    void scheduleRead();
    void handleEvent(const xcb_generic_event_t* event);
    void readModifierMapping();
    quint16 xModifiers(quint32 modifiers) const;
    std::vector<quint16> lockVariants(quint16 modifiers) const;
    xkb_keymap* keymap();
    void dropKeymap();
    std::optional<quint32> unshiftedKeysym(qint64 keyCode);

    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    quint8 m_minKeyCode = 8;
    quint8 m_maxKeyCode = 255;
    QSocketNotifier* m_notifier = nullptr;
    bool m_readScheduled = false;

    quint16 m_numLock = 0;
    quint16 m_alt = 0;
    quint16 m_super = 0;

    xkb_context* m_xkb = nullptr;
    xkb_keymap* m_keymap = nullptr;
    qint32 m_keyboardDevice = -1;

    std::map<HotKeyRef, Grab> m_grabs;
    HotKeyRef m_nextRef = 1;
    Handler m_handler;

    // Keys of delivered hot keys that are still held down: X's auto-repeat
    // must not fire a hot key over and over. The keyboard grab that a press
    // starts is handed back at once (so that a menu the press opens can take the
    // keyboard), which means the release reaches someone else: the key's state
    // is polled until it is up.
    void pollHeldKeys();
    std::optional<std::array<quint8, 32>> keysDown(); // one bit per X key code
    bool isKeyDown(quint8 key);
    std::set<quint8> m_held;
    QTimer* m_heldPoll = nullptr;
};

} // namespace velmora::platform::linux_
