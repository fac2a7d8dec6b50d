// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/AccessibilityBus.h"

#include "support/EventLoop.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmora::test {

namespace {

// Puts this process on an accessibility bus and reads its accessible tree back through a separate
// Python client. start() comes first; dump() and focusAfterKeys() then both go through
// runClient(), which keeps this process's event loop turning while the client works and parses
// what it prints as JSON. The free functions at the end search that JSON. Failures leave their
// text in m_error, which a later success does not clear, so it means something only right after a
// failed call.
const QString launcherPath = QStringLiteral("/usr/libexec/at-spi-bus-launcher");

} // namespace

AccessibilityBus::AccessibilityBus() = default;

// Asks the launcher to stop and kills it after five seconds. The pointer is null when start() was
// never called.
AccessibilityBus::~AccessibilityBus()
{
    if (m_launcher && m_launcher->state() != QProcess::NotRunning) {
        m_launcher->terminate();
        if (!m_launcher->waitForFinished(5000)) {
            m_launcher->kill();
            // Waits again so that the killed child is collected before QProcess is destroyed.
            m_launcher->waitForFinished(5000);
        }
    }
}

// Waits for three things in order: the launcher process, its name on the session bus, and Qt's
// bridge. The first that fails sets m_error and returns false; a launcher already running is left
// to the destructor.
bool AccessibilityBus::start()
{
    // Qt's bridge joins a bus that appears later only when told that a
    // reader wants it; the variable is read when the bus shows up.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    // Asking makes the bridge, which then watches for the bus.
    (void)QAccessible::isActive();
    m_launcher = std::make_unique<QProcess>();
    m_launcher->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_launcher->start(launcherPath, {QStringLiteral("--launch-immediately")});
    if (!m_launcher->waitForStarted(10000)) {
        m_error = QStringLiteral("at-spi-bus-launcher does not start: ") + m_launcher->errorString();
        return false;
    }
    QDBusConnectionInterface* session = QDBusConnection::sessionBus().interface();
    if (!session) {
        m_error = QStringLiteral("no session bus");
        return false;
    }
    // A failed D-Bus reply has the value false, so an error counts as "not there yet" and the
    // polling goes on until the time is up.
    if (!waitUntil([&] { return session->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value(); }, 20000)) {
        m_error = QStringLiteral("org.a11y.Bus never appeared on the session bus");
        return false;
    }
    // The name can be on the bus before Qt has reacted to it, hence a wait of its own.
    if (!waitUntil([] { return QAccessible::isActive(); }, 20000)) {
        m_error = QStringLiteral("Qt's accessibility bridge did not join the bus");
        return false;
    }
    return true;
}

// Every failure returns a null value, not an undefined one, so callers test with isNull().
QJsonValue AccessibilityBus::runClient(const QStringList& arguments)
{
    QProcess client;
    client.setProcessChannelMode(QProcess::SeparateChannels);
    // Debian's own interpreter, the one python3-pyatspi is installed for.
    client.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral(VELMORA_SOURCE_DIR "/tests/support/atspi-client")} + arguments);
    // The reader asks this process, which answers from its event loop.
    if (!client.waitForStarted(10000)
        || !waitUntil([&] { return client.state() == QProcess::NotRunning; }, 120000)) {
        // Reached when the client did not start or ran for over two minutes. It must be gone
        // before the local QProcess is destroyed.
        client.kill();
        client.waitForFinished(5000);
        m_error = QStringLiteral("atspi-client did not finish");
        return {};
    }
    const QByteArray out = client.readAllStandardOutput();
    // The exit status is tested first because the exit code means nothing after a crash.
    if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0) {
        m_error = QStringLiteral("atspi-client failed: ") + QString::fromUtf8(client.readAllStandardError());
        return {};
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(out, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        m_error = QStringLiteral("atspi-client printed no JSON: ") + QString::fromUtf8(out.left(500));
        return {};
    }
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

QJsonValue AccessibilityBus::dump()
{
    return runClient({QStringLiteral("dump"), QString::number(QCoreApplication::applicationPid())});
}

QJsonValue AccessibilityBus::focusAfterKeys(const QStringList& keys)
{
    return runClient(QStringList{QStringLiteral("keys"), QString::number(QCoreApplication::applicationPid())} + keys);
}

// Returns undefined when nothing matches. A null node, such as a failed dump, reads as an empty
// object without children and so also gives undefined for a non-empty role. A null name matches
// any name, while an empty but non-null one matches only nodes whose name is empty or absent.
QJsonValue findAccessible(const QJsonValue& node, const QString& role, const QString& name)
{
    const QJsonObject object = node.toObject();
    if (object.value(QLatin1String("role")).toString() == role
        && (name.isNull() || object.value(QLatin1String("name")).toString() == name))
        return node;
    for (const QJsonValue& child : object.value(QLatin1String("children")).toArray())
        if (const QJsonValue found = findAccessible(child, role, name); !found.isUndefined())
            return found;
    return QJsonValue(QJsonValue::Undefined);
}

// The state must match an array entry exactly; a node without a "states" array has none.
bool hasState(const QJsonValue& node, const QString& state)
{
    return node.toObject().value(QLatin1String("states")).toArray().contains(QJsonValue(state));
}

} // namespace velmora::test
