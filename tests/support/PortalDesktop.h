// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/linux/hotkeys/XdgShortcuts.h"
#include "support/NotificationServer.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace velmora::test {

// The desktop side of global shortcuts on a bus of its own: the real
// xdg-desktop-portal frontend, and a backend of ours that implements
// org.freedesktop.impl.portal.GlobalShortcuts (with its Request and Session
// objects) the way a desktop would, minus the dialog: it binds what it is
// asked to, unless told to refuse, keeps what is bound under the session's
// token (a later session with that token lists it), and plays key presses on
// demand.
class PortalDesktop {
public:
    static constexpr const char* desktopName = "velmoratest";
    static constexpr const char* backendName = "org.velmora.TestPortalBackend";

    struct Bind {
        QString session;
        platform::linux_::PortalShortcutList shortcuts;
        QString appId;
    };

    PortalDesktop();
    ~PortalDesktop();
    PortalDesktop(const PortalDesktop&) = delete;
    PortalDesktop& operator=(const PortalDesktop&) = delete;

    // Whether the frontend owns org.freedesktop.portal.Desktop and our backend its
    // name; `error` says why not.
    bool isRunning() const { return m_running; }
    QString error() const { return m_error; }
    // The bus the program under test talks to the portal on.
    QDBusConnection clientBus() const;
    // For a program under test: its DBUS_SESSION_BUS_ADDRESS.
    QString busAddress() const { return m_bus.address(); }

    // What the backend was asked.
    int sessionsCreated() const;
    // The shortcuts in each CreateSession's options, in order.
    std::vector<platform::linux_::PortalShortcutList> sessionShortcuts() const;
    int lists() const; // ListShortcuts calls
    int sessionsClosed() const;
    QStringList openSessions() const;
    std::vector<Bind> binds() const;
    // The shortcuts of the last bind that the backend accepted, by id: preferred trigger.
    QHash<QString, QString> boundTriggers() const;

    // A non-zero response (1: the user cancelled) to the next `count` calls of
    // BindShortcuts; -1: to every one.
    void refuseBinds(int count);
    // A closed session's shortcuts are gone: the next session lists nothing.
    void forgetShortcuts();
    // Answers BindShortcuts with 0 but without this id.
    void leaveOut(const QString& id);
    // The trigger the desktop reports for a shortcut id instead of the asked one
    // (in BindShortcuts' results from now on).
    void setTriggerDescription(const QString& id, const QString& text);
    // The user changed a shortcut in the desktop's settings: ShortcutsChanged.
    void changeShortcut(const QString& id, const QString& triggerDescription);
    // The user pressed and released the shortcut with this id (Activated, then
    // Deactivated) in the open session that holds it.
    void press(const QString& id);
    // A call to the frontend, answered from its main loop: the frontend has then
    // handled every message this bus sent it before (presses, requests) and
    // what it sent back because of them has been delivered here.
    bool roundTrip() const;
    // Stops the frontend, as when the portal goes away, and starts it again.
    void stopFrontend();
    bool startFrontend();
    QString frontendLog() const;

private:
    class Backend;
    EmptyBus m_bus;
    QTemporaryDir m_dir;
    QProcess m_frontend;
    std::unique_ptr<Backend> m_backend;
    bool m_running = false;
    QString m_error;
};

} // namespace velmora::test
