// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

namespace velmora::test {

// A real notification server (dunst) on the test's session bus, with a config
// of its own: markup rendered, nothing expires, everything kept in history.
// dunst draws on the test's X display.
class NotificationServer {
public:
    NotificationServer();
    ~NotificationServer();
    NotificationServer(const NotificationServer&) = delete;
    NotificationServer& operator=(const NotificationServer&) = delete;

    // Whether our dunst owns org.freedesktop.Notifications; `error` says why not.
    bool isRunning() const { return m_running; }
    QString error() const { return m_error; }

    // Notifications on screen (shown or waiting for room).
    int standingCount() const;
    // The server's record of every notification that has left the screen, the
    // latest first: "id", "summary", "body", "appname", "icon_path", "message".
    QList<QVariantMap> history() const;
    // Takes everything off the screen (into the history).
    void closeAll() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    bool m_running = false;
    QString m_error;
};

// A bare D-Bus bus of our own on which nothing runs and nothing can be
// started: the desktop without a notification server.
class EmptyBus {
public:
    EmptyBus();
    ~EmptyBus();
    EmptyBus(const EmptyBus&) = delete;
    EmptyBus& operator=(const EmptyBus&) = delete;

    bool isRunning() const { return m_connection && m_connection->isConnected(); }
    QDBusConnection connection() const { return *m_connection; }
    // For other programs to connect to it (DBUS_SESSION_BUS_ADDRESS).
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    std::unique_ptr<QDBusConnection> m_connection;
    QString m_name;
    QString m_address;
};

} // namespace velmora::test
