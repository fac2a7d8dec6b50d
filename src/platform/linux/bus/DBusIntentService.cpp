// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/bus/DBusIntentService.h"

#include "IntentsAdaptor.h"
#include "IntentsProxy.h"
#include "platform/BusTexts.h"
#include "platform/Application.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QThread>

namespace velmora::platform {

std::unique_ptr<IntentService> IntentService::makeDefault() { return std::make_unique<linux_::DBusIntentService>(); }

namespace linux_ {
namespace {

// How long a call waits for the application's reply; activation included.
constexpr int callTimeoutMs = 30000;

void registerTypes()
{
    static const bool once = [] {
        qDBusRegisterMetaType<QList<QVariantMap>>();
        return true;
    }();
    Q_UNUSED(once);
}

// The transport's failures are told to the user of the process that asked
// (the command line), in its language.
IntentReply failureFrom(const QDBusError& error)
{
    const QString name = error.name();
    if (name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        //: A command-line request found no Velmora on the session bus
        //% "Velmora is not running"
        return IntentReply::failure(intent_errors::notRunning, qtTrId("bus.not.running"));
    if (name.startsWith(QLatin1String(intentsErrorPrefix)))
        return IntentReply::failure(name.mid(qsizetype(sizeof(intentsErrorPrefix) - 1)), error.message());
    // The bus started Velmora and it ended: its own reason says more than
    // the bus's "exited with status 1".
    if (name.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn."))) {
        const auto reason = lastStartFailure();
        return IntentReply::failure(intent_errors::startFailed,
                                    bus_texts::startFailed(reason.value_or(error.message())));
    }
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
        return IntentReply::failure(intent_errors::notRunning, bus_texts::cannotStart());
    case QDBusError::Disconnected:
        //: The D-Bus session bus closed while a command-line request waited for Velmora
        //% "the session bus went away"
        return IntentReply::failure(intent_errors::noSessionBus, qtTrId("bus.went.away"));
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        //: Velmora did not answer a command-line request in time
        //% "Velmora did not answer"
        return IntentReply::failure(intent_errors::noReply, qtTrId("bus.no.answer"));
    default:
        return IntentReply::failure(intent_errors::noReply, bus_texts::unreachable(error.message()));
    }
}

// The application exports its object before it owns its name, so whoever
// answers to the name answers the call: no retrying.
template <class Call, class Take>
IntentReply callApplication(Call&& call, Take&& take)
{
    auto pending = call();
    pending.waitForFinished();
    if (pending.isError())
        return failureFrom(pending.error());
    IntentReply reply;
    take(pending, reply);
    return reply;
}

QDBusMessage errorReply(const QDBusMessage& call, const IntentReply& reply)
{
    return call.createErrorReply(QLatin1String(intentsErrorPrefix) + reply.error, reply.message);
}

QVariantList noArguments(const IntentReply&) { return {}; }
QVariantList valueArgument(const IntentReply& reply) { return {reply.value}; }
QVariantList itemsArgument(const IntentReply& reply) { return {QVariant::fromValue(reply.items)}; }

} // namespace

IntentsObject::IntentsObject(IntentCenter& center, QObject* parent)
    : QObject(parent), m_center(center)
{
}

IntentReply IntentsObject::handle(std::function<IntentReply()> request, ReplyArguments arguments)
{
    if (calledFromDBus()) {
        const QDBusMessage call = message();
        const QDBusConnection bus = connection();
        if (m_center.hold([call, bus, request, arguments] {
                const IntentReply reply = request();
                QDBusConnection(bus).send(reply.ok() ? call.createReply(arguments(reply)) : errorReply(call, reply));
            })) {
            setDelayedReply(true);
            return {};
        }
    }
    const IntentReply reply = request();
    if (!reply.ok() && calledFromDBus())
        sendErrorReply(QLatin1String(intentsErrorPrefix) + reply.error, reply.message);
    return reply;
}

void IntentsObject::Perform(const QString& intent, const QVariantMap& parameters)
{
    // Values arrive wrapped in D-Bus variants; the center wants plain values.
    QVariantMap plain;
    for (auto it = parameters.begin(); it != parameters.end(); ++it) {
        const QVariant& v = *it;
        plain.insert(it.key(), v.canConvert<QDBusVariant>() ? v.value<QDBusVariant>().variant() : v);
    }
    handle([center = &m_center, intent, plain] { return center->perform(intent, plain); }, noArguments);
}

QString IntentsObject::PerformPhrase(const QString& phrase)
{
    return handle([center = &m_center, phrase] { return center->performPhrase(phrase); }, valueArgument).value;
}

QList<QVariantMap> IntentsObject::SuggestedEntities(const QString& type)
{
    return handle([center = &m_center, type] { return center->entities(type, std::nullopt); }, itemsArgument).items;
}

QList<QVariantMap> IntentsObject::EntitiesMatching(const QString& type, const QString& text)
{
    return handle([center = &m_center, type, text] { return center->entities(type, text); }, itemsArgument).items;
}

QList<QVariantMap> IntentsObject::Shortcuts()
{
    return handle([center = &m_center] { return center->shortcuts(); }, itemsArgument).items;
}

DBusIntentService::DBusIntentService(std::optional<QDBusConnection> connection)
    : m_connection(std::move(connection))
{
}

DBusIntentService::~DBusIntentService()
{
    // The program ends the service while its application object lives
    // (applicationMain, IntentCommands::run). One that is still up among the
    // statics at exit cannot touch the bus any more: it is left to the process.
    if (!QCoreApplication::instance()) {
        (void)m_proxy.release();
        (void)m_object.release();
        return;
    }
    if (m_object)
        connection().unregisterObject(QLatin1String(intentsObjectPath));
}

QDBusConnection DBusIntentService::connection() const
{
    return m_connection ? *m_connection : QDBusConnection::sessionBus();
}

bool DBusIntentService::serve(IntentCenter& center)
{
    if (m_object)
        return true;
    QDBusConnection bus = connection();
    // Without a session bus the application has said so once already.
    if (!bus.isConnected())
        return false;
    registerTypes();
    auto object = std::make_unique<IntentsObject>(center);
    new IntentsAdaptor(object.get());
    if (!bus.registerObject(QLatin1String(intentsObjectPath), object.get())) {
        qCWarning(lcVelmora) << "Cannot export the intents object at" << intentsObjectPath << ":"
                             << bus.lastError().message();
        return false;
    }
    m_object = std::move(object);
    return true;
}

IntentsProxy* DBusIntentService::proxy(IntentReply& failure)
{
    QDBusConnection bus = connection();
    if (!bus.isConnected()) {
        failure = IntentReply::failure(intent_errors::noSessionBus, bus_texts::noSessionBus());
        return nullptr;
    }
    if (!m_proxy) {
        registerTypes();
        m_proxy = std::make_unique<IntentsProxy>(QLatin1String(intentsServiceName), QLatin1String(intentsObjectPath),
                                                 bus);
        m_proxy->setTimeout(callTimeoutMs);
    }
    return m_proxy.get();
}

IntentReply DBusIntentService::perform(const QString& intent, const QVariantMap& parameters)
{
    IntentReply failure;
    auto* p = proxy(failure);
    if (!p)
        return failure;
    return callApplication([&] { return p->Perform(intent, parameters); },
                           [&](auto&, IntentReply& reply) { reply.value = intent; });
}

IntentReply DBusIntentService::performPhrase(const QString& phrase)
{
    IntentReply failure;
    auto* p = proxy(failure);
    if (!p)
        return failure;
    return callApplication([&] { return p->PerformPhrase(phrase); },
                           [&](auto& pending, IntentReply& reply) { reply.value = pending.value(); });
}

IntentReply DBusIntentService::entities(const QString& entityType, const std::optional<QString>& search)
{
    IntentReply failure;
    auto* p = proxy(failure);
    if (!p)
        return failure;
    auto take = [&](auto& pending, IntentReply& reply) { reply.items = pending.value(); };
    if (search)
        return callApplication([&] { return p->EntitiesMatching(entityType, *search); }, take);
    return callApplication([&] { return p->SuggestedEntities(entityType); }, take);
}

IntentReply DBusIntentService::shortcuts()
{
    IntentReply failure;
    auto* p = proxy(failure);
    if (!p)
        return failure;
    return callApplication([&] { return p->Shortcuts(); },
                           [&](auto& pending, IntentReply& reply) { reply.items = pending.value(); });
}

bool DBusIntentService::waitForApplication(int timeoutMs)
{
    QDBusConnection bus = connection();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (bus.interface()->isServiceRegistered(QLatin1String(intentsServiceName)).value())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
}

} // namespace linux_
} // namespace velmora::platform
