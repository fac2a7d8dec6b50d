// SPDX-License-Identifier: GPL-3.0-or-later
// The status item as a StatusNotifierItem, read over the tests' session bus as
// a tray host reads it, with the tests' own watcher on a connection of its own
// (the real one, kded5's, is in tests/app): it registers with a watcher that
// comes later and again after one comes back, the XEmbed icon stands in only
// while none shows the item, and the properties follow the item.
#include "MenuOnDisplay.h"

#include "platform/linux/tray/StatusNotifierItem.h"
#include "support/StatusNotifierWatcher.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QPainter>

using namespace velmora;
using namespace velmora::test;
using platform::linux_::SniPixmap;
using platform::linux_::SniPixmaps;
using platform::linux_::SniToolTip;
using platform::linux_::StatusNotifierItem;
using platform::linux_::TrayStatusItem;

namespace {

const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");

// The desktop's watcher on a bus connection of its own, as another program.
class WatcherOnBus {
public:
    WatcherOnBus() : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("watcher"))) {}
    ~WatcherOnBus()
    {
        stop();
        QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
    }
    bool start()
    {
        return m_bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
            && m_bus.registerService(watcherName);
    }
    void stop()
    {
        m_bus.unregisterService(watcherName);
        m_bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    }

    StatusNotifierWatcher watcher;

private:
    QDBusConnection m_bus;
};

QVariant property(const QString& service, const QString& name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << name;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << name.toStdString() << ": " << reply.errorMessage().toStdString();
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

template<typename T>
T demarshalled(const QVariant& value)
{
    T out{};
    value.value<QDBusArgument>() >> out;
    return out;
}

TrayStatusItem& trayOf(Menubar& menubar) { return dynamic_cast<TrayStatusItem&>(menubar.statusItem()); }

class StatusNotifierTray : public MenuOnDisplay {
protected:
    void SetUp() override
    {
        MenuOnDisplay::SetUp();
        if (IsSkipped())
            return;
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "needs a session bus";
    }
};

// No watcher at start: the XEmbed icon. A watcher that appears gets the item
// and the XEmbed icon goes; when it leaves the XEmbed icon is back, and a new
// watcher gets the item again.
TEST_F(StatusNotifierTray, RegistersWithAWatcherWheneverOneAppears)
{
    Menubar menubar;
    TrayStatusItem& tray = trayOf(menubar);
    StatusNotifierItem& item = *tray.statusNotifierItem();
    ASSERT_FALSE(item.serviceName().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return item.isSettled(); }));
    ASSERT_NE(tray.trayIcon(), nullptr);
    EXPECT_TRUE(tray.trayIcon()->isVisible());
    EXPECT_FALSE(item.isShown());

    WatcherOnBus desktop;
    ASSERT_TRUE(desktop.start());
    ASSERT_TRUE(waitUntil([&] { return desktop.watcher.registered.contains(item.serviceName()); }));
    ASSERT_TRUE(waitUntil([&] { return item.isShown(); }));
    EXPECT_FALSE(tray.trayIcon()->isVisible());

    desktop.stop();
    ASSERT_TRUE(waitUntil([&] { return !item.isShown(); }));
    EXPECT_TRUE(tray.trayIcon()->isVisible());

    desktop.watcher.registered.clear();
    ASSERT_TRUE(desktop.start());
    ASSERT_TRUE(waitUntil([&] { return desktop.watcher.registered == QStringList{item.serviceName()}; }));
    EXPECT_TRUE(waitUntil([&] { return !tray.trayIcon()->isVisible(); }));
}

