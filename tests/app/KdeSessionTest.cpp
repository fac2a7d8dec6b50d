// SPDX-License-Identifier: GPL-3.0-or-later
// The real `velmora` on the real components of a KDE Plasma session, headless:
// kwin_wayland on its virtual backend with XWayland (kglobalaccel runs inside
// it), the real xdg-desktop-portal frontend with xdg-desktop-portal-kde, all
// on one private bus. And the same KDE backend outside Plasma, where it
// refuses.
#include "MenuWindow.h"

#include "platform/linux/hotkeys/PortalHotKeys.h"
#include "platform/linux/hotkeys/XcbHotKeys.h"
#include "shortcuts/HotKeyCenter.h"

#include "support/Broadcaster.h"
#include "support/EventLoop.h"
#include "support/NotificationServer.h"
#include "support/StatusNotifierWatcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace velmora::test;

namespace {

constexpr const char* kwinBinary = "/usr/bin/kwin_wayland";
constexpr const char* frontendBinary = "/usr/libexec/xdg-desktop-portal";
constexpr const char* kdePortalFile = "/usr/share/xdg-desktop-portal/portals/kde.portal";

// Debian installs the KDE backend under the architecture's library folder.
QString kdeBackend()
{
    // The first folder with an executable backend wins, for example /usr/lib/x86_64-linux-gnu. If
    // there is none, the fixed path below is returned unchecked, and the KdeDesktop constructor
    // reports it as missing when it does not exist.
    for (const QFileInfo& folder : QDir(QStringLiteral("/usr/lib")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString candidate = folder.filePath() + QStringLiteral("/libexec/xdg-desktop-portal-kde");
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return QStringLiteral("/usr/libexec/xdg-desktop-portal-kde");
}

// Returns at once for a process that never started or has already ended, so it may be called
// repeatedly. Otherwise it blocks for up to five seconds after the polite request and up to five
// more after the kill.
void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// Replaces an existing file. A short write counts as a failure, and the file is closed before its
// permissions change, so the contents are out of QFile's buffer by the time a script can be run.
bool writeFile(const QString& path, const QByteArray& contents, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return false;
    file.close();
    return !executable || file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// One shortcut as kglobalaccel holds it.
struct GlobalShortcut {
    // The D-Bus object path of the component, not its display name: shortcutsOf() fills it in, and
    // invoke() takes it as its target.
    QString component;
    QString name;
    // Qt key codes combined with their modifiers in one integer each, as in (Qt::CTRL | Qt::ALT |
    // Qt::Key_P).toCombined().
    QList<int> keys;
};

// The desktop: a private bus with kwin_wayland (and so kglobalaccel) when
// `plasma`, xdg-desktop-portal-kde, and the frontend with only the KDE backend
// installed and `currentDesktop` as XDG_CURRENT_DESKTOP. What the KDE backend
// opens (its shortcut settings) goes to stand-ins for the openers on its PATH,
// which record every call.
class KdeDesktop {
public:
    // A failed step leaves `running` false with the reason in `error`, so a test must check
    // `running` before using anything else. The destructor still runs after such an early return
    // and stops whatever had been started.
    KdeDesktop(bool plasma, const QString& currentDesktop) : m_currentDesktop(currentDesktop)
    {
        // All four files are required even without `plasma`, where kwin itself is not started.
        for (const QString& file : {QString::fromLatin1(kwinBinary), kdeBackend(), QString::fromLatin1(frontendBinary),
                                    QString::fromLatin1(kdePortalFile)}) {
            if (!QFileInfo::exists(file)) {
                error = QStringLiteral("%1 is missing (packages kwin-wayland, xdg-desktop-portal-kde, "
                                       "xdg-desktop-portal, qtwayland5, xwayland)")
                            .arg(file);
                return;
            }
        }
        if (!m_bus.isRunning() || !m_dir.isValid()) {
            error = QStringLiteral("no private bus");
            return;
        }
        // The order is fixed. The files come first because the processes' PATH and portal folder
        // point at them. kwin comes next because it sets m_socket, from which environment()
        // decides what the backend and the frontend are told. The frontend comes last, when the
        // backend already owns its name.
        if (!setUpFiles())
            return;
        if (plasma && !startKwin())
            return;
        if (!startBackend() || !startFrontend())
            return;
        running = true;
    }
    ~KdeDesktop()
    {
        // Reverse order of the start, and all while the bus and the temporary folder, which are
        // members, still exist.
        stop(m_frontend);
        stop(m_backend);
        stop(m_kwin);
    }

    // The portal frontend goes away and a new one takes its name.
    bool restartFrontend()
    {
        // stop() waits for the end of the old process, so the name that startFrontend() then waits
        // for belongs to the new one. kwin and the backend keep running, and with them the
        // shortcuts that kglobalaccel holds.
        stop(m_frontend);
        return startFrontend();
    }

    QDBusConnection bus() const { return m_bus.connection(); }
    QString busAddress() const { return m_bus.address(); }
    QString socket() const { return m_socket; }
    QString display() const { return m_display; }
    // Reading empties the buffers: each piece of output is returned once, and a second call gives
    // only what came after the first.
    QString log() { return QString::fromUtf8(m_kwin.readAll() + m_backend.readAll() + m_frontend.readAll()); }

    // Every call of an opener: "<program> <arguments>".
    QStringList openerCalls() const
    {
        QFile file(m_dir.filePath(QStringLiteral("openers.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // kglobalaccel's shortcuts of every component that has one named `name`.
    std::vector<GlobalShortcut> shortcutsOfComponentsWith(const QString& name) const
    {
        // A component that has the name contributes its whole list, not just the matching
        // shortcut. That is how a search for togglePlayback also returns showMenu. If two
        // components held the name, both lists would be joined, so a count of 2 in the tests also
        // shows that there is no second component. A failed call gives an empty list, which suits
        // polling.
        std::vector<GlobalShortcut> found;
        const QDBusMessage components = bus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/kglobalaccel"),
            QStringLiteral("org.kde.KGlobalAccel"), QStringLiteral("allComponents")));
        if (components.type() != QDBusMessage::ReplyMessage || components.arguments().isEmpty())
            return found;
        for (const QDBusObjectPath& path : qdbus_cast<QList<QDBusObjectPath>>(components.arguments().constFirst())) {
            const std::vector<GlobalShortcut> shortcuts = shortcutsOf(path.path());
            if (std::any_of(shortcuts.begin(), shortcuts.end(), [&](const auto& s) { return s.name == name; }))
                found.insert(found.end(), shortcuts.begin(), shortcuts.end());
        }
        return found;
    }

    // Presses a shortcut as the desktop does when its keys are pressed.
    bool invoke(const QString& componentPath, const QString& shortcut) const
    {
        // True means only that kglobalaccel answered the call. Whether the program reacted has to
        // be seen elsewhere, for instance in its playback status.
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.kglobalaccel"), componentPath,
                                                           QStringLiteral("org.kde.kglobalaccel.Component"),
                                                           QStringLiteral("invokeShortcut"));
        call << shortcut;
        return bus().call(call).type() == QDBusMessage::ReplyMessage;
    }

    bool running = false;
    QString error;

private:
    bool setUpFiles()
    {
        // Only the KDE backend is installed, as on a machine with GNOME and
        // the KDE portal but not GNOME's.
        const QString portals = m_dir.filePath(QStringLiteral("portals"));
        const QString bin = m_dir.filePath(QStringLiteral("bin"));
        QFile kdePortal{QString::fromLatin1(kdePortalFile)};
        if (!QDir().mkpath(portals) || !QDir().mkpath(bin) || !kdePortal.open(QIODevice::ReadOnly) ||
            !writeFile(portals + QStringLiteral("/kde.portal"), kdePortal.readAll())) {
            error = QStringLiteral("cannot set up the desktop's files");
            return false;
        }
        // One script serves all the names below, because it logs the name under which it was
        // called. It appends, so calls stay in order, and it opens nothing.
        const QByteArray opener = QStringLiteral("#!/bin/sh\necho \"$(basename \"$0\") $*\" >> '%1'\n")
                                      .arg(m_dir.filePath(QStringLiteral("openers.log")))
                                      .toUtf8();
        for (const char* name : {"kde-open5", "kde-open", "xdg-open", "kioclient5", "systemsettings", "kcmshell5"}) {
            if (!writeFile(bin + QLatin1Char('/') + QLatin1String(name), opener, true)) {
                error = QStringLiteral("cannot write the opener stand-ins");
                return false;
            }
        }
        return true;
    }

    // The common base for all three processes. It depends on m_socket: before startKwin() sets it,
    // or when kwin is not wanted, the Wayland and KDE session variables are not added. Each start
    // function then makes its own changes to the copy.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), m_currentDesktop);
        // kglobalaccel's shortcuts (kglobalshortcutsrc) start empty for each desktop.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("PATH"), m_dir.filePath(QStringLiteral("bin")) + QLatin1Char(':') +
                                               env.value(QStringLiteral("PATH")));
        // A platform chosen for the tests themselves must not reach these processes;
        // startBackend() sets its own afterwards.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!m_socket.isEmpty()) {
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
            env.insert(QStringLiteral("KDE_FULL_SESSION"), QStringLiteral("true"));
            env.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
        }
        return env;
    }

    // Waits until `name` has an owner on the private bus, but gives up as soon as the process is
    // gone, so a crash at the start does not cost the full twenty seconds. `what` is used only in
    // the error text.
    bool waitForName(QProcess& process, const QString& name, const char* what)
    {
        QDBusConnection connection = bus();
        const bool up = waitUntil(
            [&] {
                return process.state() == QProcess::NotRunning ||
                       connection.interface()->isServiceRegistered(name).value();
            },
            20000);
        // `up` is also true when the wait ended because the process died, so its state has to be
        // checked again. A backend that exits at once gives up == true and NotRunning, and ends in
        // the error below.
        if (up && process.state() != QProcess::NotRunning)
            return true;
        error = QStringLiteral("%1 did not take %2: %3").arg(QLatin1String(what), name, log());
        return false;
    }

    bool startKwin()
    {
        // The installed kwin_wayland carries a file capability (CAP_SYS_RESOURCE,
        // for its scheduling); where the process may not gain it, as in a
        // container, the kernel refuses to run it. A copy carries none, and
        // kwin runs without it.
        const QString kwin = m_dir.filePath(QStringLiteral("kwin_wayland"));
        if (!QFile::copy(QLatin1String(kwinBinary), kwin)) {
            error = QStringLiteral("cannot copy kwin_wayland");
            return false;
        }
        // The process id keeps test programs running at the same time on separate sockets: process
        // 1234 uses velmora-kwin-1234. It must be set before environment() is called, which puts
        // the KDE session variables in only when there is a socket name.
        m_socket = QStringLiteral("velmora-kwin-%1").arg(QCoreApplication::applicationPid());
        // XWayland's display is what kwin gives the programs it starts.
        const QString displayFile = m_dir.filePath(QStringLiteral("display"));
        QProcessEnvironment env = environment();
        // environment() has just set this to the very socket kwin is about to create. kwin is the
        // server there, so it must not be told to be a client of it, nor of the tests' X server.
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("DISPLAY"));
        m_kwin.setProcessEnvironment(env);
        m_kwin.setProcessChannelMode(QProcess::MergedChannels);
        // The last argument is a program that kwin starts inside its session. Its shell writes the
        // DISPLAY it was given into the file, which is how the number of the XWayland display gets
        // back here.
        m_kwin.start(kwin, {QStringLiteral("--virtual"), QStringLiteral("--xwayland"), QStringLiteral("--socket"),
                            m_socket, QStringLiteral("sh -c 'echo \"$DISPLAY\" > %1'").arg(displayFile)});
        const bool up = waitUntil(
            [&] {
                // The shell creates the file before echo fills it, so the loop waits for contents
                // and not for the file: ":1" and a newline become ":1". It also ends when kwin has
                // died.
                QFile file(displayFile);
                if (file.open(QIODevice::ReadOnly))
                    m_display = QString::fromUtf8(file.readAll()).trimmed();
                return !m_display.isEmpty() || m_kwin.state() == QProcess::NotRunning;
            },
            30000);
        // Two failures meet here: the time ran out, or kwin ended without having written a
        // display.
        if (!up || m_display.isEmpty()) {
            error = QStringLiteral("kwin_wayland did not start XWayland: ") + log();
            return false;
        }
        // The display alone is not enough: the tests talk to kglobalaccel, whose name kwin's own
        // process takes.
        return waitForName(m_kwin, QStringLiteral("org.kde.kglobalaccel"), "kwin_wayland");
    }

    bool startBackend()
    {
        QProcessEnvironment env = environment();
        // A Qt 5 program: on Wayland where kwin runs, on no display otherwise.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), m_socket.isEmpty() ? QStringLiteral("offscreen")
                                                                          : QStringLiteral("wayland"));
        m_backend.setProcessEnvironment(env);
        m_backend.setProcessChannelMode(QProcess::MergedChannels);
        m_backend.start(kdeBackend(), {});
        // The frontend is started only after this name is taken, so that the backend is already
        // there when the frontend looks for it.
        return waitForName(m_backend, QStringLiteral("org.freedesktop.impl.portal.desktop.kde"),
                           "xdg-desktop-portal-kde");
    }

