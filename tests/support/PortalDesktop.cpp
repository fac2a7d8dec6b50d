// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PortalDesktop.h"

#include "support/BusRoundTrip.h"
#include "support/EventLoop.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDateTime>
#include <QFile>
#include <QProcessEnvironment>
#include <QSet>

namespace velmora::test {

using platform::linux_::PortalShortcut;
using platform::linux_::PortalShortcutList;
using platform::linux_::portalShortcutsFrom;

namespace {

// Puts a recording backend behind the real portal frontend on a private bus, so a test covers the
// path from a client's request to the shortcut signal. The constructor registers the backend,
// writes a .portal file that names it and starts the frontend with that file's directory. Requests
// then reach Backend::handleMessage, which logs them and answers from its tables, while press and
// changeShortcut send signals the other way. Getters return empty values when there is no backend;
// the methods that steer it need one.
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* implInterface = "org.freedesktop.impl.portal.GlobalShortcuts";
constexpr const char* frontend = "/usr/libexec/xdg-desktop-portal";

QString pathOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

// Everything under /org/freedesktop/portal/desktop: the portal object itself and
// the Request and Session objects below it, whose paths the frontend chooses.
class PortalDesktop::Backend final : public QDBusVirtualObject {
public:
    // Copies of a QDBusConnection share one link, so signals leave by the same link that owns the
    // backend's name.
    explicit Backend(const QDBusConnection& bus) : connection(bus) {}

    QString introspect(const QString& path) const override
    {
        // Only the portal object describes itself; handleMessage still serves the Request and
        // Session paths below it.
        if (path != QLatin1String(portalPath))
            return {};
        // This text is not tied to the code: a change to a method's arguments must be made here
        // and in handleMessage, which checks their count.
        return QStringLiteral(
            "<interface name=\"org.freedesktop.impl.portal.GlobalShortcuts\">"
            "<method name=\"CreateSession\"><arg type=\"o\" direction=\"in\"/><arg type=\"o\" direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/>"
            "<arg type=\"u\" direction=\"out\"/><arg type=\"a{sv}\" direction=\"out\"/></method>"
            "<method name=\"BindShortcuts\"><arg type=\"o\" direction=\"in\"/><arg type=\"o\" direction=\"in\"/>"
            "<arg type=\"a(sa{sv})\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"a{sv}\" direction=\"in\"/>"
            "<arg type=\"u\" direction=\"out\"/><arg type=\"a{sv}\" direction=\"out\"/></method>"
            "<method name=\"ListShortcuts\"><arg type=\"o\" direction=\"in\"/><arg type=\"o\" direction=\"in\"/>"
            "<arg type=\"u\" direction=\"out\"/><arg type=\"a{sv}\" direction=\"out\"/></method>"
            "<signal name=\"Activated\"><arg type=\"o\"/><arg type=\"s\"/><arg type=\"t\"/><arg type=\"a{sv}\"/></signal>"
            "<signal name=\"Deactivated\"><arg type=\"o\"/><arg type=\"s\"/><arg type=\"t\"/><arg type=\"a{sv}\"/></signal>"
            "<signal name=\"ShortcutsChanged\"><arg type=\"o\"/><arg type=\"a(sa{sv})\"/></signal>"
            "<property name=\"version\" type=\"u\" access=\"read\"/></interface>");
    }

