// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Global hot keys through the desktop portal, with X11 grabs to fall back on:
// what to bind, refusals, modes and presses. Main thread.

#include "platform/HotKeys.h"
#include "platform/linux/hotkeys/PortalSession.h"

#include <QDBusConnection>
#include <QObject>

#include <map>
#include <memory>
#include <optional>
#include <set>

class QDBusMessage;
class QDBusServiceWatcher;

namespace velmora::platform::linux_ {

class XcbHotKeys;

// Global hot keys through the desktop portal's GlobalShortcuts interface, for
// Wayland sessions, where X11 grabs only work while an X11 window has the
// focus; the X11 grabs where the portal turns out not to offer them.
//
// Nothing waits for the portal: registrations are taken at once, and the
// portal is asked in the background whether it offers global shortcuts. When
// it does not, or when it refuses the first session or bind, the hot keys are
// X11 grabs from then on (one log line saying why).
//
// The portal binds a whole set of shortcuts per session and cannot take one
// back, so every change closes the session and opens it anew, once per turn
// of the event loop. The session's token is the same at every start: KDE
// Plasma keeps one shortcut component per program and token, with the user's
// own changes to it, and takes the shortcuts from the session's creation
// options only (it binds nothing else, and opens its settings page for
// BindShortcuts). So the shortcuts go into CreateSession's options too, and a
// session that already lists every shortcut as it is wanted is not bound
// again; only a shortcut added or changed since the desktop accepted the set
// is, which on KDE shows the desktop's settings page.
//
// A registration is refused later when the desktop says no: a non-zero
// response, or a response that lacks its shortcut. A refused change leaves
// what the desktop had accepted before bound (the accepted set is bound again).
// Presses arrive as the portal's Activated signal for our session and one of
// our shortcut ids. When the portal leaves the bus and comes back, the set is
// bound again. The D-Bus requests and the session itself are PortalSession's.
class PortalHotKeys final : public QObject, public HotKeys {
    Q_OBJECT
public:
    static constexpr const char* service = PortalSession::service;
    static constexpr const char* objectPath = PortalSession::objectPath;
    static constexpr const char* interface = PortalSession::interface;

    // How presses reach the program.
    enum class Mode {
        asking, // the portal has yet to say whether it offers global shortcuts
        portal,
        grabs,  // X11 grabs: the portal does not offer them, or refused them
    };

    // `grabs` gives key texts and keysym names (the X11 layout), and the X11
    // grabs once the portal turns out not to do. `sessionToken` names the
    // session (letters, digits and "_").
    PortalHotKeys(const QDBusConnection& bus, std::unique_ptr<XcbHotKeys> grabs,
                  const QString& sessionToken = defaultSessionToken());
    ~PortalHotKeys() override;

    // The program's id with "_" for ".": the same at every start.
    static QString defaultSessionToken();

    void installHandler(Handler handler) override;
    std::optional<HotKeyRef> registerHotKey(quint32 keyCode, quint32 modifiers, HotKeyID id) override;
    void unregisterHotKey(HotKeyRef ref) override;
    QString characters(qint64 keyCode) override;
    void describeHotKey(HotKeyID id, const QString& name, const QString& description) override;
    void installRefusalHandler(RefusalHandler handler) override;
    void installTriggerHandler(TriggerHandler handler) override;
    // Binding anew may ask the user; X11 grabs are cheap to take again.
    bool keepsRegistrationsWhileSuspended() const override { return m_mode != Mode::grabs; }

    Mode mode() const { return m_mode; }
    // The portal's handle of the session in use; empty between sessions.
    QString sessionHandle() const { return m_session.handle(); }
    // The portal is asked, or a bind is due or waits for the desktop's answer.
    bool isBinding() const { return m_mode == Mode::asking || m_binding || m_bindScheduled; }

private Q_SLOTS:
    void handleActivated(const QDBusMessage& message);
    void handleShortcutsChanged(const QDBusMessage& message);
    void handleSessionClosed();

private:
    struct Registration {
        HotKeyID id;
        quint32 keyCode = 0;
        quint32 modifiers = 0;
        QString trigger; // preferred_trigger, XDG format
    };
    struct Description {
        QString name;
        QString description;
    };
    using Registrations = std::map<HotKeyRef, Registration>;

    void askPortal();
    void useGrabs(const QString& why);
    void handleOwnerChange(const QString& oldOwner, const QString& newOwner);

    void scheduleBind();
    void bind();
    void openSession(const Registrations& wanted, bool userChange);
    void listShortcuts(const Registrations& wanted, bool userChange);
    void bindInSession(const Registrations& wanted, bool userChange, const QVariant& listed);
    void bindShortcuts(const Registrations& wanted);
    void accept(const Registrations& wanted, const QVariant& shortcuts);
    void refuse(const Registrations& wanted, const QString& why);
    void finishBind();
    // The shortcut list of `wanted`, as the portal takes it.
    QVariant shortcutList(const Registrations& wanted) const;
    // The desktop's triggers for the shortcuts of `asked` (by ref) that are
    // still registered as they were asked.
    void reportTriggers(const QVariant& shortcuts, const Registrations& asked);
    void reportRefusals(const std::vector<HotKeyRef>& refused);
    QString nameOf(HotKeyID id) const;

    QDBusConnection m_bus;
    std::unique_ptr<XcbHotKeys> m_grabs;
    QString m_sessionToken;
    QDBusServiceWatcher* m_watcher = nullptr;
    Handler m_handler;
    RefusalHandler m_refusalHandler;
    TriggerHandler m_triggerHandler;
    Mode m_mode = Mode::asking;

    Registrations m_registrations;
    std::map<quint64, Description> m_descriptions; // by signature << 32 | id
    std::set<HotKeyRef> m_bound;                   // what the desktop accepted last
    // What the desktop accepted last, by shortcut id: preferred trigger; absent
    // until the first bind has had its answer.
    std::optional<std::map<QString, QString>> m_accepted;
    std::map<HotKeyRef, HotKeyRef> m_grabRefs; // ours: the X11 grab's
    HotKeyRef m_nextRef = 1;
    // Counts the portal's owners: an answer for an earlier one is dropped.
    quint64 m_generation = 0;

    PortalSession m_session;
    bool m_bindScheduled = false;
    bool m_binding = false;
    bool m_bindAgain = false;
    bool m_restoring = false; // binding the accepted set again after a refusal
};

} // namespace velmora::platform::linux_
