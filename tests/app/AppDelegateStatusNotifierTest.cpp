// SPDX-License-Identifier: GPL-3.0-or-later
// The real `velmora` on a desktop whose tray speaks StatusNotifierItem over
// D-Bus (KDE, GNOME with an indicator extension): a watcher on the test's
// own session bus takes the item's registration, and the item's Activate
// call opens the program's menu. KDE's own watcher (kded5's module) that
// starts after Velmora, as a panel that comes up after the autostart
// programs, gets the item, and gets it again after a restart.
#include "MenuWindow.h"

#include "support/EventLoop.h"
#include "support/StatusNotifierWatcher.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

using namespace velmora::test;

namespace {

QProcess* startVelmora(QProcess& p)
{
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(VELMORA_BINARY_DIR "/velmora"), {});
    return &p;
}

TEST(StatusNotifierTray, ItemRegistersAndActivateOpensTheMenu)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs a session bus and a display";
    StatusNotifierWatcher watcher;
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    // The name goes with the watcher, for the tests that start a watcher of their own.
    struct Release {
        QDBusConnection bus;
        ~Release()
        {
            bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
            bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        }
    } release{bus};

    QProcess velmora;
    startVelmora(velmora);
    ASSERT_TRUE(velmora.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return !watcher.registered.isEmpty(); }, 15000))
        << "no item registered; output: " << velmora.readAll().toStdString();
    QString service = watcher.registered.first();
    QString path = QStringLiteral("/StatusNotifierItem");
    // Items may register as "service/path" or by path alone.
    if (service.startsWith(QLatin1Char('/'))) {
        path = service;
        service.clear();
    }
    ASSERT_FALSE(service.isEmpty());

    // The item shows the program's icon and tooltip.
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Id");
    const QDBusMessage id = bus.call(get, QDBus::Block, 5000);
    ASSERT_EQ(id.type(), QDBusMessage::ReplyMessage) << id.errorMessage().toStdString();
    EXPECT_EQ(id.arguments().value(0).value<QDBusVariant>().variant().toString(), "velmora");

    EXPECT_FALSE(menuVisible());
    QDBusMessage activate = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.kde.StatusNotifierItem"),
                                                           QStringLiteral("Activate"));
    activate << 300 << 300;
    const QDBusMessage reply = bus.call(activate, QDBus::Block, 5000);
    EXPECT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    EXPECT_TRUE(waitUntil([] { return menuVisible(); }, 10000));

    velmora.terminate();
    velmora.waitForFinished(5000);
}

QVariant busProperty(const QString& service, const QString& path, const QString& interface, const QString& name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

QStringList registeredItems()
{
    return busProperty(QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                       QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("RegisteredStatusNotifierItems"))
        .toStringList();
}

// kded5 with its StatusNotifierWatcher module, as Plasma runs it.
class Kded {
public:
    ~Kded() { stop(); }
    // Started and the watcher module loaded; empty, or why not.
    QString start()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // Its data folders empty: no settings updates at start, which would
        // bring up other KDE services (kglobalaccel and more) on the bus.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_DIRS"), m_noData.path());
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral("kded5"), {});
        if (!m_process.waitForStarted(5000))
            return QStringLiteral("kded5 did not start");
        if (!waitUntil([&] { return bus.interface()->isServiceRegistered(QStringLiteral("org.kde.kded5")).value(); },
                       20000))
            return QStringLiteral("kded5 did not come on the bus: ") + QString::fromUtf8(m_process.readAll());
        // Plasma's panel asks for the module; kded5 alone loads it on demand.
        QDBusMessage load = QDBusMessage::createMethodCall(QStringLiteral("org.kde.kded5"), QStringLiteral("/kded"),
                                                           QStringLiteral("org.kde.kded5"), QStringLiteral("loadModule"));
        load << QStringLiteral("statusnotifierwatcher");
        const QDBusMessage reply = bus.call(load, QDBus::Block, 10000);
        if (reply.type() != QDBusMessage::ReplyMessage || !reply.arguments().value(0).toBool())
            return QStringLiteral("kded5 did not load the statusnotifierwatcher module: ") + reply.errorMessage();
        return {};
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QTemporaryDir m_noData;
    QProcess m_process;
};

TEST(StatusNotifierTray, KdeWatcherStartedLaterAndRestartedGetsTheItem)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs a session bus and a display";
    QProcess velmora;
    startVelmora(velmora);
    ASSERT_TRUE(velmora.waitForStarted(5000));
    // Velmora is up and has settled on the XEmbed icon before the watcher comes.
    QString output;
    ASSERT_TRUE(waitUntil(
        [&] {
            output += QString::fromUtf8(velmora.readAll());
            return output.contains(QLatin1String("No system tray"));
        },
        15000))
        << output.toStdString();
    const QString item = QStringLiteral("org.kde.StatusNotifierItem-%1-0").arg(velmora.processId());

    for (const char* round : {"started later", "restarted"}) {
        SCOPED_TRACE(round);
        Kded kded;
        const QString error = kded.start();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_TRUE(waitUntil([&] { return registeredItems().join(' ').contains(item); }, 10000))
            << registeredItems().join(' ').toStdString() << "\n" << velmora.readAll().toStdString();
        EXPECT_EQ(busProperty(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Title").toString(), "Velmora");
        EXPECT_EQ(busProperty(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "IconName").toString(),
                  "velmora-stopped");
        kded.stop();
        ASSERT_TRUE(waitUntil(
            [&] { return !bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value(); }));
    }
    EXPECT_EQ(velmora.state(), QProcess::Running);
    velmora.terminate();
    velmora.waitForFinished(5000);
}

} // namespace