    bool startFrontend()
    {
        QProcessEnvironment env = environment();
        // The folder holds just the copied kde.portal, so other backends installed on the machine
        // are not considered.
        env.insert(QStringLiteral("XDG_DESKTOP_PORTAL_DIR"), m_dir.filePath(QStringLiteral("portals")));
        m_frontend.setProcessEnvironment(env);
        m_frontend.setProcessChannelMode(QProcess::MergedChannels);
        m_frontend.start(QLatin1String(frontendBinary), {QStringLiteral("--verbose")});
        return waitForName(m_frontend, QStringLiteral("org.freedesktop.portal.Desktop"), "xdg-desktop-portal");
    }

    // One call to a component, decoded by hand. Any error gives an empty list.
    std::vector<GlobalShortcut> shortcutsOf(const QString& componentPath) const
    {
        std::vector<GlobalShortcut> shortcuts;
        const QDBusMessage reply = bus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.kglobalaccel"), componentPath, QStringLiteral("org.kde.kglobalaccel.Component"),
            QStringLiteral("allShortcutInfos")));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return shortcuts;
        // a(ssssssaiai): shortcut, its name, component, its name, context, its
        // name, keys, default keys.
        const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
        // The reply is a stream that must be read in exactly the order of its signature. All eight
        // fields are taken out although only the name and the keys are kept, because skipping one
        // would shift those after it.
        argument.beginArray();
        while (!argument.atEnd()) {
            QString context, contextName, component, componentName, name, friendlyName;
            QList<int> keys, defaultKeys;
            argument.beginStructure();
            argument >> name >> friendlyName >> component >> componentName >> context >> contextName >> keys >>
                defaultKeys;
            argument.endStructure();
            // Stores the path that was asked, not the component name from the reply, because
            // invoke() needs the path.
            shortcuts.push_back({componentPath, name, keys});
        }
        argument.endArray();
        return shortcuts;
    }

    QString m_currentDesktop;
    EmptyBus m_bus;
    QTemporaryDir m_dir;
    QProcess m_kwin;
    QProcess m_backend;
    QProcess m_frontend;
    // Set only by startKwin(). Empty therefore means "without kwin", which environment() and
    // startBackend() rely on.
    QString m_socket;
    QString m_display;
};

