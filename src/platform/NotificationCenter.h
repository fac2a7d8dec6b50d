// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PlatformService.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace velmora::platform {

// What one user notification shows. Every text is plain: the centre makes
// sure that the desktop shows it literally.
struct NotificationContent {
    QString title;
    QString subtitle;
    QString body;
};

// The desktop's user notifications. A request carries an identifier: a new
// request with the identifier of an earlier one replaces it, delivered or not,
// so one notification per identifier stands at a time.
class NotificationCenter : public PlatformService<NotificationCenter> {
public:
    static std::unique_ptr<NotificationCenter> makeDefault();

    // Asks whether notifications can be shown (alerts only). The answer comes
    // once, later, on the main thread; a failed request answers false. Nothing
    // is called once the centre is gone.
    virtual void requestAuthorization(std::function<void(bool granted)> onAnswer) = 0;

    // Delivers now. The outcome is not reported: a refused or failed request
    // is dropped.
    virtual void add(const QString& identifier, const NotificationContent& content) = 0;

    // Takes the notifications with these identifiers off the screen.
    virtual void removeDeliveredNotifications(const QStringList& identifiers) = 0;

    // Shows the desktop's notification settings, when the desktop has any
    // that we know of; otherwise does nothing.
    virtual void openNotificationSettings() = 0;
};

} // namespace velmora::platform
