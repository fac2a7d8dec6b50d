#pragma once

#include "platform/Intents.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>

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
    // Turns a failed reply into the D-Bus error reply.
    void answer(const IntentReply& reply);

    IntentCenter& m_center;
};

// Serves the center on the session bus (the bus name itself belongs to the
// application's single-instance code) and calls a running application from
// outside. Calls made before the application has exported its object are
// retried for a while: a freshly activated application owns its name a moment
// before it answers.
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
