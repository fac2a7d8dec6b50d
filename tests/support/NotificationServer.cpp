// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/NotificationServer.h"

#include "support/EventLoop.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>

namespace velmora::test {
namespace {

// Runs two kinds of child process for tests: a dunst with a temporary config, and a private D-Bus
// daemon. NotificationServer counts as running only once the notification name is owned by the
// very process it started; its queries are then blocking calls on the session bus. EmptyBus learns
// its daemon's address from the daemon's output and opens a named connection to it, which is
// dropped before the daemon is stopped.
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString dunstInterface = QStringLiteral("org.dunstproject.cmd0");

QDBusMessage dunstCall(const QString& method)
{
    return QDBusMessage::createMethodCall(service, path, dunstInterface, method);
}

// A failed call gives 0, which the caller cannot tell from a property that really is zero.
uint dunstProperty(const char* name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << dunstInterface << QString::fromLatin1(name);
    const QDBusReply<QDBusVariant> reply = QDBusConnection::sessionBus().call(get);
    return reply.isValid() ? reply.value().variant().toUInt() : 0;
}

// True only when all the bytes were accepted. The file closes on return, so a process started
// afterwards reads it whole.
bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

} // namespace

NotificationServer::NotificationServer()
{
    const QString config = m_dir.filePath(QStringLiteral("dunstrc"));
    // A timeout of 0 keeps a notification up until something closes it, so standingCount does not
    // fall with time.
    writeFile(config, QByteArrayLiteral("[global]\n"
                                        "    markup = full\n"
                                        "    format = \"%s\\n%b\"\n"
                                        "    history_length = 100\n"
                                        "    sticky_history = yes\n"
                                        "[urgency_low]\n    timeout = 0\n"
                                        "[urgency_normal]\n    timeout = 0\n"
                                        "[urgency_critical]\n    timeout = 0\n"));
    m_process.setProgram(QStringLiteral("dunst"));
    m_process.setArguments({QStringLiteral("-config"), config});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start();
    if (!m_process.waitForStarted()) {
        m_error = QStringLiteral("dunst does not start: ") + m_process.errorString();
        return;
    }
    auto* bus = QDBusConnection::sessionBus().interface();
    // A started process has not necessarily claimed its name yet, and calls sent before that would
    // find no server of ours.
    const bool owned = waitUntil([&] { return bus->isServiceRegistered(service).value(); }, 15000);
    if (!owned) {
        m_error = QStringLiteral("dunst did not take org.freedesktop.Notifications");
        return;
    }
    // If another server held the name beforehand, the wait above ended at once, so the owner's
    // process id is compared with our child's.
    const QDBusReply<uint> pid = bus->servicePid(service);
    if (!pid.isValid() || qint64(pid.value()) != m_process.processId()) {
        m_error = QStringLiteral("another notification server owns the name");
        return;
    }
    m_running = true;
}

NotificationServer::~NotificationServer()
{
    // A polite stop comes first; the kill follows only after five seconds, and the last wait lets
    // QProcess collect the exit.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
}

int NotificationServer::standingCount() const
{
    // Notifications that wait for room count too: 3 displayed and 2 waiting give 5.
    return int(dunstProperty("displayedLength") + dunstProperty("waitingLength"));
}

QList<QVariantMap> NotificationServer::history() const
{
    QList<QVariantMap> out;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(dunstCall(QStringLiteral("NotificationListHistory")));
    // An error reply gives the same empty list as an empty history.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return out;
    // The reply is an array of string-to-variant maps, read strictly in sequence. atEnd speaks of
    // the innermost open container, so each begin needs its matching end before the outer loop
    // goes on.
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QVariantMap entry;
        list.beginMap();
        while (!list.atEnd()) {
            QString key;
            QDBusVariant value;
            list.beginMapEntry();
            list >> key >> value;
            list.endMapEntry();
            entry.insert(key, value.variant());
        }
        list.endMap();
        out << entry;
    }
    list.endArray();
    return out;
}

void NotificationServer::closeAll() const
{
    // The call blocks until a reply or an error comes back; the result is not passed on.
    QDBusConnection::sessionBus().call(dunstCall(QStringLiteral("NotificationCloseAll")));
}

EmptyBus::EmptyBus()
{
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    // The config names no service directory, so this bus has no programs to start on demand. The
    // socket is created in the temporary directory put in for %1.
    writeFile(config, QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                     "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                     "<auth>EXTERNAL</auth>"
                                     "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                     "<allow eavesdrop=\"true\"/>"
                                     "<allow own=\"*\"/></policy></busconfig>\n")
                          .arg(m_dir.path())
                          .toUtf8());
    m_process.setProgram(QStringLiteral("dbus-daemon"));
    // Without forking, the daemon stays our direct child and can be stopped through m_process. It
    // prints its address on standard output, which is read below.
    m_process.setArguments({QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
    m_process.start();
    // Giving up here leaves m_connection null: isRunning is then false and connection() must not
    // be called.
    if (!m_process.waitForStarted() || !waitUntil([&] { return m_process.canReadLine(); }, 10000))
        return;
    m_address = QString::fromUtf8(m_process.readLine()).trimmed();
    // Qt keeps connections by name and hands back an existing one for a name already in use, so
    // the process id keeps two live buses apart.
    m_name = QStringLiteral("empty-bus-") + QString::number(m_process.processId());
    m_connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, m_name));
}

EmptyBus::~EmptyBus()
{
    // Our handle goes first, then Qt's own entry for the name, and the daemon last, so the
    // connection is not cut from the far side. The name is empty when the constructor gave up
    // early.
    m_connection.reset();
    if (!m_name.isEmpty())
        QDBusConnection::disconnectFromBus(m_name);
    m_process.terminate();
    m_process.waitForFinished(5000);
}

} // namespace velmora::test
