// SPDX-License-Identifier: GPL-3.0-or-later
// The real Velmora on a private session bus of its own, playing from the test
// broadcaster into "fakesink sync=true": the command line and velmora-control
// drive it, and playerctl reads what it plays through MPRIS.
#include "app/MenuWindow.h"
#include "intents/Commands.h"
#include "support/Broadcaster.h"
#include "support/EventLoop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

using namespace velmora;
using test::Broadcaster;
using test::CommandRun;

namespace {

const QString busName = QStringLiteral("app.velmora.Velmora");
const QString jazzPath = QStringLiteral("/jazz.mp3");

// A dbus-daemon of the test's own. With `activation` its service directory is
// `serviceDir`, by default the build tree's, whose activation file starts the
// velmora built here.
class PrivateBus {
public:
    explicit PrivateBus(bool activation, const QString& serviceDir = QStringLiteral(VELMORA_BINARY_DIR "/dbus-1/services"))
    {
        address = QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("bus"));
        const QString services = activation
            ? QStringLiteral("<servicedir>%1</servicedir>").arg(serviceDir.toHtmlEscaped())
            : QString();
        QFile config(dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>%1</listen>
  <auth>EXTERNAL</auth>
  %2
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                         .arg(address, services)
                         .toUtf8());
        config.close();
        // What the bus starts inherits this environment, the bus's own address included.
        daemon.setProcessEnvironment(environment());
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + config.fileName()});
        daemon.waitForStarted(10000);
        // The socket may exist a moment before the daemon accepts on it.
        test::waitUntil(
            [&] {
                if (connection)
                    QDBusConnection::disconnectFromBus(connection->name());
                connection.emplace(QDBusConnection::connectToBus(address, QStringLiteral("e2e-%1").arg(++count())));
                return connection->isConnected() || daemon.state() != QProcess::Running;
            },
            10000);
    }
    ~PrivateBus()
    {
        stopVelmora();
        if (connection)
            QDBusConnection::disconnectFromBus(connection->name());
        daemon.terminate();
        daemon.waitForFinished(5000);
    }

    bool isConnected() const { return connection && connection->isConnected(); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        return env;
    }

    bool velmoraRuns() const
    {
        return connection->interface()->isServiceRegistered(busName).value();
    }

    // The program file of the Velmora that owns the name.
    QString velmoraExecutable() const
    {
        const uint pid = connection->interface()->servicePid(busName).value();
        return pid > 1 ? QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() : QString();
    }

    // Ends the Velmora that owns the name (started by this bus, or by a command).
    void stopVelmora()
    {
        if (!isConnected() || !velmoraRuns())
            return;
        const uint pid = connection->interface()->servicePid(busName).value();
        if (pid > 1)
            ::kill(pid_t(pid), SIGTERM);
        test::waitUntil([&] { return !velmoraRuns(); }, 10000);
    }

    CommandRun velmora(const QStringList& args) const { return test::velmora(args, environment()); }
    // One call, no retrying; the bus starts Velmora for it when none runs.
    QDBusMessage perform(const QString& intent) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(busName, QStringLiteral("/app/velmora/Velmora"),
                                                              QStringLiteral("app.velmora.Velmora.Intents"),
                                                              QStringLiteral("Perform"));
        message.setArguments({intent, QVariantMap{}});
        return connection->call(message, QDBus::Block, 30000);
    }
    // Any method of the intents interface, waiting at most `timeoutMs`.
    QDBusMessage call(const QString& method, const QVariantList& arguments, int timeoutMs) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(busName, QStringLiteral("/app/velmora/Velmora"),
                                                              QStringLiteral("app.velmora.Velmora.Intents"), method);
        message.setArguments(arguments);
        return connection->call(message, QDBus::Block, timeoutMs);
    }
    // One call whose reply comes later.
    QDBusPendingCall performAsync(const QString& intent, const QVariantMap& parameters = {}) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(busName, QStringLiteral("/app/velmora/Velmora"),
                                                              QStringLiteral("app.velmora.Velmora.Intents"),
                                                              QStringLiteral("Perform"));
        message.setArguments({intent, parameters});
        return connection->asyncCall(message, 60000);
    }
    uint velmoraPid() const { return connection->interface()->servicePid(busName).value(); }
    CommandRun control() const
    {
        return test::runCommand(test::builtExecutable("velmora-control"), {}, environment());
    }

    QString mpris(const QStringList& args) const
    {
        const CommandRun run = test::runCommand(QStringLiteral("playerctl"),
                                                QStringList{QStringLiteral("-p"), QStringLiteral("velmora")} + args,
                                                environment(), 10000);
        return run.exitCode == 0 ? run.out.trimmed() : QString();
    }
    QString status() const { return mpris({QStringLiteral("status")}); }
    bool waitForStatus(const QString& wanted) const
    {
        return test::waitUntil([&] { return status() == wanted; }, 15000);
    }

    QString address;

