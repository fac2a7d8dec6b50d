// The command line and the companion control against a Velmora stand-in: this
// test process serves the application's intents (with actions that only record
// what they were asked) on its private session bus under Velmora's bus name.
#include "intents/Commands.h"
#include "intents/RecordingIntents.h"
#include "platform/Intents.h"
#include "support/FakePreferences.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;
using test::CommandRun;
using test::RecordingShortcuts;

namespace {

const QString busName = QStringLiteral("app.velmora.Velmora");

class CommandLineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::IntentCenter::shared().reset();
        platform::IntentCenter::shared().updateAppShortcutParameters(RecordingShortcuts());
        ASSERT_TRUE(QDBusConnection::sessionBus().registerService(busName));
    }
    static void TearDownTestSuite()
    {
        QDBusConnection::sessionBus().unregisterService(busName);
        platform::IntentCenter::shared().reset();
        platform::IntentService::install(nullptr);
    }
    void SetUp() override { RecordingShortcuts::log().clear(); }

    // No session bus at all: none in the environment, no X display to start
    // one through, and an empty runtime directory.
    QProcessEnvironment withoutBus()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        return env;
    }

    test::FakePreferences prefs;
    QTemporaryDir runtime;
};

TEST_F(CommandLineTest, IntentsArePerformedInTheRunningApplication)
{
    struct Case {
        QStringList args;
        const char* performed;
    } cases[] = {
        {{QStringLiteral("play"), QStringLiteral("jazz")}, "PlayStationIntent jazz"},
        {{QStringLiteral("play"), QStringLiteral("Rádiožurnál")}, "PlayStationIntent radiozurnal"},
        {{QStringLiteral("play"), QStringLiteral("Slovakia"), QStringLiteral("International")},
         "PlayStationIntent slovakia-int"},
        {{QStringLiteral("stop")}, "StopRadioIntent"},
        {{QStringLiteral("toggle")}, "ToggleRadioIntent"},
        {{QStringLiteral("menu")}, "OpenMenuIntent"},
        {{QStringLiteral("say"), QStringLiteral("Play Jazz in Velmora")}, "PlayStationIntent jazz"},
        {{QStringLiteral("say"), QStringLiteral("listen"), QStringLiteral("to"), QStringLiteral("DEVIN"),
          QStringLiteral("in"), QStringLiteral("velmora")},
         "PlayStationIntent devin"},
        {{QStringLiteral("say"), QStringLiteral("Stop Velmora")}, "StopRadioIntent"},
        {{QStringLiteral("say"), QStringLiteral("Toggle Velmora")}, "ToggleRadioIntent"},
    };
    for (const auto& c : cases) {
        RecordingShortcuts::log().clear();
        const CommandRun run = test::velmora(c.args);
        const std::string label = c.args.join(QLatin1Char(' ')).toStdString();
        ASSERT_TRUE(run.finished) << label;
        EXPECT_EQ(run.exitCode, 0) << label << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << label;
        EXPECT_EQ(RecordingShortcuts::log(), QStringList{QString::fromUtf8(c.performed)}) << label;
    }
}

TEST_F(CommandLineTest, MisuseGetsOneLineAndAnExitStatus)
{
    struct Case {
        QStringList args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{QStringLiteral("play"), QStringLiteral("radio")}, 2, "Rádio_FM, Rádiožurnál"},
        {{QStringLiteral("play"), QStringLiteral("Bluegrass")}, 2, "no station matches \"Bluegrass\""},
        {{QStringLiteral("play")}, 2, "which station?"},
        {{QStringLiteral("stop"), QStringLiteral("now")}, 2, "takes no arguments"},
        {{QStringLiteral("toggle"), QStringLiteral("jazz")}, 2, "takes no arguments"},
        {{QStringLiteral("menu"), QStringLiteral("open")}, 2, "takes no arguments"},
        {{QStringLiteral("say"), QStringLiteral("Play Jazz")}, 2, "no shortcut phrase \"Play Jazz\""},
        {{QStringLiteral("say")}, 2, "which phrase?"},
        {{QStringLiteral("stations"), QStringLiteral("--search")}, 2, "--search needs a text"},
        {{QStringLiteral("stations"), QStringLiteral("jazz")}, 2, "unexpected argument"},
        {{QStringLiteral("shortcuts"), QStringLiteral("all")}, 2, "takes no arguments"},
        {{QStringLiteral("pause")}, 2, "unknown argument 'pause'"},
    };
    for (const auto& c : cases) {
        const CommandRun run = test::velmora(c.args);
        const std::string label = c.args.join(QLatin1Char(' ')).toStdString();
        ASSERT_TRUE(run.finished) << label;
        EXPECT_EQ(run.exitCode, c.exitCode) << label;
        ASSERT_EQ(run.errLines().size(), 1) << label << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << label << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << label;
    }
    EXPECT_TRUE(RecordingShortcuts::log().isEmpty());
}