// What a host reads: names, the themed icon of each state with its pixmaps,
// the tooltip; a change is announced with NewIcon / NewToolTip.
TEST_F(StatusNotifierTray, PropertiesFollowTheItem)
{
    Menubar menubar;
    const QString service = trayOf(menubar).statusNotifierItem()->serviceName();
    ASSERT_FALSE(service.isEmpty());
    EXPECT_EQ(property(service, "Title").toString(), "Velmora");
    EXPECT_EQ(property(service, "Id").toString(), "velmora");
    EXPECT_EQ(property(service, "Category").toString(), "ApplicationStatus");
    EXPECT_EQ(property(service, "Status").toString(), "Active");
    EXPECT_FALSE(property(service, "ItemIsMenu").toBool());
    EXPECT_EQ(property(service, "IconName").toString(), "velmora-stopped");
    EXPECT_EQ(demarshalled<SniToolTip>(property(service, "ToolTip")).title, "Velmora");

    int newIcons = 0, newToolTips = 0;
    StatusNotifierItem& item = *trayOf(menubar).statusNotifierItem();
    QObject::connect(&item, &StatusNotifierItem::NewIcon, [&] { ++newIcons; });
    QObject::connect(&item, &StatusNotifierItem::NewToolTip, [&] { ++newToolTips; });

    menubar.setPlayingStation(station("jazz"));
    menubar.setSongRow(Label::ofSong(song("A & B", "<i>Live</i>")));
    EXPECT_EQ(property(service, "IconName").toString(), "velmora");
    const SniToolTip tip = demarshalled<SniToolTip>(property(service, "ToolTip"));
    EXPECT_EQ(tip.title, station("jazz").name);
    EXPECT_TRUE(tip.description.contains("A &amp; B")) << tip.description.toStdString();
    EXPECT_TRUE(tip.description.contains("&lt;i&gt;Live&lt;/i&gt;")) << tip.description.toStdString();
    EXPECT_FALSE(tip.pixmaps.isEmpty());
    EXPECT_EQ(newIcons, 1);
    EXPECT_GE(newToolTips, 1);

    // Every pixmap is whole: width × height pixels of four bytes.
    const SniPixmaps pixmaps = demarshalled<SniPixmaps>(property(service, "IconPixmap"));
    ASSERT_FALSE(pixmaps.isEmpty());
    for (const SniPixmap& p : pixmaps) {
        EXPECT_GT(p.width, 0);
        EXPECT_EQ(p.bytes.size(), qsizetype(p.width) * p.height * 4) << p.width;
    }
}

// The pixmaps are ARGB32 in network byte order: alpha first, then red, green
// and blue, unpremultiplied.
TEST(StatusNotifierPixmaps, AreArgbInNetworkByteOrder)
{
    QPixmap source(16, 16);
    source.fill(QColor(0x20, 0x40, 0x80, 0x80));
    const SniPixmaps pixmaps = platform::linux_::sniPixmaps(QIcon(source));
    ASSERT_FALSE(pixmaps.isEmpty());
    for (const SniPixmap& p : pixmaps) {
        SCOPED_TRACE(p.width);
        ASSERT_GE(p.bytes.size(), 4);
        const auto* b = reinterpret_cast<const unsigned char*>(p.bytes.constData());
        EXPECT_EQ(b[0], 0x80);
        EXPECT_NEAR(b[1], 0x20, 2);
        EXPECT_NEAR(b[2], 0x40, 2);
        EXPECT_NEAR(b[3], 0x80, 2);
    }
    EXPECT_TRUE(platform::linux_::sniPixmaps(QIcon()).isEmpty());
}

// A host's Activate, ContextMenu and SecondaryActivate each open the menu at
// the point given, and a second call closes it: dropping from a point in the
// upper half of the screen, rising from one in the lower half. The hot key's
// click opens it at the host's last point, next to the tray.
TEST_F(StatusNotifierTray, ActivationOpensTheMenuAtThePoint)
{
    Menubar menubar;
    TrayStatusItem& tray = trayOf(menubar);
    WatcherOnBus desktop;
    ASSERT_TRUE(desktop.start());
    ASSERT_TRUE(waitUntil([&] { return tray.statusNotifierItem()->isShown(); }));
    const QString service = tray.statusNotifierItem()->serviceName();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* method;
        QPoint at;
        bool fromTop;
    } cases[] = {{"Activate", {300, 200}, true},
                 {"ContextMenu", {300, screen.bottom() - 10}, false},
                 {"SecondaryActivate", {40, 20}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        QDBusMessage call = QDBusMessage::createMethodCall(service, "/StatusNotifierItem",
                                                           "org.kde.StatusNotifierItem", c.method);
        call << c.at.x() << c.at.y();
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        ASSERT_TRUE(waitUntil([&] { return tray.popup() && tray.popup()->isVisible(); }));
        const QRect menu = tray.popup()->frameGeometry();
        EXPECT_EQ(menu.left(), c.at.x());
        EXPECT_EQ(c.fromTop ? menu.top() : menu.bottom() + 1, c.at.y())
            << menu.top() << "+" << menu.height();
        EXPECT_TRUE(screen.contains(menu));
        QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
        ASSERT_TRUE(waitUntil([&] { return !tray.popup()->isVisible(); }));
    }
    QCursor::setPos(600, 400);
    tray.performClick();
    ASSERT_TRUE(waitUntil([&] { return tray.popup()->isVisible(); }));
    EXPECT_EQ(tray.popup()->frameGeometry().topLeft(), QPoint(40, 20));
    tray.popup()->closeAll();
}

} // namespace
