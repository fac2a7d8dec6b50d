// SPDX-License-Identifier: GPL-3.0-or-later
// The real `velmora` in a Wayland session: a headless weston with XWayland, a
// StatusNotifierItem tray and the desktop portal's global shortcuts (the real
// xdg-desktop-portal with the tests' backend), all on one private bus.
#include "MenuWindow.h"

#include "support/EventLoop.h"
#include "support/PortalDesktop.h"
#include "support/StatusNotifierWatcher.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace velmora::test;

namespace {

// weston on its headless backend, with XWayland for X11 clients.
class HeadlessWeston {
public:
    HeadlessWeston()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("Xwayland")).isEmpty()) {
            error = QStringLiteral("weston or Xwayland is missing (packages weston, xwayland)");
            return;
        }
        socket = QStringLiteral("velmora-wayland-%1").arg(QCoreApplication::applicationPid());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("weston"),
                      {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--xwayland"),
                       QStringLiteral("--socket=") + socket, QStringLiteral("--idle-time=0")});
        // XWayland's display is known once weston listens for X11 clients.
        static const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
        const bool up = waitUntil([&] {
            log += QString::fromUtf8(process.readAll());
            display = listening.match(log).captured(1);
            return !display.isEmpty() || process.state() == QProcess::NotRunning;
        }, 15000);
        if (!up || display.isEmpty())
            error = QStringLiteral("weston did not start XWayland: ") + log;
    }
    ~HeadlessWeston()
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
    bool isRunning() const { return error.isEmpty(); }

    QProcess process;
    QString socket;
    QString display;
    QString log;
    QString error;
};

TEST(WaylandSession, TrayItemRegistersAndTheShortcutOpensTheMenuThroughXWayland)
{
    HeadlessWeston weston;
    ASSERT_TRUE(weston.isRunning()) << weston.error.toStdString();
    PortalDesktop desktop;
    ASSERT_TRUE(desktop.isRunning()) << desktop.error().toStdString();
    QDBusConnection bus = desktop.clientBus();
    StatusNotifierWatcher watcher;
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));

    // A stored shortcut for the menu; the streams nowhere but loopback.
    QTemporaryDir config;
    ASSERT_TRUE(QDir(config.path()).mkpath(QStringLiteral("velmora")));
    QFile preferences(config.filePath(QStringLiteral("velmora/preferences.json")));
    ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
    const QJsonObject f5{{"keyCode", 96}, {"modifiers", 0}, {"characters", "F5"}};
    preferences.write(QJsonDocument(QJsonObject{{"hotKey.showMenu", f5},
                                                {"slovakStreamBase", "http://127.0.0.1:9"},
                                                {"czechStreamBase", "http://127.0.0.1:9"},
                                                {"nowPlayingServiceBase", "http://127.0.0.1:9"}})
                          .toJson());
    preferences.close();

    QProcess velmora;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), weston.socket);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("DISPLAY"), weston.display);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), desktop.busAddress());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the program chooses xcb itself
    velmora.setProcessEnvironment(env);
    velmora.setProcessChannelMode(QProcess::MergedChannels);
    velmora.start(QStringLiteral(VELMORA_BINARY_DIR "/velmora"), {});
    ASSERT_TRUE(velmora.waitForStarted(5000));
    auto output = [&] { return velmora.readAll().toStdString(); };

    // It runs and its tray item registers.
    ASSERT_TRUE(waitUntil([&] { return !watcher.registered.isEmpty(); }, 15000)) << "no item; output: " << output();
    EXPECT_EQ(velmora.state(), QProcess::Running);

    // On a Wayland session the shortcut went to the portal, not to an X11 grab.
    ASSERT_TRUE(waitUntil([&] { return desktop.boundTriggers().contains(QStringLiteral("showMenu")); }, 15000))
        << output();
    EXPECT_EQ(desktop.boundTriggers().value(QStringLiteral("showMenu")), QStringLiteral("F5"));

    // The desktop's press opens the menu on the XWayland display.
    EXPECT_FALSE(menuVisible(weston.display));
    desktop.press(QStringLiteral("showMenu"));
    EXPECT_TRUE(waitUntil([&] { return menuVisible(weston.display); }, 10000)) << output();

    velmora.terminate();
    velmora.waitForFinished(5000);
}

} // namespace
