#pragma once

#include "platform/HotKeys.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <set>

class QDBusMessage;
class QDBusServiceWatcher;

namespace velmora::platform::linux_ {

class XcbHotKeys;

// Global hot keys through the desktop portal's GlobalShortcuts interface, for
// Wayland sessions, where X11 grabs only work while an X11 window has the focus.
//
// The portal binds a whole set of shortcuts per session and cannot take one
// back, so every change closes the session and binds the whole set anew, once
// per turn of the event loop. A registration is taken at once and refused
// later when the desktop says no (a non-zero response); presses arrive as the
// portal's Activated signal for our session and one of our shortcut ids.
// Once the portal leaves the bus (or the desktop closes the session), the hot
// keys are off for the rest of the run: one log line, and every further
// registration is refused.
class PortalHotKeys final : public QObject, public HotKeys {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.portal.Desktop";
    static constexpr const char* objectPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* interface = "org.freedesktop.portal.GlobalShortcuts";

    // Whether the portal on `bus` offers global shortcuts (asking may start it).
    static bool isOffered(const QDBusConnection& bus);

    // `keymap` gives key texts and keysym names (the X11 layout); it grabs nothing.
    PortalHotKeys(const QDBusConnection& bus, std::unique_ptr<XcbHotKeys> keymap);
    ~PortalHotKeys() override;

    void installHandler(Handler handler) override;
    std::optional<HotKeyRef> registerHotKey(quint32 keyCode, quint32 modifiers, HotKeyID id) override;
    void unregisterHotKey(HotKeyRef ref) override;
    QString characters(qint64 keyCode) override;
    void describeHotKey(HotKeyID id, const QString& name, const QString& description) override;
    void installRefusalHandler(RefusalHandler handler) override;
    void installTriggerHandler(TriggerHandler handler) override;
    bool keepsRegistrationsWhileSuspended() const override { return true; }

    bool isOff() const { return m_off; }
    // The portal's handle of the session in use; empty between sessions.
    QString sessionHandle() const { return m_session; }
    // A bind is due or waits for the desktop's answer.
    bool isBinding() const { return m_binding || m_bindScheduled; }

private Q_SLOTS:
    void handleResponse(const QDBusMessage& message);
    void handleActivated(const QDBusMessage& message);
    void handleShortcutsChanged(const QDBusMessage& message);
    void handleSessionClosed(const QDBusMessage& message);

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
    using ResponseHandler = std::function<void(quint32 response, const QVariantMap& results)>;

    void scheduleBind();
    void bind();
    void bindInSession(const std::map<HotKeyRef, Registration>& wanted);
    void finishBind(const std::map<HotKeyRef, Registration>& wanted, bool accepted, const QVariantMap& results);
    void closeSession();
    // Calls a portal method that answers through a Request object: subscribes
    // to the Response first, gives up after `seconds`.
    void request(const QString& method, QVariantList arguments, QVariantMap options, int seconds,
                 ResponseHandler onResponse);
    bool subscribeResponse(const QString& path);
    void unsubscribeResponse(const QString& path);
    // The desktop's triggers for the shortcuts of `asked` (by ref) that are
    // still registered as they were asked.
    void reportTriggers(const QVariant& shortcuts, const std::map<HotKeyRef, Registration>& asked);
    void turnOff(const char* why);
    QString nameOf(HotKeyID id) const;
    QString newToken();

    QDBusConnection m_bus;
    std::unique_ptr<XcbHotKeys> m_keymap;
    QDBusServiceWatcher* m_watcher = nullptr;
    Handler m_handler;
    RefusalHandler m_refusalHandler;
    TriggerHandler m_triggerHandler;

    std::map<HotKeyRef, Registration> m_registrations;
    std::map<quint64, Description> m_descriptions; // by signature << 32 | id
    std::set<HotKeyRef> m_bound;                   // what the desktop accepted last
    HotKeyRef m_nextRef = 1;
    quint64 m_nextToken = 1;

    std::map<QString, ResponseHandler> m_requests; // by request object path
    QString m_session;
    bool m_bindScheduled = false;
    bool m_binding = false;
    bool m_bindAgain = false;
    bool m_off = false;
};

} // namespace velmora::platform::linux_