    // Picks the answer by interface, then by member and argument count. Returning false leaves the
    // message unhandled, and Qt answers the caller with an error.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override
    {
        const QString member = message.member();
        const QString iface = message.interface();
        const QVariantList args = message.arguments();
        auto reply = [&](const QVariantList& out) {
            bus.send(message.createReply(out));
            return true;
        };
        // A virtual object has no Qt properties for QtDBus to export, so the property calls are
        // answered by hand.
        if (iface == QLatin1String("org.freedesktop.DBus.Properties")) {
            const QVariantMap properties{{QStringLiteral("version"), 1u}};
            if (member == QLatin1String("GetAll"))
                return reply({args.value(0).toString() == QLatin1String(implInterface) ? properties : QVariantMap()});
            if (member == QLatin1String("Get") && args.value(1).toString() == QLatin1String("version"))
                return reply({QVariant::fromValue(QDBusVariant(1u))});
            return false;
        }
        if (iface == QLatin1String("org.freedesktop.impl.portal.Session") && member == QLatin1String("Close")) {
            // Only a session that was open is counted, so closing the same path twice adds one.
            if (sessions.remove(message.path()))
                ++closed;
            // While the desktop remembers, the bindings outlive the session, and a later one with
            // the same token finds them again.
            if (!remembers)
                remembered.remove(tokenOf(message.path()));
            return reply({});
        }
        // There is nothing to cancel: each request has had its answer before handleMessage
        // returns.
        if (iface == QLatin1String("org.freedesktop.impl.portal.Request") && member == QLatin1String("Close"))
            return reply({});
        if (iface != QLatin1String(implInterface))
            return false;
        if (member == QLatin1String("CreateSession") && args.size() == 4) {
            ++created;
            // Argument 0 is the request's own path; the session's path comes second and is the key
            // for all later calls.
            const QString session = pathOf(args.at(1));
            sessions.insert(session, tokenOf(session));
            appIds.append(args.at(2).toString());
            // The nested map arrives still packed as a QDBusArgument and has to be unpacked before
            // its keys can be read.
            const QVariantMap options = qdbus_cast<QVariantMap>(args.at(3).value<QDBusArgument>());
            createdWith.push_back(portalShortcutsFrom(options.value(QStringLiteral("shortcuts"))));
            // The first value is the portal response code: 0 is success, and the 1 used for
            // refused binds means cancelled.
            return reply({0u, QVariantMap{{QStringLiteral("session_handle"), session}}});
        }
        if (member == QLatin1String("BindShortcuts") && args.size() == 5) {
            const QString session = pathOf(args.at(1));
            const PortalShortcutList asked = portalShortcutsFrom(args.at(2));
            // Logged before the decision below, so refused attempts appear in binds as well. The
            // app id is that of the newest session created, or empty when there is none.
            binds.push_back({session, asked, appIds.value(appIds.size() - 1)});
            // With refusals at 2, two binds are refused as it falls to 1 and then 0, and the third
            // goes through. A bind for a session that is not open is refused whatever the count.
            if (refusals != 0 || !sessions.contains(session)) {
                if (refusals > 0)
                    --refusals;
                return reply({1u, QVariantMap()});
            }
            QHash<QString, QString> triggers;
            for (const PortalShortcut& shortcut : asked) {
                // A shortcut left out is missing from the reply and from what is remembered, yet
                // the bind as a whole still succeeds.
                if (!leftOut.contains(shortcut.id))
                    triggers.insert(shortcut.id, shortcut.properties.value(QStringLiteral("preferred_trigger")).toString());
            }
            // Both tables are replaced, not merged: bound holds just the latest accepted bind,
            // while remembered keeps one set per token.
            bound = triggers;
            remembered[sessions.value(session)] = triggers;
            return reply({0u, QVariantMap{{QStringLiteral("shortcuts"), QVariant::fromValue(listOf(triggers))}}});
        }
        if (member == QLatin1String("ListShortcuts") && args.size() == 2) {
            ++lists;
            // When the desktop does not remember, the answer is empty even for a session that has
            // just bound shortcuts.
            const QHash<QString, QString> known =
                remembers ? remembered.value(sessions.value(pathOf(args.at(1)))) : QHash<QString, QString>();
            return reply({0u, QVariantMap{{QStringLiteral("shortcuts"), QVariant::fromValue(listOf(known))}}});
        }
        return false;
    }

    // The token is the last path segment: "/a/b/tok" gives "tok". Without a slash, lastIndexOf
    // gives -1 and the whole string is returned.
    static QString tokenOf(const QString& session) { return session.mid(session.lastIndexOf(QLatin1Char('/')) + 1); }

    // Describes each shortcut with the text set by the test, or else with the trigger it was bound
    // to. The order follows the hash and is not fixed.
    PortalShortcutList listOf(const QHash<QString, QString>& triggers) const
    {
        PortalShortcutList list;
        for (auto it = triggers.cbegin(); it != triggers.cend(); ++it)
            list.append({it.key(), {{QStringLiteral("trigger_description"), triggerTexts.value(it.key(), it.value())}}});
        return list;
    }

