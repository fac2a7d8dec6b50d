// SPDX-License-Identifier: GPL-3.0-or-later
// The real application against servers that never end their replies, and at
// its own end: the session's signals while it plays with a song on screen.
#include "DBusClients.h"
#include "RunningVelmora.h"
#include "support/Broadcaster.h"
#include "support/EventLoop.h"
#include "support/NotificationServer.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace velmora {
namespace {

using test::Broadcaster;

const QString nowPlayingBase = QStringLiteral("/data/v2/playlist/now/");

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitized = true;
#else
constexpr bool addressSanitized = false;
#endif
#else
constexpr bool addressSanitized = false;
#endif

// Resident memory of a process, in KiB (0 when it is gone).
qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

class ApplicationEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(broadcaster.isRunning()) << broadcaster.errorText().toStdString(); }

    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
    }

    QString preferencesPath() const { return config.filePath(QStringLiteral("velmora/preferences.json")); }

    // Starts the real application pointed at the broadcaster, with the Czech
    // station `station` remembered, and waits for its MPRIS player.
    ::testing::AssertionResult launch(const QString& station, const QJsonObject& extra = {})
    {
        if (auto written = test::writeVelmoraPreferences(config.path(), broadcaster.baseUrl().toString(), station, extra);
            !written)
            return written;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        return test::startVelmora(app, env);
    }

    void serveStation(const QString& file, const QString& recordKey, const QJsonObject& record)
    {
        ASSERT_TRUE(broadcaster.set(QLatin1Char('/') + file, Broadcaster::stream(QStringLiteral("tone-440-128.mp3"), {}, 0, true)));
        ASSERT_TRUE(broadcaster.set(nowPlayingBase + recordKey + QStringLiteral(".json"), record));
    }

    Broadcaster broadcaster;
    QTemporaryDir config;
    QProcess app;
};

// A now-playing service that floods header lines is cut off at the head's
// bound at once; one that trickles them, at the transfer's deadline. Either
// way the connection is closed and the application's memory stays as it was.
TEST_F(ApplicationEnd, NowPlayingRepliesThatNeverEndTheirHeadAreClosed)
{
    serveStation(QStringLiteral("jazz.mp3"), QStringLiteral("jazz"), {{"body", Broadcaster::nowPlaying("A", "B")}});
    serveStation(QStringLiteral("vltava.mp3"), QStringLiteral("vltava"), {{"flood", "headers"}});
    serveStation(QStringLiteral("plus.mp3"), QStringLiteral("plus"), {{"flood", "headerValue"}, {"bytesPerSecond", 100}});
    ASSERT_TRUE(launch(QStringLiteral("jazz")));
    test::playerctl({QStringLiteral("play")});
    ASSERT_TRUE(test::waitUntil([] { return test::nowPlayingLine() == u"Playing|B|A"; }, 15000))
        << test::nowPlayingLine().toStdString();
    const qint64 playing = residentKiB(app.processId());
    ASSERT_GT(playing, 0);

    const QString flood = nowPlayingBase + QStringLiteral("vltava.json");
    ASSERT_EQ(test::runClient(QStringLiteral(VELMORA_BINARY_DIR "/velmora"), {"play", "vltava"}).exitCode, 0);
    ASSERT_TRUE(test::waitUntil([&] { return broadcaster.connectionCount(flood) == 1; }, 10000));
    EXPECT_TRUE(broadcaster.waitUntilClosed(flood, 3000)) << "the bound ends it long before the deadline";
    const QJsonObject flooded = broadcaster.lastConnection(flood);
    EXPECT_EQ(flooded["end"].toString(), "peer");
    EXPECT_LT(flooded["closedMs"].toInteger() - flooded["openedMs"].toInteger(), 3000);

    const QString trickle = nowPlayingBase + QStringLiteral("plus.json");
    ASSERT_EQ(test::runClient(QStringLiteral(VELMORA_BINARY_DIR "/velmora"), {"play", "plus"}).exitCode, 0);
    ASSERT_TRUE(test::waitUntil([&] { return broadcaster.connectionCount(trickle) == 1; }, 10000));
    EXPECT_TRUE(test::waitUntil([&] { return broadcaster.openConnectionCount(trickle) == 0; }, 20000));
    const QJsonObject trickled = broadcaster.lastConnection(trickle);
    EXPECT_EQ(trickled["end"].toString(), "peer");
    // Closed by the 15-second deadline, within a second of it.
    const qint64 lasted = trickled["closedMs"].toInteger() - trickled["openedMs"].toInteger();
    EXPECT_GE(lasted, 14500);
    EXPECT_LE(lasted, 16000);

    EXPECT_EQ(app.state(), QProcess::Running);
    // AddressSanitizer keeps freed memory in quarantine: resident memory
    // says nothing there.
    if (!addressSanitized) {
        EXPECT_LT(residentKiB(app.processId()) - playing, 8 * 1024) << "memory grew with the floods";
    }
}

