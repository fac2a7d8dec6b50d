#include "platform/linux/hotkeys/PortalHotKeys.h"

#include "platform/Log.h"
#include "platform/linux/hotkeys/XcbHotKeys.h"
#include "platform/linux/hotkeys/XdgShortcuts.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>

namespace velmora::platform::linux_ {

namespace {

constexpr const char* requestInterface = "org.freedesktop.portal.Request";
constexpr const char* sessionInterface = "org.freedesktop.portal.Session";
// Creating a session involves no one but the desktop; binding may wait for the
// user to answer the desktop's own dialog.
constexpr int createSessionSeconds = 30;
constexpr int bindSeconds = 300;
constexpr int callMilliseconds = 25000;

quint64 descriptionKey(HotKeyID id) { return (quint64(id.signature) << 32) | id.id; }

// The real frontend hands session handles out as strings; the interface says
// object path. Either is taken.
QString handleText(const QVariant& value)
{
    if (value.canConvert<QDBusObjectPath>() && value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    if (value.metaType() == QMetaType::fromType<QString>())
        return value.toString();
    return {};
}

QVariantMap mapFrom(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

} // namespace

bool PortalHotKeys::isOffered(const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(objectPath),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << QLatin1String(interface) << QStringLiteral("version");
    QDBusConnection connection = bus;
    const QDBusMessage reply = connection.call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    bool ok = false;
    const uint version = reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt(&ok);
    return ok && version >= 1;
}

PortalHotKeys::PortalHotKeys(const QDBusConnection& bus, std::unique_ptr<XcbHotKeys> keymap)
    : m_bus(bus), m_keymap(std::move(keymap))
{
    registerPortalShortcutTypes();
    const bool activated = m_bus.connect(QLatin1String(service), QLatin1String(objectPath), QLatin1String(interface),
                                         QStringLiteral("Activated"), this, SLOT(handleActivated(QDBusMessage)));
    const bool changed = m_bus.connect(QLatin1String(service), QLatin1String(objectPath), QLatin1String(interface),
                                       QStringLiteral("ShortcutsChanged"), this,
                                       SLOT(handleShortcutsChanged(QDBusMessage)));
    if (!activated || !changed) {
        turnOff("cannot listen to the desktop portal");
        return;
    }
    m_watcher = new QDBusServiceWatcher(QLatin1String(service), m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { turnOff("the desktop portal has left the session bus"); });
}

PortalHotKeys::~PortalHotKeys() { closeSession(); }

void PortalHotKeys::installHandler(Handler handler) { m_handler = std::move(handler); }
void PortalHotKeys::installRefusalHandler(RefusalHandler handler) { m_refusalHandler = std::move(handler); }
void PortalHotKeys::installTriggerHandler(TriggerHandler handler) { m_triggerHandler = std::move(handler); }

void PortalHotKeys::describeHotKey(HotKeyID id, const QString& name, const QString& description)
{
    m_descriptions[descriptionKey(id)] = Description{name, description};
}

QString PortalHotKeys::characters(qint64 keyCode) { return m_keymap ? m_keymap->characters(keyCode) : QString(); }

QString PortalHotKeys::nameOf(HotKeyID id) const
{
    const auto it = m_descriptions.find(descriptionKey(id));
    if (it != m_descriptions.end() && !it->second.name.isEmpty())
        return it->second.name;
    return QStringLiteral("hotkey-%1-%2").arg(id.signature).arg(id.id);
}

std::optional<HotKeyRef> PortalHotKeys::registerHotKey(quint32 keyCode, quint32 modifiers, HotKeyID id)
{
    if (m_off)
        return std::nullopt;
    const QString keysym = m_keymap ? m_keymap->keysymName(keyCode) : QString();
    if (keysym.isEmpty())
        return std::nullopt;
    for (const auto& [ref, registration] : m_registrations) {
        if ((registration.keyCode == keyCode && registration.modifiers == modifiers) || registration.id == id)
            return std::nullopt;
    }
    const HotKeyRef ref = m_nextRef++;
    m_registrations[ref] = Registration{id, keyCode, modifiers, xdgTrigger(modifiers, keysym)};
    scheduleBind();
    return ref;
}

void PortalHotKeys::unregisterHotKey(HotKeyRef ref)
{
    if (m_registrations.erase(ref))
        scheduleBind();
}

void PortalHotKeys::scheduleBind()
{
    // The center changes one action at a time; the start registers both. One
    // bind per turn covers either.
    if (m_bindScheduled || m_off)
        return;
    m_bindScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_bindScheduled = false;
        bind();
    });
}

void PortalHotKeys::bind()
{
    if (m_off)
        return;
    if (m_binding) {
        m_bindAgain = true;
        return;
    }
    const std::map<HotKeyRef, Registration> wanted = m_registrations;
    // Version 1 of the interface cannot unbind a shortcut: a new session starts
    // from nothing.
    closeSession();
    if (wanted.empty()) {
        m_bound.clear();
        return;
    }
    m_binding = true;
    QVariantMap options{{QStringLiteral("session_handle_token"), newToken()}};
    request(QStringLiteral("CreateSession"), {}, options, createSessionSeconds,
            [this, wanted](quint32 response, const QVariantMap& results) {
                const QString session = response == 0 ? handleText(results.value(QStringLiteral("session_handle")))
                                                      : QString();
                if (session.isEmpty() || !QDBusObjectPath(session).path().startsWith(QLatin1Char('/'))) {
                    qCWarning(lcVelmora) << "The desktop portal did not open a shortcuts session, response" << response;
                    finishBind(wanted, false, {});
                    return;
                }
                m_session = session;
                if (!m_bus.connect(QLatin1String(service), m_session, QLatin1String(sessionInterface),
                                   QStringLiteral("Closed"), this, SLOT(handleSessionClosed(QDBusMessage))))
                    qCWarning(lcVelmora) << "Cannot listen to the end of the shortcuts session";
                bindInSession(wanted);
            });
}

void PortalHotKeys::bindInSession(const std::map<HotKeyRef, Registration>& wanted)
{
    PortalShortcutList shortcuts;
    for (const auto& [ref, registration] : wanted) {
        const auto described = m_descriptions.find(descriptionKey(registration.id));
        shortcuts.append(PortalShortcut{
            nameOf(registration.id),
            {{QStringLiteral("description"),
              described == m_descriptions.end() ? nameOf(registration.id) : described->second.description},
             {QStringLiteral("preferred_trigger"), registration.trigger}}});
    }
    const QVariantList arguments{QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts),
                                 QString()};
    request(QStringLiteral("BindShortcuts"), arguments, {}, bindSeconds,
            [this, wanted](quint32 response, const QVariantMap& results) {
                if (response != 0)
                    qCWarning(lcVelmora) << "The desktop refused the global shortcuts, response" << response;
                finishBind(wanted, response == 0, results);
            });
}

