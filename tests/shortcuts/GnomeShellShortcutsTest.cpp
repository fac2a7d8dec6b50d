// SPDX-License-Identifier: GPL-3.0-or-later
// The GNOME button's custom shortcuts on the real GNOME: gnome-shell
// --headless (Wayland, a virtual monitor) and gnome-settings-daemon's
// media-keys plugin on this test's private bus, with the session's own dconf.
// Keys are pressed through Mutter's remote-desktop interface, as a remote
// desktop client presses them; GNOME then runs the commands that the window
// wrote, the built `velmora toggle` and `velmora menu`, which reach this
// process: it serves the application's intents (recording what it is asked)
// under Velmora's bus name.
#include "platform/linux/hotkeys/DesktopOwnShortcuts.h"
#include "shortcuts/ShortcutsWindowController.h"

#include "intents/Commands.h"
#include "intents/RecordingIntents.h"
#include "platform/Intents.h"
#include "support/EventLoop.h"
#include "support/FakeAlertSound.h"
#include "support/FakeHotKeys.h"
#include "support/FakePreferences.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

using platform::DesktopShortcuts;
using platform::ScopedService;
using platform::linux_::DesktopOwnShortcuts;
using platform::linux_::DesktopSession;

const QString busName = QStringLiteral("app.velmora.Velmora");
const QString remoteDesktop = QStringLiteral("org.gnome.Mutter.RemoteDesktop");

bool owned(const QString& name)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
}

// gnome-shell, the system bus it insists on (an empty one of the test's own:
// no logind, no accounts) and gsd-media-keys.
class HeadlessGnome {
public:
    bool start(QString& error)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("gnome-shell")).isEmpty() ||
            !QFile::exists(QStringLiteral("/usr/libexec/gsd-media-keys"))) {
            error = QStringLiteral("gnome-shell and gnome-settings-daemon are not installed");
            return false;
        }
        const QString systemBus = QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("system_bus"));
        system.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--address=") + systemBus});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBus);
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        env.remove(QStringLiteral("DISPLAY"));
        // No accessibility bus started on the session's bus for them: the
        // other tests of this session start their own.
        env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        env.insert(QStringLiteral("GNOME_ACCESSIBILITY"), QStringLiteral("0"));
        shell.setProcessEnvironment(env);
        shell.setStandardOutputFile(dir.filePath(QStringLiteral("shell.log")));
        shell.setStandardErrorFile(dir.filePath(QStringLiteral("shell.log")), QIODevice::Append);
        shell.start(QStringLiteral("gnome-shell"), {QStringLiteral("--headless"), QStringLiteral("--wayland"),
                                                    QStringLiteral("--no-x11"), QStringLiteral("--virtual-monitor"),
                                                    QStringLiteral("1024x768")});
        if (!test::waitUntil([&] { return owned(QStringLiteral("org.gnome.Shell")) && owned(remoteDesktop); }, 60000)) {
            error = QStringLiteral("gnome-shell did not come up; see ") + dir.filePath(QStringLiteral("shell.log"));
            return false;
        }
        // The plugin is a Wayland client of the shell and grabs its keys
        // through it.
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
        mediaKeys.setProcessEnvironment(env);
        mediaKeys.setStandardOutputFile(dir.filePath(QStringLiteral("gsd.log")));
        mediaKeys.setStandardErrorFile(dir.filePath(QStringLiteral("gsd.log")), QIODevice::Append);
        mediaKeys.start(QStringLiteral("/usr/libexec/gsd-media-keys"), {});
        if (!test::waitUntil([] { return owned(QStringLiteral("org.gnome.SettingsDaemon.MediaKeys")); }, 30000)) {
            error = QStringLiteral("gsd-media-keys did not come up; see ") + dir.filePath(QStringLiteral("gsd.log"));
            return false;
        }
        return true;
    }

    ~HeadlessGnome()
    {
        for (QProcess* process : {&mediaKeys, &shell, &system}) {
            process->terminate();
            if (!process->waitForFinished(10000))
                process->kill();
            process->waitForFinished(5000);
        }
    }

    QTemporaryDir dir;

private:
    QProcess system;
    QProcess shell;
    QProcess mediaKeys;
};

