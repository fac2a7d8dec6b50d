// SPDX-License-Identifier: GPL-3.0-or-later
// Requests and the shortcuts session of the desktop portal's GlobalShortcuts;
// main thread.

#include "platform/linux/hotkeys/PortalSession.h"

#include "platform/Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>
#include <QTimer>

namespace velmora::platform::linux_ {

namespace {

// Turns GlobalShortcuts calls into callbacks and keeps the handle of one shortcuts session. A
// request waits in m_requests under its Request object's path until a Response, a failed call or
// the deadline takes it out; whichever comes first removes the entry before calling the handler,
// so latecomers find nothing and return. The session is only m_handle plus a subscription to
// Closed at that path, so the subscription is dropped while the handle is still known.
constexpr const char* requestInterface = "org.freedesktop.portal.Request";
constexpr const char* sessionInterface = "org.freedesktop.portal.Session";

// A map nested in a message's arguments usually arrives as an undecoded QDBusArgument, which
// toMap() would turn into an empty map. A value that is no map gives an empty one.
QVariantMap mapFrom(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

} // namespace

PortalSession::PortalSession(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus) {}

// Without a callback, Close is sent with no watcher, so nothing refers back to this object once it
// is gone.
PortalSession::~PortalSession() { close(nullptr); }

QString PortalSession::handleText(const QVariant& value)
{
    if (value.canConvert<QDBusObjectPath>() && value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    if (value.metaType() == QMetaType::fromType<QString>())
        return value.toString();
    // Any other type gives an empty text, which callers can tell from a handle.
    return {};
}

// Replaces m_handle without closing or unsubscribing an earlier session, so close() or forget()
// comes first. If the subscription fails the session stays in use, but its end is not reported
// through closed().
void PortalSession::open(const QString& handle)
{
    m_handle = handle;
    if (!m_bus.connect(QLatin1String(service), m_handle, QLatin1String(sessionInterface), QStringLiteral("Closed"),
                       this, SLOT(handleClosed(QDBusMessage))))
        qCWarning(lcVelmora) << "Cannot listen to the end of the shortcuts session";
}

void PortalSession::unsubscribeClosed()
{
    m_bus.disconnect(QLatin1String(service), m_handle, QLatin1String(sessionInterface), QStringLiteral("Closed"),
                     this, SLOT(handleClosed(QDBusMessage)));
}

void PortalSession::forget()
{
    if (m_handle.isEmpty())
        return;
    unsubscribeClosed();
    m_handle.clear();
}

void PortalSession::close(std::function<void()> then)
{
    if (m_handle.isEmpty()) {
        if (then)
            then();
        return;
    }
    unsubscribeClosed();
    const QDBusMessage close = QDBusMessage::createMethodCall(QLatin1String(service), m_handle,
                                                              QLatin1String(sessionInterface), QStringLiteral("Close"));
    // Cleared before the portal answers: isOpen() is false from here on, while `then` still waits
    // for the reply.
    m_handle.clear();
    if (!then) {
        m_bus.asyncCall(close, callMilliseconds);
        return;
    }
    // Its answer, error or not, means the portal has let the session go.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(close, callMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [then](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        then();
    });
}

void PortalSession::handleClosed(const QDBusMessage& message)
{
    // A signal still queued from an earlier session must not end the present one.
    if (message.path() != m_handle)
        return;
    unsubscribeClosed();
    // Cleared before the signal goes out, so a slot sees no session and may open a new one at
    // once.
    m_handle.clear();
    Q_EMIT closed();
}

QString PortalSession::newToken()
{
    // The counter keeps tokens apart within this object, the random number apart from those of
    // another object on the same connection.
    return QStringLiteral("velmora%1_%2").arg(m_nextToken++).arg(QRandomGenerator::global()->generate());
}

bool PortalSession::subscribeResponse(const QString& path)
{
    return m_bus.connect(QLatin1String(service), path, QLatin1String(requestInterface), QStringLiteral("Response"),
                         this, SLOT(handleResponse(QDBusMessage)));
}

void PortalSession::unsubscribeResponse(const QString& path)
{
    m_bus.disconnect(QLatin1String(service), path, QLatin1String(requestInterface), QStringLiteral("Response"), this,
                     SLOT(handleResponse(QDBusMessage)));
}

void PortalSession::dropRequests()
{
    // No handler is called here; reply watchers and deadline timers still pending find their path
    // missing and do nothing.
    for (const auto& [path, handler] : m_requests)
        unsubscribeResponse(path);
    m_requests.clear();
}

void PortalSession::request(const QString& method, QVariantList arguments, QVariantMap options, int seconds,
                            ResponseHandler onResponse)
{
    const QString token = newToken();
    options.insert(QStringLiteral("handle_token"), token);
    // The request object's path is known before the call: subscribing first
    // means a quick answer cannot be missed.
    QString sender = m_bus.baseService();
    // The unique bus name loses its colon and its dots become underscores: ":1.42" gives "1_42",
    // and the path ends in "/1_42/" and the token.
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    if (!subscribeResponse(path)) {
        // Put off to the event loop, so that the handler does not run inside request().
        QTimer::singleShot(0, this, [onResponse] {
            onResponse(2, {}, QStringLiteral("cannot listen to the desktop portal's answer"));
        });
        return;
    }
    m_requests[path] = onResponse;

    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(objectPath),
                                                       QLatin1String(interface), method);
    arguments.append(options);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, callMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, path](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *finished;
        const auto handler = m_requests.find(path);
        // The Response signal can overtake the method's own reply.
        if (handler == m_requests.end())
            return; // answered already, or the portal is gone
        if (reply.isError()) {
            // Copied first, since erasing destroys the stored function and the handler may itself
            // start or drop requests.
            const ResponseHandler onResponse = handler->second;
            m_requests.erase(handler);
            unsubscribeResponse(path);
            onResponse(2, {}, reply.error().name());
            return;
        }
        // Older portals chose the path themselves.
        const QString actual = reply.value().path();
        // The entry moves only once the new path is subscribed; otherwise it stays under the old
        // one. Inserting into a std::map leaves `handler` valid, so it can still be read for the
        // copy.
        if (actual != path && !actual.isEmpty() && subscribeResponse(actual)) {
            m_requests[actual] = handler->second;
            m_requests.erase(path);
            unsubscribeResponse(path);
        }
    });
    // The timer is not stopped by an answer. Each path holds a fresh token, so a late timer cannot
    // hit another request.
    QTimer::singleShot(seconds * 1000, this, [this, path] {
        // No answer in time: the request is given up and closed.
        const auto handler = m_requests.find(path);
        if (handler == m_requests.end())
            return;
        const ResponseHandler onResponse = handler->second;
        m_requests.erase(handler);
        unsubscribeResponse(path);
        m_bus.asyncCall(QDBusMessage::createMethodCall(QLatin1String(service), path, QLatin1String(requestInterface),
                                                       QStringLiteral("Close")),
                        callMilliseconds);
        onResponse(2, {}, QStringLiteral("no answer in time"));
    });
}

void PortalSession::handleResponse(const QDBusMessage& message)
{
    const auto handler = m_requests.find(message.path());
    if (handler == m_requests.end())
        return;
    const ResponseHandler onResponse = handler->second;
    m_requests.erase(handler);
    unsubscribeResponse(message.path());
    const QVariantList arguments = message.arguments();
    // A Response carries a code and a map of results; anything shorter, or without a number first,
    // is reported as a failure with code 2.
    if (arguments.size() < 2 || !arguments.at(0).canConvert<uint>()) {
        onResponse(2, {}, QStringLiteral("an answer that cannot be read"));
        return;
    }
    onResponse(arguments.at(0).toUInt(), mapFrom(arguments.at(1)), QString());
}

} // namespace velmora::platform::linux_
