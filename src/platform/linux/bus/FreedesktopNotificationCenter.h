// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/NotificationCenter.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

#include <optional>

class QDBusPendingCall;

namespace velmora::platform::linux_ {

// User notifications through the desktop's notification server
// (org.freedesktop.Notifications). An identifier stands for the id that the
// server returned last for it, passed as replaces_id with the next request.
// Requests for one identifier go one at a time, so that a quick second song
// replaces the first instead of standing beside it.
class FreedesktopNotificationCenter final : public QObject, public NotificationCenter {
    Q_OBJECT
public:
    explicit FreedesktopNotificationCenter(const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~FreedesktopNotificationCenter() override;

    void requestAuthorization(std::function<void(bool granted)> onAnswer) override;
    void add(const QString& identifier, const NotificationContent& content) override;
    void removeDeliveredNotifications(const QStringList& identifiers) override;
    void openNotificationSettings() override;

    // The server's id of the notification standing for `identifier`; 0 for none.
    uint serverId(const QString& identifier) const;
    // Whether a request or removal is still waiting for the server.
    bool isBusy() const;

    // Body text as the server shows it literally: escaped when it renders markup.
    static QString bodyText(const NotificationContent& content, bool serverRendersMarkup);

private Q_SLOTS:
    void onNotificationClosed(uint id, uint reason);
    void onServerChanged();

private:
    struct Entry {
        uint id = 0;
        bool sending = false;
        std::optional<NotificationContent> next; // to send once the running request is answered
        bool closeWhenAnswered = false;
    };

    void send(const QString& identifier, const NotificationContent& content);
    void close(uint id);
    void whenCapabilitiesKnown(std::function<void(bool bodyMarkup)> then);
    void watch(const QDBusPendingCall& call, std::function<void(const QDBusPendingCall&)> onFinished);

    QDBusConnection m_bus;
    QHash<QString, Entry> m_entries;
    std::optional<bool> m_bodyMarkup; // unknown until the server has told
    QList<std::function<void(bool)>> m_waitingForCapabilities;
    bool m_askingCapabilities = false;
    int m_pendingCalls = 0;
    quint64 m_serverGeneration = 0;
};

} // namespace velmora::platform::linux_