private:
    static int& count()
    {
        static int n = 0;
        return n;
    }

    QTemporaryDir dir;
    QProcess daemon;
    std::optional<QDBusConnection> connection;
};

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(broadcaster.isRunning()) << broadcaster.errorText().toStdString();
        const QString base = broadcaster.baseUrl().toString();
        // Velmora reads its preferences at start: the stream servers are the
        // broadcaster, audio goes nowhere, and the last station was Jazz.
        const QString path = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/velmora");
        QDir().mkpath(path);
        QFile prefs(path + QStringLiteral("/preferences.json"));
        ASSERT_TRUE(prefs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        prefs.write(QJsonDocument(QJsonObject{
                                      {QStringLiteral("slovakStreamBase"), base},
                                      {QStringLiteral("czechStreamBase"), base},
                                      {QStringLiteral("nowPlayingServiceBase"), base},
                                      {QStringLiteral("audioSink"), QStringLiteral("fakesink sync=true")},
                                      {QStringLiteral("lastStation"), QStringLiteral("jazz")},
                                  })
                        .toJson());
    }

    Broadcaster broadcaster{QJsonObject{
        {QStringLiteral("paths"),
         QJsonObject{
             // No now-playing record: the published title stays the station's name.
             {jazzPath, Broadcaster::stream(QStringLiteral("tone-440-128.mp3"), {}, 16000, true)},
         }},
    }};
};