// The form in which the program stores its combos, which differs from Qt's codes: the first test
// expects this one to arrive in kglobalaccel as Ctrl+Alt+P, and the next as Qt::Key_F5. The
// modifier bits also differ from those given to registerHotKey() further down, so the two cannot
// be exchanged.
const QJsonObject ctrlAltP{{"keyCode", 35}, {"modifiers", 0x40000 | 0x80000}, {"characters", "p"}};
const QJsonObject f5{{"keyCode", 96}, {"modifiers", 0}, {"characters", "F5"}};

// The program on the desktop's bus, with stored combos and its streams from
// the test broadcaster.
class Velmora {
public:
    // Keeps references to the desktop and the broadcaster, so both must outlive this object. The
    // tests declare them first, which also means the program is stopped before its bus goes away.
    Velmora(const KdeDesktop& desktop, const Broadcaster& broadcaster, const QString& display, bool wayland)
        : m_desktop(desktop), m_broadcaster(broadcaster), m_display(display), m_wayland(wayland)
    {
        // writeFile() creates no folders, so the one for the preferences has to exist before
        // start().
        QDir(m_config.path()).mkpath(QStringLiteral("velmora"));
    }
    ~Velmora() { quit(); }

    // May be called again after quit(). The preferences are written anew with the same values,
    // while the configuration folder and whatever else the program left in it stay, as for a user
    // who starts it again.
    bool start()
    {
        const QString base = m_broadcaster.baseUrl().toString();
        // Both stream bases and the now-playing service point at the test broadcaster, and the
        // sink is a fake one, so playing needs neither the internet nor a sound device.
        const QJsonObject preferences{{"hotKey.togglePlayback", ctrlAltP}, {"hotKey.showMenu", f5},
                                      {"slovakStreamBase", base},          {"czechStreamBase", base},
                                      {"nowPlayingServiceBase", base},     {"audioSink", "fakesink sync=true"},
                                      {"lastStation", "devin"}};
        if (!writeFile(m_config.filePath(QStringLiteral("velmora/preferences.json")),
                       QJsonDocument(preferences).toJson()))
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only the compositor's socket depends on the flag. The session type below is "wayland"
        // either way, so the test without kwin also runs the program as in a Wayland session, with
        // just an X display to draw on.
        if (m_wayland)
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_desktop.socket());
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_desktop.busAddress());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(VELMORA_BINARY_DIR "/velmora"), {});
        // Started means more than a running process: the program must answer on MPRIS, because
        // until then playbackStatus() is empty.
        return m_process.waitForStarted(5000) && waitUntil([&] { return !playbackStatus().isEmpty(); }, 15000);
    }
    void quit()
    {
        // The output is read after the process has ended, so its last lines are kept too. m_output
        // is not cleared, so it covers all starts of this object.
        stop(m_process);
        m_output += QString::fromUtf8(m_process.readAll());
    }
    QString output()
    {
        // readAll() hands out each piece once. Collecting it makes a later call return the whole
        // text again, which the tests need in order to count how often a line appears.
        m_output += QString::fromUtf8(m_process.readAll());
        return m_output;
    }

    // MPRIS: "Playing", "Stopped"; empty while it is not on the bus.
    QString playbackStatus() const
    {
        // A missing service answers with an error message, not a reply, which gives the empty
        // string that start() waits to see end. The value of a property comes wrapped in a D-Bus
        // variant and is unwrapped at the end.
        QDBusMessage get = QDBusMessage::createMethodCall(
            QStringLiteral("org.mpris.MediaPlayer2.velmora"), QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("PlaybackStatus");
        const QDBusMessage reply = m_desktop.bus().call(get);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
    }

private:
    const KdeDesktop& m_desktop;
    const Broadcaster& m_broadcaster;
    QString m_display;
    bool m_wayland;
    QTemporaryDir m_config;
    QProcess m_process;
    QString m_output;
};

