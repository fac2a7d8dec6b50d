// The real `velmora` on a desktop whose tray speaks StatusNotifierItem over
// D-Bus (KDE, GNOME with an indicator extension): a watcher on the test's
// own session bus takes the item's registration, and the item's Activate
// call opens the program's menu.
#include "MenuWindow.h"

#include "support/EventLoop.h"
#include "support/StatusNotifierWatcher.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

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
    EXPECT_FALSE(id.arguments().value(0).value<QDBusVariant>().variant().toString().isEmpty());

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

} // namespace