void PortalHotKeys::finishBind(const std::map<HotKeyRef, Registration>& wanted, bool accepted,
                               const QVariantMap& results)
{
    m_binding = false;
    std::vector<HotKeyRef> refused;
    if (accepted) {
        m_bound.clear();
        for (const auto& [ref, registration] : wanted)
            m_bound.insert(ref);
    } else {
        // What the desktop had accepted before stays as it was (and is bound again
        // with the next change); what is new is refused.
        for (const auto& [ref, registration] : wanted) {
            if (!m_bound.count(ref) && m_registrations.erase(ref))
                refused.push_back(ref);
        }
    }
    if (m_bindAgain) {
        m_bindAgain = false;
        scheduleBind();
    }
    if (accepted)
        reportTriggers(results.value(QStringLiteral("shortcuts")), wanted);
    for (HotKeyRef ref : refused) {
        if (const auto report = m_refusalHandler)
            report(ref);
    }
}

void PortalHotKeys::closeSession()
{
    if (m_session.isEmpty())
        return;
    m_bus.disconnect(QLatin1String(service), m_session, QLatin1String(sessionInterface), QStringLiteral("Closed"),
                     this, SLOT(handleSessionClosed(QDBusMessage)));
    const QDBusMessage close = QDBusMessage::createMethodCall(QLatin1String(service), m_session,
                                                              QLatin1String(sessionInterface), QStringLiteral("Close"));
    m_bus.asyncCall(close, callMilliseconds);
    m_session.clear();
}

QString PortalHotKeys::newToken()
{
    return QStringLiteral("velmora%1_%2").arg(m_nextToken++).arg(QRandomGenerator::global()->generate());
}

bool PortalHotKeys::subscribeResponse(const QString& path)
{
    return m_bus.connect(QLatin1String(service), path, QLatin1String(requestInterface), QStringLiteral("Response"),
                         this, SLOT(handleResponse(QDBusMessage)));
}