    // The open session that holds the shortcut `id`.
    QString sessionHolding(const QString& id) const
    {
        // Goes through open sessions only, so bindings remembered for a closed one are not found
        // and the result is empty. If several hold the id, hash order decides which is returned.
        for (auto it = sessions.cbegin(); it != sessions.cend(); ++it) {
            if (remembered.value(it.value()).contains(id))
                return it.key();
        }
        return {};
    }

    void emitSignal(const char* name, const QVariantList& args)
    {
        // The signal comes from the portal object and has no destination; the session it concerns
        // travels as an argument.
        QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(portalPath), QLatin1String(implInterface),
                                                         QLatin1String(name));
        signal.setArguments(args);
        connection.send(signal);
    }

    QDBusConnection connection;
    int created = 0;
    int closed = 0;
    int lists = 0;
    QHash<QString, QString> sessions; // open ones, path: token
    QStringList appIds;
    std::vector<Bind> binds;
    std::vector<PortalShortcutList> createdWith;
    QHash<QString, QString> bound;
    // What is bound, by session token: the desktop keeps it across sessions.
    QHash<QString, QHash<QString, QString>> remembered;
    bool remembers = true;
    QHash<QString, QString> triggerTexts;
    QSet<QString> leftOut;
    // Binds still to refuse. A negative value is never counted down, so it refuses every bind.
    int refusals = 0;
};

PortalDesktop::PortalDesktop()
{
    // QtDBus can marshal custom types only once they are registered, so this comes before any
    // shortcut list is sent or read.
    platform::linux_::registerPortalShortcutTypes();
    // Each early return sets m_error and leaves the frontend unstarted.
    if (!m_bus.isRunning()) {
        m_error = QStringLiteral("no private bus");
        return;
    }
    if (!QFile::exists(QLatin1String(frontend))) {
        m_error = QStringLiteral("%1 is missing (package xdg-desktop-portal)").arg(QLatin1String(frontend));
        return;
    }
    // The backend is on the bus before the frontend looks for it: the bus cannot
    // start it.
    QDBusConnection bus = m_bus.connection();
    m_backend = std::make_unique<Backend>(bus);
    // SubPath sends calls for every path below the portal object to the backend too, which is
    // needed because Request and Session paths are not known in advance. The object is in place
    // before the name is, so whoever sees the name can already call it.
    if (!bus.registerVirtualObject(QLatin1String(portalPath), m_backend.get(), QDBusConnection::SubPath) ||
        !bus.registerService(QLatin1String(backendName))) {
        m_error = QStringLiteral("cannot put the backend on the bus");
        return;
    }

    QFile portal(m_dir.filePath(QStringLiteral("velmoratest.portal")));
    if (!portal.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write the .portal file");
        return;
    }
    // UseIn must match the XDG_CURRENT_DESKTOP value set in startFrontend, as this is how the
    // frontend picks this backend.
    portal.write(QStringLiteral("[portal]\nDBusName=%1\nInterfaces=%2\nUseIn=%3\n")
                     .arg(QLatin1String(backendName), QLatin1String(implInterface), QLatin1String(desktopName))
                     .toUtf8());
    // Closing flushes the text to disk before the frontend starts and reads it.
    portal.close();

    m_running = startFrontend();
}

// Also serves as a restart: the old frontend is stopped first, while the bus, the backend and its
// tables stay, so remembered shortcuts carry over.
bool PortalDesktop::startFrontend()
{
    stopFrontend();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child gets the private bus, the directory with our .portal file and the matching desktop
    // name, on top of the test's own environment.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    env.insert(QStringLiteral("XDG_DESKTOP_PORTAL_DIR"), m_dir.path());
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QLatin1String(desktopName));
    m_frontend.setProcessEnvironment(env);
    m_frontend.setProcessChannelMode(QProcess::MergedChannels);
    m_frontend.setProgram(QLatin1String(frontend));
    m_frontend.setArguments({QStringLiteral("--verbose")});
    m_frontend.start();
    QDBusConnection bus = m_bus.connection();
    // An exit also ends the wait, so a frontend that fails at once is reported without sitting out
    // the full time.
    const bool owned = waitUntil([&] {
        return m_frontend.state() == QProcess::NotRunning ||
               bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")).value();
    });
    if (!owned || m_frontend.state() == QProcess::NotRunning) {
        m_error = QStringLiteral("the frontend did not take org.freedesktop.portal.Desktop: ") + frontendLog();
        return false;
    }
    return true;
}

