// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Intents.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>

#include <functional>
#include <memory>

class IntentsProxy;

namespace velmora::platform::linux_ {

inline constexpr char intentsServiceName[] = "app.velmora.Velmora";
inline constexpr char intentsObjectPath[] = "/app/velmora/Velmora";
inline constexpr char intentsInterfaceName[] = "app.velmora.Velmora.Intents";
inline constexpr char intentsErrorPrefix[] = "app.velmora.Velmora.Error.";

// The exported object; the adaptor generated from
// resources/dbus/app.velmora.Velmora.Intents.xml forwards each call here.
class IntentsObject : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit IntentsObject(IntentCenter& center, QObject* parent = nullptr);

    void Perform(const QString& intent, const QVariantMap& parameters);
    QString PerformPhrase(const QString& phrase);
    QList<QVariantMap> SuggestedEntities(const QString& type);
    QList<QVariantMap> EntitiesMatching(const QString& type, const QString& text);
    QList<QVariantMap> Shortcuts();

private:
    // The reply's out arguments on the bus.
    using ReplyArguments = QVariantList (*)(const IntentReply&);
    // Answers now, or, while the application is still launching, holds the
    // call and answers it once launching is done.
    IntentReply handle(std::function<IntentReply()> request, ReplyArguments arguments);

    IntentCenter& m_center;
};

// Serves the center on the session bus (the bus name itself belongs to the
// application's single-instance code, which exports the object first) and
// calls a running application from outside.
class DBusIntentService final : public IntentService {
public:
    // `connection` unset: the session bus.
    explicit DBusIntentService(std::optional<QDBusConnection> connection = std::nullopt);
    ~DBusIntentService() override;

    bool serve(IntentCenter& center) override;

    IntentReply perform(const QString& intent, const QVariantMap& parameters) override;
    IntentReply performPhrase(const QString& phrase) override;
    IntentReply entities(const QString& entityType, const std::optional<QString>& search) override;
    IntentReply shortcuts() override;
    bool waitForApplication(int timeoutMs) override;

private:
    QDBusConnection connection() const;
    IntentsProxy* proxy(IntentReply& failure);

    std::optional<QDBusConnection> m_connection;
    std::unique_ptr<IntentsObject> m_object;
    std::unique_ptr<IntentsProxy> m_proxy;
};

} // namespace velmora::platform::linux_