// A remote-desktop session of Mutter's: key presses as the compositor's own
// input, by evdev code. Plain method calls (no introspection of the peer).
class RemoteKeyboard {
public:
    bool start()
    {
        const QDBusMessage reply = call(QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), remoteDesktop,
                                        QStringLiteral("CreateSession"), {});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return false;
        session = qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path();
        return !session.isEmpty() && sessionCall(QStringLiteral("Start"), {});
    }
    ~RemoteKeyboard()
    {
        if (!session.isEmpty())
            sessionCall(QStringLiteral("Stop"), {});
    }

    // Holds the keys down in order, then lets them go in reverse.
    bool chord(const std::vector<quint32>& codes)
    {
        bool ok = true;
        for (quint32 code : codes)
            ok = sessionCall(QStringLiteral("NotifyKeyboardKeycode"), {code, true}) && ok;
        for (auto it = codes.rbegin(); it != codes.rend(); ++it)
            ok = sessionCall(QStringLiteral("NotifyKeyboardKeycode"), {*it, false}) && ok;
        return ok;
    }

private:
    static QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                             const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(remoteDesktop, path, interface, method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message, QDBus::Block, 10000);
    }
    bool sessionCall(const QString& method, const QVariantList& arguments)
    {
        return call(session, remoteDesktop + QStringLiteral(".Session"), method, arguments).type() ==
               QDBusMessage::ReplyMessage;
    }

    QString session;
};

namespace evdev {
constexpr quint32 leftCtrl = 29;
constexpr quint32 leftAlt = 56;
constexpr quint32 p = 25;
constexpr quint32 m = 50;
} // namespace evdev

class GnomeShellShortcutsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::IntentCenter::shared().reset();
        platform::IntentCenter::shared().updateAppShortcutParameters(test::RecordingShortcuts());
        ASSERT_TRUE(QDBusConnection::sessionBus().registerService(busName));
    }
    static void TearDownTestSuite()
    {
        QDBusConnection::sessionBus().unregisterService(busName);
        platform::IntentCenter::shared().reset();
        platform::IntentService::install(nullptr);
    }

    // Presses the chord until GNOME has run a command (its grab follows the
    // settings a moment after they change), at most for 30 s.
    bool pressUntilPerformed(RemoteKeyboard& keyboard, const std::vector<quint32>& chord)
    {
        for (int attempt = 0; attempt < 15; ++attempt) {
            if (!keyboard.chord(chord))
                return false;
            if (test::waitUntil([] { return !test::RecordingShortcuts::log().isEmpty(); }, 2000))
                return true;
        }
        return false;
    }

    test::FakePreferences prefs;
    test::FakeAlertSound alert;
    test::FakeHotKeys keys;
};

TEST_F(GnomeShellShortcutsTest, TheButtonsShortcutsRunVelmoraOnARealKeyPress)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        GTEST_SKIP() << "needs an X display for the window";
    HeadlessGnome gnome;
    QString error;
    ASSERT_TRUE(gnome.start(error)) << error.toStdString();
    RemoteKeyboard keyboard;
    ASSERT_TRUE(keyboard.start());

    DesktopOwnShortcuts desktop(test::builtExecutable("velmora"),
                                [] { return DesktopSession{true, QStringLiteral("GNOME"), false, true}; });
    ScopedService<DesktopShortcuts> scoped(desktop);
    HotKeyCenter center;
    center.loadAndRegister();
    ASSERT_TRUE(center.setCombo(KeyCombo{35, modifier::control | modifier::option, QStringLiteral("p")},
                                HotKeyAction::togglePlayback));
    ShortcutsWindowController controller(center);
    controller.showWindow();
    QPushButton* add = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("shortcutsWindow"))
            add = widget->findChild<QPushButton*>(QStringLiteral("desktopNote.button"));
    }
    ASSERT_TRUE(add && add->isEnabled());
    add->click();

    test::RecordingShortcuts::log().clear();
    ASSERT_TRUE(pressUntilPerformed(keyboard, {evdev::leftCtrl, evdev::leftAlt, evdev::p}))
        << "see " << gnome.dir.path().toStdString();
    EXPECT_EQ(test::RecordingShortcuts::log().first(), QStringLiteral("ToggleRadioIntent"));

    // Recorded in the window afterwards, the menu's shortcut reaches GNOME too.
    controller.recorder(HotKeyAction::showMenu).startRecording();
    controller.recorder(HotKeyAction::showMenu).acceptCombo(
        KeyCombo{46, modifier::control | modifier::option, QStringLiteral("m")});
    test::RecordingShortcuts::log().clear();
    ASSERT_TRUE(pressUntilPerformed(keyboard, {evdev::leftCtrl, evdev::leftAlt, evdev::m}));
    EXPECT_EQ(test::RecordingShortcuts::log().first(), QStringLiteral("OpenMenuIntent"));
    EXPECT_EQ(alert.beeps, 0);
}

} // namespace
} // namespace velmora
