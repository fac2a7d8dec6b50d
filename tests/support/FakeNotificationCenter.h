// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QMap>
#include <QPointer>

#include <functional>
#include <vector>

namespace velmora::test {

// An in-memory notification centre that becomes the shared one while it lives.
// It keeps the notification standing per identifier, like the desktop does.
// Authorization answers `grantAuthorization` on a later turn of the event loop,
// or waits for `answerAuthorization` when `holdAuthorization` is set.
class FakeNotificationCenter final : public platform::NotificationCenter {
public:
    FakeNotificationCenter() { install(this); }
    ~FakeNotificationCenter() override
    {
        install(nullptr);
        *alive = false;
    }

    void requestAuthorization(std::function<void(bool)> onAnswer) override
    {
        ++authorizationRequests;
        if (holdAuthorization) {
            pending.push_back(std::move(onAnswer));
            return;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [token = alive, granted = grantAuthorization, onAnswer = std::move(onAnswer)] {
                if (*token && onAnswer)
                    onAnswer(granted);
            },
            Qt::QueuedConnection);
    }

    void answerAuthorization(bool granted)
    {
        for (auto& answer : std::exchange(pending, {}))
            if (answer)
                answer(granted);
    }

    void add(const QString& identifier, const platform::NotificationContent& content) override
    {
        ++requests;
        if (grantAuthorization)
            delivered[identifier] = content;
    }

    void removeDeliveredNotifications(const QStringList& identifiers) override
    {
        ++removals;
        for (const QString& id : identifiers)
            delivered.remove(id);
    }

    void openNotificationSettings() override { ++settingsOpened; }

    bool grantAuthorization = true; // also: whether posts reach the screen
    bool holdAuthorization = false;
    int authorizationRequests = 0;
    int requests = 0;
    int removals = 0;
    int settingsOpened = 0;
    QMap<QString, platform::NotificationContent> delivered;

private:
    std::vector<std::function<void(bool)>> pending;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace velmora::test