TEST_F(CommandLineTest, NoSessionBus)
{
    for (const QStringList& args : {QStringList{QStringLiteral("play"), QStringLiteral("jazz")},
                                    QStringList{QStringLiteral("stations")}}) {
        const CommandRun run = test::velmora(args, withoutBus());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1);
        ASSERT_EQ(run.errLines().size(), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("session bus"))) << run.err.toStdString();
    }
    const CommandRun control = test::runCommand(test::builtExecutable("velmora-control"), {}, withoutBus());
    EXPECT_EQ(control.exitCode, 1);
    EXPECT_EQ(control.errLines().size(), 1) << control.err.toStdString();
    EXPECT_TRUE(RecordingShortcuts::log().isEmpty());
}

TEST_F(CommandLineTest, StationsAndTheirSearch)
{
    const CommandRun all = test::velmora({QStringLiteral("stations")});
    EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
    const QStringList lines = all.outLines();
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines.first(), QStringLiteral("sro\tSlovensko"));
    EXPECT_EQ(lines[2], QStringLiteral("_fm\tRádio_FM"));
    EXPECT_EQ(lines.last(), QStringLiteral("jazz\tJazz"));

    for (const QStringList& args : {QStringList{QStringLiteral("stations"), QStringLiteral("--search"), QStringLiteral("RADIO")},
                                    QStringList{QStringLiteral("stations"), QStringLiteral("--search=radio")}}) {
        const CommandRun found = test::velmora(args);
        EXPECT_EQ(found.exitCode, 0);
        EXPECT_EQ(found.outLines(),
                  (QStringList{QStringLiteral("_fm\tRádio_FM"), QStringLiteral("radiozurnal\tRádiožurnál")}));
    }
    const CommandRun none = test::velmora({QStringLiteral("stations"), QStringLiteral("--search"), QStringLiteral("polka")});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_TRUE(none.out.isEmpty());
    EXPECT_TRUE(RecordingShortcuts::log().isEmpty());
}

TEST_F(CommandLineTest, ShortcutsListEveryPhraseWithEveryStation)
{
    const CommandRun run = test::velmora({QStringLiteral("shortcuts")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.outLines();
    ASSERT_EQ(lines.size(), 4 + 32);
    EXPECT_EQ(lines[0], QStringLiteral("Play Station:"));
    EXPECT_EQ(lines[1], QStringLiteral("  Play Slovensko in Velmora"));
    EXPECT_EQ(lines[14], QStringLiteral("  Play Jazz in Velmora"));
    EXPECT_EQ(lines[15], QStringLiteral("  Listen to Slovensko in Velmora"));
    EXPECT_EQ(lines.mid(29), (QStringList{QStringLiteral("Play or Stop Radio:"), QStringLiteral("  Play Velmora"),
                                          QStringLiteral("  Toggle Velmora"), QStringLiteral("Stop Radio:"),
                                          QStringLiteral("  Stop Velmora"), QStringLiteral("Open Menu:"),
                                          QStringLiteral("  Open Velmora")}));
    // Every listed phrase is understood by `say`.
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("  ")))
            continue;
        RecordingShortcuts::log().clear();
        const CommandRun said = test::velmora({QStringLiteral("say"), line.trimmed()});
        EXPECT_EQ(said.exitCode, 0) << line.toStdString();
        EXPECT_EQ(RecordingShortcuts::log().size(), 1) << line.toStdString();
    }
}

TEST_F(CommandLineTest, TheControlAsksForTheToggleIntent)
{
    const CommandRun run = test::runCommand(test::builtExecutable("velmora-control"), {});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(RecordingShortcuts::log(), QStringList{QStringLiteral("ToggleRadioIntent")});

    const CommandRun described = test::runCommand(test::builtExecutable("velmora-control"), {QStringLiteral("--describe")});
    EXPECT_EQ(described.exitCode, 0);
    EXPECT_EQ(described.outLines(),
              (QStringList{QStringLiteral("kind: app.velmora.Velmora.VelmoraControls.toggle"),
                           QStringLiteral("label: Velmora"), QStringLiteral("image: radio"),
                           QStringLiteral("name: Play or Stop Radio"),
                           QStringLiteral("description: Plays the last station, or stops the radio."),
                           QStringLiteral("action: ToggleRadioIntent")}));
    QProcessEnvironment czech = QProcessEnvironment::systemEnvironment();
    czech.insert(QStringLiteral("LANGUAGE"), QStringLiteral("cs"));
    const CommandRun cs = test::runCommand(test::builtExecutable("velmora-control"), {QStringLiteral("--describe")}, czech);
    EXPECT_TRUE(cs.out.contains(QStringLiteral("name: Přehrát nebo zastavit rádio"))) << cs.out.toStdString();
    EXPECT_EQ(RecordingShortcuts::log().size(), 1); // describing presses nothing
}

} // namespace