PortalDesktop::~PortalDesktop()
{
    // The frontend goes first so that it makes no calls to a backend that is being withdrawn. The
    // backend is null when the constructor stopped early.
    stopFrontend();
    if (m_backend) {
        QDBusConnection bus = m_bus.connection();
        bus.unregisterObject(QLatin1String(portalPath), QDBusConnection::UnregisterTree);
        bus.unregisterService(QLatin1String(backendName));
    }
}

QDBusConnection PortalDesktop::clientBus() const { return m_bus.connection(); }

QString PortalDesktop::frontendLog() const
{
    // Reading is not const in QProcess, hence the cast. It also empties the buffer, so each call
    // returns only the output since the last one, including what startFrontend put in its error.
    auto* process = const_cast<QProcess*>(&m_frontend);
    return QString::fromUtf8(process->readAll());
}

void PortalDesktop::stopFrontend()
{
    // Nothing to stop, which is the case on the first start.
    if (m_frontend.state() == QProcess::NotRunning)
        return;
    m_frontend.terminate();
    if (!m_frontend.waitForFinished(5000)) {
        m_frontend.kill();
        m_frontend.waitForFinished(5000);
    }
}

// The request uses the connection that the backend sends on. D-Bus keeps the order of one sender's
// messages, so signals emitted earlier reach the frontend ahead of it.
bool PortalDesktop::roundTrip() const
{
    QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                      QLatin1String(portalPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.portal.GlobalShortcuts") << QStringLiteral("version");
    return test::roundTrip(m_bus.connection(), get);
}

int PortalDesktop::sessionsCreated() const { return m_backend ? m_backend->created : 0; }
int PortalDesktop::lists() const { return m_backend ? m_backend->lists : 0; }
std::vector<platform::linux_::PortalShortcutList> PortalDesktop::sessionShortcuts() const
{
    return m_backend ? m_backend->createdWith : std::vector<PortalShortcutList>();
}
int PortalDesktop::sessionsClosed() const { return m_backend ? m_backend->closed : 0; }
QStringList PortalDesktop::openSessions() const { return m_backend ? m_backend->sessions.keys() : QStringList(); }
std::vector<PortalDesktop::Bind> PortalDesktop::binds() const { return m_backend ? m_backend->binds : std::vector<Bind>(); }
QHash<QString, QString> PortalDesktop::boundTriggers() const { return m_backend ? m_backend->bound : QHash<QString, QString>(); }

void PortalDesktop::refuseBinds(int count) { m_backend->refusals = count; }

// Leaves the remembered table as it is, so press still finds a session that is open now; each
// later Close then drops that session's entry.
void PortalDesktop::forgetShortcuts() { m_backend->remembers = false; }
// Takes effect at the next bind; shortcuts already bound stay.
void PortalDesktop::leaveOut(const QString& id) { m_backend->leftOut.insert(id); }

// Shows in later bind and list replies, and sends no signal.
void PortalDesktop::setTriggerDescription(const QString& id, const QString& text) { m_backend->triggerTexts[id] = text; }

// Only announces the change. The text is not stored, so a later ListShortcuts still gives the
// previous one; an open session must hold the id.
void PortalDesktop::changeShortcut(const QString& id, const QString& triggerDescription)
{
    m_backend->emitSignal("ShortcutsChanged",
                          {QVariant::fromValue(QDBusObjectPath(m_backend->sessionHolding(id))),
                           QVariant::fromValue(PortalShortcutList{
                               {id, {{QStringLiteral("trigger_description"), triggerDescription}}}})});
}

void PortalDesktop::press(const QString& id)
{
    const quint64 now = quint64(QDateTime::currentMSecsSinceEpoch());
    // An empty object path is not valid on D-Bus, so the signals carry "/" when no open session
    // holds the id.
    const QString session = m_backend->sessionHolding(id);
    const QVariantList args{QVariant::fromValue(QDBusObjectPath(session.isEmpty() ? QStringLiteral("/") : session)), id,
                            now, QVariantMap()};
    // Press and release follow each other at once and share one timestamp, so the shortcut is
    // never seen as held.
    m_backend->emitSignal("Activated", args);
    m_backend->emitSignal("Deactivated", args);
}

} // namespace velmora::test