QJsonObject devinStream()
{
    // The one path served is that of the station set as lastStation in the stored preferences, so
    // the toggle shortcut has something to play.
    return QJsonObject{{"paths", QJsonObject{{QStringLiteral("/Devin_128.mp3"),
                                              Broadcaster::stream(QStringLiteral("tone-440-128.mp3"), {}, 16000,
                                                                  true)}}}};
}

TEST(KdeSession, OneComponentWithBothShortcutsThatKeepsAcrossStartsAndOpensNoSettingsPage)
{
    KdeDesktop desktop(true, QStringLiteral("KDE"));
    ASSERT_TRUE(desktop.running) << desktop.error.toStdString();
    Broadcaster broadcaster(devinStream());
    ASSERT_TRUE(broadcaster.isRunning()) << broadcaster.errorText().toStdString();
    StatusNotifierWatcher watcher;
    QDBusConnection bus = desktop.bus();
    // The object is registered before the service name, so anyone who sees the name also finds the
    // object. Both are in place before the program starts and looks for a tray.
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));

    Velmora velmora(desktop, broadcaster, desktop.display(), true);
    ASSERT_TRUE(velmora.start()) << velmora.output().toStdString();

    // One component, with both shortcuts on the stored keys.
    std::vector<GlobalShortcut> shortcuts;
    // Waiting for "two or more" and then asserting exactly two makes a surplus shortcut fail with
    // its count instead of running into the timeout.
    ASSERT_TRUE(waitUntil([&] {
        shortcuts = desktop.shortcutsOfComponentsWith(QStringLiteral("togglePlayback"));
        return shortcuts.size() >= 2;
    }, 20000)) << velmora.output().toStdString() << desktop.log().toStdString();
    ASSERT_EQ(shortcuts.size(), 2u);
    const QString component = shortcuts.front().component;
    EXPECT_EQ(shortcuts.back().component, component);
    // Sorted by name, so the comparison does not depend on the order in which kglobalaccel lists
    // them.
    std::map<QString, QList<int>> keys;
    for (const GlobalShortcut& shortcut : shortcuts)
        keys[shortcut.name] = shortcut.keys;
    EXPECT_EQ(keys[QStringLiteral("togglePlayback")], QList<int>{(Qt::CTRL | Qt::ALT | Qt::Key_P).toCombined()});
    EXPECT_EQ(keys[QStringLiteral("showMenu")], QList<int>{int(Qt::Key_F5)});

    // The desktop's press toggles the radio and opens the menu.
    ASSERT_TRUE(waitUntil([&] { return !watcher.registered.isEmpty(); }, 15000)) << velmora.output().toStdString();
    // The starting point has to be known, since the shortcut toggles: "Playing" after the press
    // proves something only if the radio was stopped before.
    ASSERT_EQ(velmora.playbackStatus(), QStringLiteral("Stopped"));
    ASSERT_TRUE(desktop.invoke(component, QStringLiteral("togglePlayback")));
    ASSERT_TRUE(waitUntil([&] { return velmora.playbackStatus() == QLatin1String("Playing"); }, 15000))
        << velmora.output().toStdString();
    ASSERT_TRUE(desktop.invoke(component, QStringLiteral("showMenu")));
    ASSERT_TRUE(waitUntil([&] { return menuVisible(desktop.display()); }, 10000)) << velmora.output().toStdString();
    // With the menu open, the toggle shortcut is its Stop row: the radio stops
    // and the menu closes.
    ASSERT_TRUE(desktop.invoke(component, QStringLiteral("togglePlayback")));
    EXPECT_TRUE(waitUntil([&] { return velmora.playbackStatus() == QLatin1String("Stopped"); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return !menuVisible(desktop.display()); }, 10000));
    // Taken before the restart, so that the later comparisons show whether the second start or the
    // new frontend opened anything.
    const QStringList openedAtFirstStart = desktop.openerCalls();

    // The next start: the same component, still with both shortcuts, which work,
    // and no settings page.
    velmora.quit();
    ASSERT_TRUE(velmora.start()) << velmora.output().toStdString();
    // kglobalaccel still lists the shortcuts from the first start, so the list cannot tell when
    // the new process is ready, and the press itself is repeated instead. The inner wait gives
    // each press three seconds to take effect, because another press after a successful one would
    // toggle the radio back.
    ASSERT_TRUE(waitUntil([&] {
        desktop.invoke(component, QStringLiteral("togglePlayback"));
        return waitUntil([&] { return velmora.playbackStatus() == QLatin1String("Playing"); }, 3000);
    }, 20000)) << velmora.output().toStdString();
    shortcuts = desktop.shortcutsOfComponentsWith(QStringLiteral("togglePlayback"));
    ASSERT_EQ(shortcuts.size(), 2u);
    EXPECT_EQ(shortcuts.front().component, component);
    EXPECT_EQ(desktop.openerCalls(), openedAtFirstStart);
    EXPECT_TRUE(openedAtFirstStart.isEmpty()) << openedAtFirstStart.join('\n').toStdString();
    // output() covers both starts, so the X11 fallback must not have been used in either.
    EXPECT_FALSE(velmora.output().contains(QLatin1String("X11 key grabs"))) << velmora.output().toStdString();

    // The portal restarts: the shortcuts are bound again, still without a settings page.
    ASSERT_EQ(velmora.playbackStatus(), QStringLiteral("Playing"));
    ASSERT_TRUE(desktop.restartFrontend()) << desktop.error.toStdString();
    // The same repeated press as above, this time towards "Stopped", because the radio was playing
    // when the frontend went away.
    ASSERT_TRUE(waitUntil([&] {
        desktop.invoke(component, QStringLiteral("togglePlayback"));
        return waitUntil([&] { return velmora.playbackStatus() == QLatin1String("Stopped"); }, 3000);
    }, 20000)) << velmora.output().toStdString() << desktop.log().toStdString();
    // Still two: binding again has replaced the shortcuts and not added a second set.
    EXPECT_EQ(desktop.shortcutsOfComponentsWith(QStringLiteral("togglePlayback")).size(), 2u);
    EXPECT_EQ(desktop.openerCalls(), openedAtFirstStart);
}