TEST_F(EndToEndTest, TheCommandLineDrivesTheRunningVelmora)
{
    PrivateBus bus(true);
    ASSERT_TRUE(bus.isConnected());
    ASSERT_FALSE(bus.velmoraRuns());

    // Nothing runs: the bus starts Velmora, which plays Jazz.
    CommandRun run = bus.velmora({QStringLiteral("play"), QStringLiteral("jazz")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(bus.velmoraRuns());
    ASSERT_TRUE(bus.waitForStatus(QStringLiteral("Playing")));
    EXPECT_EQ(bus.mpris({QStringLiteral("metadata"), QStringLiteral("xesam:title")}), QStringLiteral("Jazz"));
    ASSERT_TRUE(test::waitUntil([&] { return broadcaster.openConnectionCount(jazzPath) == 1; }));

    // Toggle stops it, and starts it again.
    run = bus.velmora({QStringLiteral("toggle")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(bus.waitForStatus(QStringLiteral("Stopped")));
    EXPECT_TRUE(broadcaster.waitUntilClosed(jazzPath));
    run = bus.velmora({QStringLiteral("toggle")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(bus.waitForStatus(QStringLiteral("Playing")));
    EXPECT_EQ(bus.mpris({QStringLiteral("metadata"), QStringLiteral("xesam:title")}), QStringLiteral("Jazz"));
    EXPECT_TRUE(test::waitUntil([&] { return broadcaster.openConnectionCount(jazzPath) == 1; }));
    EXPECT_EQ(broadcaster.connectionCount(jazzPath), 2);

    // Playing the station that plays restarts it: a new connection, the old one gone.
    run = bus.velmora({QStringLiteral("play"), QStringLiteral("Jazz")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return broadcaster.connectionCount(jazzPath) == 3; }));
    EXPECT_TRUE(test::waitUntil([&] { return broadcaster.openConnectionCount(jazzPath) == 1; }));
    EXPECT_EQ(bus.status(), QStringLiteral("Playing"));

    // A phrase performs its intent.
    run = bus.velmora({QStringLiteral("say"), QStringLiteral("Stop Velmora")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(bus.waitForStatus(QStringLiteral("Stopped")));
    // Stopping what is stopped succeeds too.
    run = bus.velmora({QStringLiteral("stop")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_EQ(bus.status(), QStringLiteral("Stopped"));
    run = bus.velmora({QStringLiteral("say"), QStringLiteral("Play Jazz in Velmora")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(bus.waitForStatus(QStringLiteral("Playing")));

    // The companion control toggles the running Velmora.
    run = bus.control();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(bus.waitForStatus(QStringLiteral("Stopped")));
    run = bus.control();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(bus.waitForStatus(QStringLiteral("Playing")));

    // Misuse reaches the running Velmora and is refused there.
    run = bus.velmora({QStringLiteral("play"), QStringLiteral("radio")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.errLines().size(), 1) << run.err.toStdString();
    EXPECT_EQ(bus.status(), QStringLiteral("Playing"));
}

// What a key of the desktop's own settings runs: the menu opens at the tray
// icon of the Velmora that the bus starts, and the same command closes it.
TEST_F(EndToEndTest, TheMenuCommandOpensTheMenuOfTheVelmoraItStarts)
{
    PrivateBus bus(true);
    ASSERT_TRUE(bus.isConnected());
    ASSERT_FALSE(bus.velmoraRuns());
    ASSERT_FALSE(test::menuVisible());

    CommandRun run = bus.velmora({QStringLiteral("menu")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_TRUE(bus.velmoraRuns());
    EXPECT_TRUE(test::waitUntil([] { return test::menuVisible(); }, 10000));

    run = bus.velmora({QStringLiteral("menu")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(test::waitUntil([] { return !test::menuVisible(); }, 10000));
    // Nothing else happened: the radio stays as it was.
    EXPECT_EQ(bus.status(), QStringLiteral("Stopped"));
}

TEST_F(EndToEndTest, HostileTextsFromTheNetworkAndTheBusLeaveVelmoraAnswering)
{
    // Nearly a megabyte of decomposed text whose combining marks are out of
    // canonical order: normalising it takes minutes (the reordering is
    // quadratic in the run), so Velmora must bound it first.
    const QString marks = QStringLiteral("a") + QStringLiteral("\u0301\u0323").repeated(255000);
    const QString record = QStringLiteral("/data/v2/playlist/now/jazz.json");
    ASSERT_TRUE(broadcaster.setRecord(record, Broadcaster::nowPlaying(QStringLiteral("\x1b[2JArtist\r\n\u202eEvil"), marks)));
    PrivateBus bus(true);
    ASSERT_TRUE(bus.isConnected());
    const CommandRun run = bus.velmora({QStringLiteral("play"), QStringLiteral("jazz")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // The song reaches MPRIS cut and cleaned.
    const QString title = marks.left(1024);
    ASSERT_TRUE(test::waitUntil([&] { return bus.mpris({QStringLiteral("metadata"), QStringLiteral("xesam:title")}) == title; }, 20000));
    EXPECT_EQ(bus.mpris({QStringLiteral("metadata"), QStringLiteral("xesam:artist")}), QStringLiteral("[2JArtist  Evil"));

    // A station text of a megabyte over the bus names no station, at once.
    const QString text = QStringLiteral("J") + QStringLiteral("\u0301\u0323").repeated(512 * 1024);
    const QDBusMessage perform = bus.call(QStringLiteral("Perform"),
                                          {QStringLiteral("PlayStationIntent"), QVariantMap{{QStringLiteral("station"), text}}}, 10000);
    EXPECT_EQ(perform.errorName(), QStringLiteral("app.velmora.Velmora.Error.UnknownEntity")) << perform.errorMessage().toStdString();
    const QDBusMessage matching = bus.call(QStringLiteral("EntitiesMatching"), {QStringLiteral("StationEntity"), text}, 10000);
    ASSERT_EQ(matching.type(), QDBusMessage::ReplyMessage) << matching.errorMessage().toStdString();
    const QDBusMessage phrase = bus.call(QStringLiteral("PerformPhrase"), {QStringLiteral("Play ") + text}, 10000);
    EXPECT_EQ(phrase.errorName(), QStringLiteral("app.velmora.Velmora.Error.UnknownPhrase")) << phrase.errorMessage().toStdString();

    // The next poll, 30 seconds on, compares the new song with the one shown.
    ASSERT_TRUE(test::waitUntil([&] { return broadcaster.connectionCount(record) >= 2; }, 45000));
    ASSERT_TRUE(broadcaster.waitUntilClosed(record));
    // The record was handed to Velmora's loop before its connection closed, and
    // this call reaches that loop after it.
    const QDBusMessage after = bus.call(QStringLiteral("SuggestedEntities"), {QStringLiteral("StationEntity")}, 10000);
    EXPECT_EQ(after.type(), QDBusMessage::ReplyMessage) << after.errorMessage().toStdString();
    EXPECT_EQ(bus.status(), QStringLiteral("Playing"));
}

TEST_F(EndToEndTest, TheControlStartsVelmoraWhenNoneRuns)
{
    PrivateBus bus(true);
    ASSERT_TRUE(bus.isConnected());
    ASSERT_FALSE(bus.velmoraRuns());
    const CommandRun run = bus.control();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(bus.velmoraRuns());
    // The fresh Velmora toggles its current station: the last one played.
    EXPECT_TRUE(bus.waitForStatus(QStringLiteral("Playing")));
    EXPECT_EQ(bus.mpris({QStringLiteral("metadata"), QStringLiteral("xesam:title")}), QStringLiteral("Jazz"));
    EXPECT_TRUE(test::waitUntil([&] { return broadcaster.openConnectionCount(jazzPath) == 1; }));
}

TEST_F(EndToEndTest, TheCallThatStartsVelmoraIsAnswered)
{
    PrivateBus bus(true);
    ASSERT_TRUE(bus.isConnected());
    ASSERT_FALSE(bus.velmoraRuns());
    // The bus hands the call over the moment Velmora owns its name, long
    // before Velmora has finished launching.
    const QDBusMessage reply = bus.perform(QStringLiteral("ToggleRadioIntent"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorName().toStdString() << ": "
                                                        << reply.errorMessage().toStdString();
    EXPECT_TRUE(bus.waitForStatus(QStringLiteral("Playing")));
    EXPECT_TRUE(test::waitUntil([&] { return broadcaster.openConnectionCount(jazzPath) == 1; }));

    // The command line likewise, on a fresh start.
    bus.stopVelmora();
    ASSERT_FALSE(bus.velmoraRuns());
    EXPECT_TRUE(broadcaster.waitUntilClosed(jazzPath));
    const CommandRun run = bus.velmora({QStringLiteral("toggle")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(bus.waitForStatus(QStringLiteral("Playing")));
}

TEST_F(EndToEndTest, WithoutActivationTheCommandLineStartsVelmoraItself)
{
    PrivateBus bus(false);
    ASSERT_TRUE(bus.isConnected());
    // The control relies on the desktop to start Velmora; here nothing can.
    const CommandRun control = bus.control();
    EXPECT_EQ(control.exitCode, 1);
    EXPECT_EQ(control.errLines().size(), 1) << control.err.toStdString();
    EXPECT_FALSE(bus.velmoraRuns());

    const CommandRun run = bus.velmora({QStringLiteral("stations"), QStringLiteral("--search"), QStringLiteral("jazz")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.outLines(), QStringList{QStringLiteral("jazz\tJazz")});
    EXPECT_TRUE(bus.velmoraRuns());
    EXPECT_EQ(bus.status(), QStringLiteral("Stopped")); // asking plays nothing
}

// Play and stop requests as fast as the bus carries them, each sent without
// waiting for the one before: Velmora answers every one, stays up, and ends in
// the state asked for last.
TEST_F(EndToEndTest, FiveThousandPlayAndStopRequestsAreEachAnswered)
{
    PrivateBus bus(true);
    ASSERT_TRUE(bus.isConnected());
    const QDBusMessage first = bus.perform(QStringLiteral("StopRadioIntent"));
    ASSERT_EQ(first.type(), QDBusMessage::ReplyMessage) << first.errorMessage().toStdString();
    const uint pid = bus.velmoraPid();
    ASSERT_GT(pid, 1u);

    constexpr int total = 5000;
    // The bus lets one client have only so many calls awaiting their replies.
    constexpr int inFlight = 100;
    int sent = 0;
    int answered = 0;
    int errors = 0;
    QString lastError;
    std::function<void()> sendMore = [&] {
        while (sent < total && sent - answered < inFlight) {
            const bool play = sent % 2 == 0;
            auto* watcher = new QDBusPendingCallWatcher(
                play ? bus.performAsync(QStringLiteral("PlayStationIntent"), {{QStringLiteral("station"), QStringLiteral("jazz")}})
                     : bus.performAsync(QStringLiteral("StopRadioIntent")));
            ++sent;
            QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [&](QDBusPendingCallWatcher* call) {
                ++answered;
                if (call->isError()) {
                    ++errors;
                    lastError = call->error().name() + QStringLiteral(": ") + call->error().message();
                }
                call->deleteLater();
                sendMore();
            });
        }
    };
    sendMore();
    ASSERT_TRUE(test::waitUntil([&] { return answered == total; }, 240000)) << answered << " of " << total << " answered";
    EXPECT_EQ(errors, 0) << lastError.toStdString();
    EXPECT_EQ(bus.velmoraPid(), pid); // the very process that took the first request

    // The last request was a stop: nothing plays, no connection stays open.
    EXPECT_TRUE(bus.waitForStatus(QStringLiteral("Stopped")));
    EXPECT_TRUE(broadcaster.waitUntilClosed(jazzPath));
    // And it still plays when asked.
    const QDBusMessage play = bus.perform(QStringLiteral("ToggleRadioIntent"));
    EXPECT_EQ(play.type(), QDBusMessage::ReplyMessage) << play.errorMessage().toStdString();
    EXPECT_TRUE(bus.waitForStatus(QStringLiteral("Playing")));
    EXPECT_TRUE(test::waitUntil([&] { return broadcaster.openConnectionCount(jazzPath) == 1; }));
}

} // namespace

// Installed to a prefix of its own (as into ~/.local), the activation file
// names the velmora of that prefix, and the bus starts that one.
TEST_F(EndToEndTest, AnInstalledVelmoraIsStartedFromItsOwnPrefix)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const CommandRun install = test::runCommand(
        QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(VELMORA_BINARY_DIR),
                                  QStringLiteral("--prefix"), prefix.path()});
    ASSERT_EQ(install.exitCode, 0) << install.out.toStdString() << install.err.toStdString();

    PrivateBus bus(true, prefix.filePath(QStringLiteral("share/dbus-1/services")));
    ASSERT_TRUE(bus.isConnected());
    ASSERT_FALSE(bus.velmoraRuns());
    const CommandRun run =
        test::runCommand(prefix.filePath(QStringLiteral("bin/velmora-control")), {}, bus.environment());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_TRUE(bus.velmoraRuns());
    EXPECT_EQ(bus.velmoraExecutable(), prefix.filePath(QStringLiteral("bin/velmora")));
    EXPECT_TRUE(bus.waitForStatus(QStringLiteral("Playing")));
}
