// SPDX-License-Identifier: GPL-3.0-or-later
// Requests that reach the intents object while the application is still
// launching: held, then answered in their order once launching is done. The
// object is served on one connection of the test's session bus and called
// from another, as the desktop would.
#include "intents/RecordingIntents.h"
#include "platform/Intents.h"
#include "platform/linux/bus/DBusIntentService.h"
#include "support/BusRoundTrip.h"
#include "support/EventLoop.h"
#include "support/FakePreferences.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusPendingCall>

#include <gtest/gtest.h>

using namespace velmora;
using platform::IntentCenter;
using test::RecordingShortcuts;

namespace {

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        IntentCenter::shared().reset();
        RecordingShortcuts::log().clear();
        app.emplace(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("launch-app")));
        desktop.emplace(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("launch-desktop")));
        ASSERT_TRUE(app->isConnected());
        ASSERT_TRUE(desktop->isConnected());
        service.emplace(*app);
        platform::IntentService::install(&*service);
    }
    void TearDown() override
    {
        IntentCenter::shared().reset();
        platform::IntentService::install(nullptr);
        service.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("launch-app"));
        QDBusConnection::disconnectFromBus(QStringLiteral("launch-desktop"));
    }

    QDBusPendingCall call(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            app->baseService(), QLatin1String(platform::linux_::intentsObjectPath),
            QLatin1String(platform::linux_::intentsInterfaceName), method);
        message.setArguments(arguments);
        return desktop->asyncCall(message, 30000);
    }

    test::FakePreferences prefs;
    std::optional<QDBusConnection> app;
    std::optional<QDBusConnection> desktop;
    std::optional<platform::linux_::DBusIntentService> service;
};

TEST_F(LaunchTest, RequestsDuringLaunchWaitForItsEnd)
{
    IntentCenter& center = IntentCenter::shared();
    center.beginLaunching();
    ASSERT_TRUE(center.serve());

    // Before the application has declared a single intent.
    QDBusPendingCall toggle = call(QStringLiteral("Perform"), {QStringLiteral("ToggleRadioIntent"), QVariantMap{}});
    QDBusPendingCall phrase = call(QStringLiteral("PerformPhrase"), {QStringLiteral("Play Jazz in Velmora")});
    QDBusPendingCall unknown = call(QStringLiteral("Perform"), {QStringLiteral("RewindIntent"), QVariantMap{}});
    QDBusPendingCall stations = call(QStringLiteral("EntitiesMatching"), {QStringLiteral("StationEntity"),
                                                                          QStringLiteral("jazz")});
    // The bus hands the calls to the service before it answers the caller, the
    // service takes them on its loop before it sees the bus's answer, and any
    // answer of the service reaches the caller before the bus's next one.
    ASSERT_TRUE(test::roundTrip(*desktop));
    ASSERT_TRUE(test::roundTrip(*app));
    ASSERT_TRUE(test::roundTrip(*app));
    ASSERT_TRUE(test::roundTrip(*desktop));
    EXPECT_FALSE(toggle.isFinished());
    EXPECT_FALSE(phrase.isFinished());
    EXPECT_FALSE(unknown.isFinished());
    EXPECT_FALSE(stations.isFinished());
    EXPECT_TRUE(RecordingShortcuts::log().isEmpty());

    // The last launch step declares the intents; then launching is done.
    center.updateAppShortcutParameters(RecordingShortcuts());
    EXPECT_TRUE(RecordingShortcuts::log().isEmpty());
    center.finishLaunching();
    EXPECT_EQ(RecordingShortcuts::log(),
              (QStringList{QStringLiteral("ToggleRadioIntent"), QStringLiteral("PlayStationIntent jazz")}));

    ASSERT_TRUE(test::waitUntil([&] {
        return toggle.isFinished() && phrase.isFinished() && unknown.isFinished() && stations.isFinished();
    }));
    EXPECT_FALSE(toggle.isError()) << toggle.error().message().toStdString();
    ASSERT_FALSE(phrase.isError()) << phrase.error().message().toStdString();
    EXPECT_EQ(phrase.reply().arguments().value(0).toString(), QStringLiteral("PlayStationIntent"));
    ASSERT_TRUE(unknown.isError());
    EXPECT_EQ(unknown.error().name(), QStringLiteral("app.velmora.Velmora.Error.UnknownIntent"));
    ASSERT_FALSE(stations.isError()) << stations.error().message().toStdString();
    EXPECT_EQ(stations.reply().signature(), QStringLiteral("aa{sv}"));
    const auto items = qdbus_cast<QList<QVariantMap>>(stations.reply().arguments().value(0));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].value(QStringLiteral("id")).toString(), QStringLiteral("jazz"));
}

TEST_F(LaunchTest, OnceLaunchedRequestsAreAnsweredAtOnce)
{
    IntentCenter& center = IntentCenter::shared();
    center.beginLaunching();
    center.updateAppShortcutParameters(RecordingShortcuts());
    center.finishLaunching();
    QDBusPendingCall stop = call(QStringLiteral("Perform"), {QStringLiteral("StopRadioIntent"), QVariantMap{}});
    ASSERT_TRUE(test::waitUntil([&] { return stop.isFinished(); }));
    EXPECT_FALSE(stop.isError()) << stop.error().message().toStdString();
    EXPECT_EQ(RecordingShortcuts::log(), QStringList{QStringLiteral("StopRadioIntent")});
}

} // namespace
