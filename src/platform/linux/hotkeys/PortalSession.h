// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The D-Bus side of the desktop portal's GlobalShortcuts for PortalHotKeys:
// methods that answer through a Request object, and the one shortcuts session
// those answers open. Main thread (the bus's answers and signals arrive on the
// event loop of the thread that owns the object).

#include <QDBusConnection>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <map>

class QDBusMessage;

namespace velmora::platform::linux_ {

// Each request subscribes to its Response before the call (the Request
// object's path follows from the handle_token), follows the path an older
// portal chooses itself, and is given up and closed after its deadline. The
// session is the handle CreateSession returned: its Closed signal is listened
// to, and closing it can wait for the portal to have let it go (a new session
// with the same token must not open before).
class PortalSession final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.portal.Desktop";
    static constexpr const char* objectPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* interface = "org.freedesktop.portal.GlobalShortcuts";
    // The longest wait for a method's own reply (not for a Response).
    static constexpr int callMilliseconds = 25000;

    // `failure` says why there is no answer of the desktop's (the call failed,
    // or none came in time); the response is then 2.
    using ResponseHandler =
        std::function<void(quint32 response, const QVariantMap& results, const QString& failure)>;

    explicit PortalSession(const QDBusConnection& bus, QObject* parent = nullptr);
    ~PortalSession() override;

    // Calls a GlobalShortcuts method that answers through a Request object:
    // `options` (with a handle_token added) goes last after `arguments`; gives
    // up after `seconds`. `onResponse` is called once, never from within this call.
    void request(const QString& method, QVariantList arguments, QVariantMap options, int seconds,
                 ResponseHandler onResponse);
    // Every request asked so far gets no answer.
    void dropRequests();

    // The portal's handle of the session in use; empty between sessions.
    QString handle() const { return m_handle; }
    bool isOpen() const { return !m_handle.isEmpty(); }
    // `handle` is the session in use from now on (CreateSession's answer).
    void open(const QString& handle);
    // Closes the session in use; `then` (if any) runs once the portal has
    // answered Close, or at once when there is none.
    void close(std::function<void()> then);
    // The session went with the portal that held it: nothing to close.
    void forget();

    // The desktop's handle in a signal or result: the real frontend hands them
    // out as strings; the interface says object path. Either is taken.
    static QString handleText(const QVariant& value);

Q_SIGNALS:
    // The desktop closed the session in use (not after close()).
    void closed();

private Q_SLOTS:
    void handleResponse(const QDBusMessage& message);
    void handleClosed(const QDBusMessage& message);

private:
    bool subscribeResponse(const QString& path);
    void unsubscribeResponse(const QString& path);
    void unsubscribeClosed();
    QString newToken();

    QDBusConnection m_bus;
    std::map<QString, ResponseHandler> m_requests; // by request object path
    QString m_handle;
    quint64 m_nextToken = 1;
};

} // namespace velmora::platform::linux_