void PortalHotKeys::unsubscribeResponse(const QString& path)
{
    m_bus.disconnect(QLatin1String(service), path, QLatin1String(requestInterface), QStringLiteral("Response"), this,
                     SLOT(handleResponse(QDBusMessage)));
}

void PortalHotKeys::request(const QString& method, QVariantList arguments, QVariantMap options, int seconds,
                            ResponseHandler onResponse)
{
    const QString token = newToken();
    options.insert(QStringLiteral("handle_token"), token);
    // The request object's path is known before the call: subscribing first
    // means a quick answer cannot be missed.
    QString sender = m_bus.baseService();
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    auto fail = [this, onResponse] {
        QTimer::singleShot(0, this, [onResponse] { onResponse(2, {}); });
    };
    if (!subscribeResponse(path)) {
        qCWarning(lcVelmora) << "Cannot listen to the desktop portal's answer";
        fail();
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
        if (handler == m_requests.end())
            return; // answered already, or the portal is gone
        if (reply.isError()) {
            qCWarning(lcVelmora).noquote() << "The desktop portal refused a call:" << reply.error().name();
            const ResponseHandler onResponse = handler->second;
            m_requests.erase(handler);
            unsubscribeResponse(path);
            onResponse(2, {});
            return;
        }
        // Older portals chose the path themselves.
        const QString actual = reply.value().path();
        if (actual != path && !actual.isEmpty() && subscribeResponse(actual)) {
            m_requests[actual] = handler->second;
            m_requests.erase(path);
            unsubscribeResponse(path);
        }
    });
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
        qCWarning(lcVelmora) << "The desktop portal did not answer in time";
        onResponse(2, {});
    });
}

void PortalHotKeys::handleResponse(const QDBusMessage& message)
{
    const auto handler = m_requests.find(message.path());
    if (handler == m_requests.end())
        return;
    const ResponseHandler onResponse = handler->second;
    m_requests.erase(handler);
    unsubscribeResponse(message.path());
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || !arguments.at(0).canConvert<uint>()) {
        onResponse(2, {});
        return;
    }
    onResponse(arguments.at(0).toUInt(), mapFrom(arguments.at(1)));
}

void PortalHotKeys::handleActivated(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (m_off || m_session.isEmpty() || arguments.size() < 2)
        return;
    if (handleText(arguments.at(0)) != m_session || arguments.at(1).metaType() != QMetaType::fromType<QString>())
        return;
    const QString name = arguments.at(1).toString();
    for (const auto& [ref, registration] : m_registrations) {
        if (m_bound.count(ref) && nameOf(registration.id) == name) {
            if (const auto handler = m_handler)
                handler(registration.id);
            return;
        }
    }
}

void PortalHotKeys::handleShortcutsChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (m_off || m_session.isEmpty() || arguments.size() < 2 || handleText(arguments.at(0)) != m_session)
        return;
    std::map<HotKeyRef, Registration> bound;
    for (HotKeyRef ref : m_bound) {
        if (const auto it = m_registrations.find(ref); it != m_registrations.end())
            bound.insert(*it);
    }
    reportTriggers(arguments.at(1), bound);
}

void PortalHotKeys::reportTriggers(const QVariant& shortcuts, const std::map<HotKeyRef, Registration>& asked)
{
    for (const PortalShortcut& shortcut : portalShortcutsFrom(shortcuts)) {
        const auto found = std::find_if(asked.begin(), asked.end(),
                                        [&](const auto& entry) { return nameOf(entry.second.id) == shortcut.id; });
        // A shortcut changed since it was asked for gets its own answer.
        if (found == asked.end() || !m_registrations.count(found->first))
            continue;
        const Registration* registration = &found->second;
        const QString text = cleanDesktopText(shortcut.properties.value(QStringLiteral("trigger_description")).toString());
        const QString shown = text.isEmpty() || namesTrigger(text, registration->trigger) ? QString() : text;
        if (const auto report = m_triggerHandler)
            report(registration->id, shown);
    }
}

void PortalHotKeys::handleSessionClosed(const QDBusMessage& message)
{
    if (message.path() == m_session)
        turnOff("the desktop closed the shortcuts session");
}

void PortalHotKeys::turnOff(const char* why)
{
    if (m_off)
        return;
    m_off = true;
    qCWarning(lcVelmora) << "Global shortcuts are off:" << why;
    for (const auto& [path, handler] : m_requests)
        unsubscribeResponse(path);
    m_requests.clear();
    m_session.clear();
    m_bound.clear();
    m_binding = false;
}

} // namespace velmora::platform::linux_