// A change the user makes is bound, which on KDE shows the desktop's own
// shortcut settings: what the stand-ins for its openers record.
TEST(KdeSession, AChangeMadeInTheProgramOpensTheDesktopsShortcutSettings)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        GTEST_SKIP() << "needs an X display";
    KdeDesktop desktop(true, QStringLiteral("KDE"));
    ASSERT_TRUE(desktop.running) << desktop.error.toStdString();
    using velmora::platform::linux_::PortalHotKeys;
    using velmora::platform::linux_::XcbHotKeys;
    const QString name = QStringLiteral("kde-portal-client");
    {
        // This test uses the class directly in its own process, not the program. The connection is
        // a separate, named one to the private bus, and the X11 implementation is handed over for
        // good through the unique_ptr.
        PortalHotKeys keys(QDBusConnection::connectToBus(desktop.busAddress(), name), std::make_unique<XcbHotKeys>(),
                           QStringLiteral("velmora_test"));
        // Both keys are described before the first is registered. The names given here are the
        // ones kglobalaccel lists, so the checks below can search for "first".
        keys.describeHotKey({1, 1}, QStringLiteral("first"), QStringLiteral("First"));
        keys.describeHotKey({1, 2}, QStringLiteral("second"), QStringLiteral("Second"));
        ASSERT_TRUE(keys.registerHotKey(35, 0x1000 | 0x800, {1, 1}));
        // mode() is checked only after the binding has ended, and `portal` shows that the X11
        // grabs did not take over.
        ASSERT_TRUE(waitUntil([&] { return !keys.isBinding(); }, 20000));
        ASSERT_EQ(keys.mode(), PortalHotKeys::Mode::portal);
        // One, not two: "second" has been described but has no keys registered yet.
        EXPECT_EQ(desktop.shortcutsOfComponentsWith(QStringLiteral("first")).size(), 1u);
        EXPECT_TRUE(desktop.openerCalls().isEmpty()) << desktop.openerCalls().join('\n').toStdString();

        // Registered only after the first binding is complete, so it counts as a change to
        // existing shortcuts. The first registration opened nothing; this one must lead to an
        // opener call.
        ASSERT_TRUE(keys.registerHotKey(96, 0, {1, 2}));
        EXPECT_TRUE(waitUntil([&] { return !desktop.openerCalls().isEmpty(); }, 20000)) << desktop.log().toStdString();
        ASSERT_TRUE(waitUntil([&] { return !keys.isBinding(); }, 20000));
        EXPECT_TRUE(desktop.openerCalls().join('\n').contains(QLatin1String("kcm_keys")))
            << desktop.openerCalls().join('\n').toStdString();
        // The search is by "first" but returns the component's whole list, so 2 means that
        // "second" now stands beside it in the same component.
        EXPECT_EQ(desktop.shortcutsOfComponentsWith(QStringLiteral("first")).size(), 2u);
    }
    // The block above ends the life of `keys`, which uses this connection, before the name is
    // given up.
    QDBusConnection::disconnectFromBus(name);
}