// A logout, `systemctl --user stop`, Ctrl-C or a closed terminal: the program
// ends as Quit ends it, with nothing left behind.
TEST_F(ApplicationEnd, EachEndSignalEndsCleanly)
{
    test::NotificationServer notifications;
    ASSERT_TRUE(notifications.isRunning()) << notifications.error().toStdString();
    serveStation(QStringLiteral("jazz.mp3"), QStringLiteral("jazz"), {{"body", Broadcaster::nowPlaying("A", "B")}});
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string name = sigabbrev_np(signal);
        ASSERT_TRUE(launch(QStringLiteral("jazz"), {{"notifySongs", true}})) << name;
        test::playerctl({QStringLiteral("play")});
        ASSERT_TRUE(test::waitUntil([] { return test::nowPlayingLine() == u"Playing|B|A"; }, 15000))
            << name << ": " << test::nowPlayingLine().toStdString();
        ASSERT_TRUE(test::waitUntil([&] { return notifications.standingCount() == 1; })) << name;
        ASSERT_TRUE(broadcaster.openConnectionCount(QStringLiteral("/jazz.mp3")) == 1) << name;

        ::kill(pid_t(app.processId()), signal);
        ASSERT_TRUE(test::waitUntil([&] { return app.state() == QProcess::NotRunning; }, 10000)) << name;
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << name;
        EXPECT_EQ(app.exitCode(), 0) << name << ": " << app.readAll().toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return notifications.standingCount() == 0; }, 3000))
            << name << ": the song's notification is still on screen";
        EXPECT_FALSE(test::runClient(QStringLiteral("playerctl"), {QStringLiteral("--list-all")}).out.contains(u"velmora"))
            << name;
        EXPECT_TRUE(broadcaster.waitUntilClosed(QStringLiteral("/jazz.mp3"), 3000)) << name << ": the stream is closed";

        QFile file(preferencesPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QJsonObject kept = QJsonDocument::fromJson(file.readAll()).object();
        EXPECT_EQ(kept["lastStation"].toString(), "jazz") << name;
        EXPECT_EQ(kept["notifySongs"].toBool(), true) << name;
        EXPECT_EQ(kept["nowPlayingServiceBase"].toString(), broadcaster.baseUrl().toString()) << name;
    }
}

// A second signal while the program ends ends it at once: here the end waits
// on a session bus that has stopped answering.
TEST_F(ApplicationEnd, ASecondSignalDuringTheEndEndsAtOnce)
{
    test::EmptyBus bus;
    ASSERT_TRUE(bus.isRunning());
    const uint busPid = bus.connection().interface()->servicePid(QStringLiteral("org.freedesktop.DBus"));
    ASSERT_GT(busPid, 0u);
    QDir().mkpath(config.filePath(QStringLiteral("velmora")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(VELMORA_BINARY_DIR "/velmora"), {});
    ASSERT_TRUE(test::waitUntil(
        [&] { return bus.connection().interface()->isServiceRegistered(QStringLiteral("app.velmora.Velmora")).value(); },
        15000));

    // An answered call: the launch is over and the loop is free, so the loop
    // takes the signal at once and not after some call that the stopped bus
    // would leave hanging.
    const QDBusMessage answer = bus.connection().call(QDBusMessage::createMethodCall(
        QStringLiteral("app.velmora.Velmora"), QStringLiteral("/app/velmora/Velmora"),
        QStringLiteral("app.velmora.Velmora.Intents"), QStringLiteral("Shortcuts")));
    ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();

    ::kill(pid_t(busPid), SIGSTOP);
    const auto resume = qScopeGuard([&] { ::kill(pid_t(busPid), SIGCONT); });
    ::kill(pid_t(app.processId()), SIGTERM);
    // The first signal is taken by the main loop, which says so and begins the
    // end as Quit does; the end then waits on a call that the stopped bus
    // never answers.
    QByteArray output;
    const bool handled = test::waitUntil(
        [&] {
            output += app.readAll();
            return output.contains("Ending on SIGTERM");
        },
        10000);
    EXPECT_TRUE(handled) << output.toStdString();
    EXPECT_EQ(app.state(), QProcess::Running) << "the first signal ends it as Quit does, not at once";
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(test::waitUntil([&] { return app.state() == QProcess::NotRunning; }, 3000));
    EXPECT_EQ(app.exitStatus(), QProcess::CrashExit) << "ended by the second signal itself";
}

} // namespace
} // namespace velmora