// GNOME with only the KDE backend installed: the frontend hands global
// shortcuts to it, and it refuses outside Plasma. The X11 grabs take over.
TEST(KdeSession, WhereTheKdeBackendRefusesTheX11GrabsWork)
{
    // Without kwin there is no XWayland and desktop.display() stays empty, so the program runs on
    // the tests' own X server.
    const QString display = qEnvironmentVariable("DISPLAY");
    ASSERT_FALSE(display.isEmpty()) << "needs the tests' X server";
    KdeDesktop desktop(false, QStringLiteral("GNOME"));
    ASSERT_TRUE(desktop.running) << desktop.error.toStdString();
    Broadcaster broadcaster(devinStream());
    ASSERT_TRUE(broadcaster.isRunning()) << broadcaster.errorText().toStdString();

    Velmora velmora(desktop, broadcaster, display, false);
    ASSERT_TRUE(velmora.start()) << velmora.output().toStdString();
    // The fallback comes only after the portal has refused, some time after the start, so the log
    // is polled. output() keeps the earlier text, which makes the count below cover the whole run.
    ASSERT_TRUE(waitUntil([&] { return velmora.output().contains(QLatin1String("X11 key grabs")); }, 20000))
        << velmora.output().toStdString() << desktop.log().toStdString();
    // One line, which says why.
    EXPECT_EQ(velmora.output().count(QLatin1String("X11 key grabs")), 1);
    EXPECT_TRUE(velmora.output().contains(QLatin1String("did not open a shortcuts session"))) << velmora.output().toStdString();

    ASSERT_EQ(velmora.playbackStatus(), QStringLiteral("Stopped"));
    QProcess xdotool;
    // There is no kglobalaccel here to invoke, so the keys are sent through the X server. xdotool
    // inherits the same DISPLAY the program was given, and the press reaches the program only
    // through its key grab for the stored Ctrl+Alt+P.
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+p")});
    ASSERT_TRUE(xdotool.waitForFinished(10000));
    EXPECT_TRUE(waitUntil([&] { return velmora.playbackStatus() == QLatin1String("Playing"); }, 15000))
        << velmora.output().toStdString();
}

} // namespace
