// SPDX-License-Identifier: GPL-3.0-or-later
// The command line and the companion control against a Velmora stand-in: this
// test process serves the application's intents (with actions that only record
// what they were asked) on its private session bus under Velmora's bus name.
#include "intents/Commands.h"
#include "intents/RecordingIntents.h"
#include "platform/Intents.h"
#include "support/Catalogues.h"
#include "support/FakePreferences.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;
using test::CommandRun;
using test::RecordingShortcuts;

namespace {

// The name that the commands' D-Bus calls are addressed to. Owning it on the session bus is what
// routes them into this test process instead of a real Velmora.
const QString busName = QStringLiteral("app.velmora.Velmora");

// The tests start velmora or velmora-control as a child process, whose D-Bus calls come back to
// this process and are answered while runCommand spins the event loop. The recording actions
// append to RecordingShortcuts::log(), so a test checks both sides: what the child printed and
// returned, and what the application was asked to do.
class CommandLineTest : public ::testing::Test {
protected:
    // Once for the suite: the intents are put in place before the name is claimed, so a client
    // that finds the name finds the intents behind it. registerService returns false when another
    // process already owns the name, and the commands would then talk to that process.
    static void SetUpTestSuite()
    {
        platform::IntentCenter::shared().reset();
        platform::IntentCenter::shared().updateAppShortcutParameters(RecordingShortcuts());
        ASSERT_TRUE(QDBusConnection::sessionBus().registerService(busName));
    }
    // The reverse order: the name goes first, so no further call arrives by name while the intents
    // and their service are taken down.
    static void TearDownTestSuite()
    {
        QDBusConnection::sessionBus().unregisterService(busName);
        platform::IntentCenter::shared().reset();
        platform::IntentService::install(nullptr);
    }
    // The log is shared by the whole process, so entries of an earlier test would otherwise show
    // up in this one.
    void SetUp() override { RecordingShortcuts::log().clear(); }

    // No session bus at all: none in the environment, no X display to start
    // one through, and an empty runtime directory.
    QProcessEnvironment withoutBus()
    {
        // Starts from the full environment, so that the child differs from an ordinary run just in
        // the ways of finding a bus.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("DISPLAY"));
        // With no address given, D-Bus clients fall back to a socket called bus in the runtime
        // directory. The temporary directory holds none, and it lives as long as the test's
        // fixture object, so it outlasts the child.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        return env;
    }

    // The user's language as LANGUAGE gives it; empty: English.
    static QProcessEnvironment inLanguage(const QString& language, QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
    {
        // LC_ALL outranks LC_MESSAGES, which outranks LANG. With both gone, the locale of whoever
        // runs the tests cannot decide the language of the messages.
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        // C.UTF-8 stands for no particular language, yet keeps the encoding in which runCommand
        // decodes the output.
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LANGUAGE"), language);
        return env;
    }

    test::FakePreferences prefs;
    QTemporaryDir runtime;
};

// Follows a command line through to the recorded action. The expected entry carries the station's
// id, not the text typed: “Rádiožurnál” must arrive as radiozurnal, and the separate words
// Slovakia and International must be joined into one name to give slovakia-int.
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
        // SetUp clears the log once per test, not per case. Without this the second case would
        // compare two entries with its one expected entry.
        RecordingShortcuts::log().clear();
        const CommandRun run = test::velmora(c.args);
        const std::string label = c.args.join(QLatin1Char(' ')).toStdString();
        // Fatal, because a command that hangs costs the full timeout of runCommand, and the cases
        // after it would probably hang too.
        ASSERT_TRUE(run.finished) << label;
        EXPECT_EQ(run.exitCode, 0) << label << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << label;
        // The whole list is compared, so an intent performed twice, or a second one beside it,
        // fails as well as a wrong one.
        EXPECT_EQ(RecordingShortcuts::log(), QStringList{QString::fromUtf8(c.performed)}) << label;
    }
}

// Wrong input of several kinds: ambiguous (“radio” fits two stations, which the message names),
// unknown, missing, superfluous and overlong. For a text of 1025 characters the message gives the
// length and does not echo the text.
TEST_F(CommandLineTest, MisuseGetsOneLineAndAnExitStatus)
{
    struct Case {
        QStringList args;
        int exitCode;
        // A fragment that the error line must contain, not the whole line.
        const char* says;
    } cases[] = {
        {{QStringLiteral("play"), QStringLiteral("radio")}, 2, "Rádio_FM, Rádiožurnál"},
        {{QStringLiteral("play"), QStringLiteral("Bluegrass")}, 2, "no station matches “Bluegrass”"},
        {{QStringLiteral("play"), QString(1025, u'x')}, 2, "no station matches a text of 1025 characters"},
        {{QStringLiteral("play")}, 2, "which station?"},
        {{QStringLiteral("stop"), QStringLiteral("now")}, 2, "takes no arguments"},
        {{QStringLiteral("toggle"), QStringLiteral("jazz")}, 2, "takes no arguments"},
        {{QStringLiteral("menu"), QStringLiteral("open")}, 2, "takes no arguments"},
        {{QStringLiteral("say"), QStringLiteral("Play Jazz")}, 2, "no shortcut phrase “Play Jazz”"},
        {{QStringLiteral("say"), QString(1025, u'x')}, 2, "no shortcut phrase has 1025 characters"},
        {{QStringLiteral("say")}, 2, "which phrase?"},
        {{QStringLiteral("stations"), QStringLiteral("--search")}, 2, "--search needs a text"},
        {{QStringLiteral("stations"), QStringLiteral("jazz")}, 2, "unexpected argument"},
        {{QStringLiteral("shortcuts"), QStringLiteral("all")}, 2, "takes no arguments"},
        {{QStringLiteral("pause")}, 2, "unknown argument “pause”; try “velmora --help”"},
    };
    for (const auto& c : cases) {
        const CommandRun run = test::velmora(c.args);
        const std::string label = c.args.join(QLatin1Char(' ')).toStdString();
        ASSERT_TRUE(run.finished) << label;
        EXPECT_EQ(run.exitCode, c.exitCode) << label;
        // One line on stderr and nothing on stdout: a script that reads the output must not take
        // an error for data.
        ASSERT_EQ(run.errLines().size(), 1) << label << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << label << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << label;
    }
    // Checked once after the loop, since none of the refused commands may have reached an action.
    EXPECT_TRUE(RecordingShortcuts::log().isEmpty());
}

TEST_F(CommandLineTest, NoSessionBus)
{
    // One command that performs something and one that just asks. Even the station list comes from
    // the application over the bus, so both must fail.
    for (const QStringList& args : {QStringList{QStringLiteral("play"), QStringLiteral("jazz")},
                                    QStringList{QStringLiteral("stations")}}) {
        const CommandRun run = test::velmora(args, withoutBus());
        ASSERT_TRUE(run.finished);
        // Status 1 means that the application could not be reached, while misuse gives 2, so a
        // caller can tell the two apart.
        EXPECT_EQ(run.exitCode, 1);
        ASSERT_EQ(run.errLines().size(), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("session bus"))) << run.err.toStdString();
    }
    const CommandRun control = test::runCommand(test::builtExecutable("velmora-control"), {}, withoutBus());
    EXPECT_EQ(control.exitCode, 1);
    EXPECT_EQ(control.errLines().size(), 1) << control.err.toStdString();
    // This process still owns the name on its own bus. An entry here would mean that a command
    // found that bus in spite of the stripped environment.
    EXPECT_TRUE(RecordingShortcuts::log().isEmpty());
}

TEST_F(CommandLineTest, StationsAndTheirSearch)
{
    const CommandRun all = test::velmora({QStringLiteral("stations")});
    EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
    const QStringList lines = all.outLines();
    // Fatal, because the lines below are picked by index. Each line is the id, a tab and the name.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines.first(), QStringLiteral("sro\tSlovensko"));
    EXPECT_EQ(lines[2], QStringLiteral("_fm\tRádio_FM"));
    EXPECT_EQ(lines.last(), QStringLiteral("jazz\tJazz"));

    // Both spellings of the option, and a search that ignores case and diacritics: RADIO and radio
    // each find Rádio_FM and Rádiožurnál.
    for (const QStringList& args : {QStringList{QStringLiteral("stations"), QStringLiteral("--search"), QStringLiteral("RADIO")},
                                    QStringList{QStringLiteral("stations"), QStringLiteral("--search=radio")}}) {
        const CommandRun found = test::velmora(args);
        EXPECT_EQ(found.exitCode, 0);
        EXPECT_EQ(found.outLines(),
                  (QStringList{QStringLiteral("_fm\tRádio_FM"), QStringLiteral("radiozurnal\tRádiožurnál")}));
    }
    // A search without a hit is a valid answer, with status 0 and no output, whereas `play` with
    // an unknown name is misuse and exits with 2.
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
        // Titles start at the margin and phrases are indented by two spaces, which are trimmed off
        // before the phrase goes to `say` as a single argument.
        if (!line.startsWith(QLatin1String("  ")))
            continue;
        RecordingShortcuts::log().clear();
        const CommandRun said = test::velmora({QStringLiteral("say"), line.trimmed()});
        EXPECT_EQ(said.exitCode, 0) << line.toStdString();
        // Counts the entries without looking at which intent it was;
        // IntentsArePerformedInTheRunningApplication checks that for a few phrases.
        EXPECT_EQ(RecordingShortcuts::log().size(), 1) << line.toStdString();
    }
}

TEST_F(CommandLineTest, TheControlAsksForTheToggleIntent)
{
    // Without arguments the control acts as a press, and --describe below prints its description
    // instead.
    const CommandRun run = test::runCommand(test::builtExecutable("velmora-control"), {});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(RecordingShortcuts::log(), QStringList{QStringLiteral("ToggleRadioIntent")});

    const CommandRun described = test::runCommand(test::builtExecutable("velmora-control"), {QStringLiteral("--describe")});
    EXPECT_EQ(described.exitCode, 0);
    // The complete output in its order, so an added, missing or moved line fails.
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
    // The log was not cleared after the press at the top, so its one entry is that press.
    EXPECT_EQ(RecordingShortcuts::log().size(), 1); // describing presses nothing
}

// The help and the errors in Slovak, as the catalogue has them, while the
// application that answers speaks English: the command line writes its texts
// itself, in its user's language.
TEST_F(CommandLineTest, HelpAndErrorsInSlovak)
{
    // The expected texts are read from the catalogue instead of being written out here, so
    // rewording a translation does not break the test.
    const test::Catalogue sk = test::readCatalogue(QStringLiteral("sk"));
    ASSERT_TRUE(sk.error.isEmpty()) << sk.error.toStdString();
    const QProcessEnvironment slovak = inLanguage(QStringLiteral("sk"));

    const CommandRun help = test::velmora({QStringLiteral("--help")}, slovak);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.outLines().first() == sk.translations.value(QStringLiteral("cli.help.usage"))) << help.out.toStdString();
    // Descriptions are wrapped to the terminal's 79 columns, so they are
    // compared with their blanks collapsed.
    const QString flowing = help.out.simplified();
    // simplified() turns each run of blanks, line breaks included, into one space. A description
    // wrapped over three lines then matches its single-line text in the catalogue.
    for (const char* id : {"cli.help.no.command", "cli.help.now", "cli.help.version", "cli.help.intents",
                           "cli.help.play", "cli.help.stations", "cli.help.say"}) {
        const QString text = sk.translations.value(QLatin1String(id)).simplified();
        // A missing id gives an empty string, which is contained in every text, so the check below
        // would pass without having compared anything.
        ASSERT_FALSE(text.isEmpty()) << id;
        EXPECT_TRUE(flowing.contains(text)) << id << " missing from:\n" << help.out.toStdString();
    }
    for (const QString& line : help.outLines())
        EXPECT_LE(line.size(), 79) << line.toStdString();
    // The placeholder for the argument is translated, the command word is not.
    EXPECT_TRUE(help.out.contains(QStringLiteral("  play STANICA "))) << help.out.toStdString();

    const CommandRun unknown = test::velmora({QStringLiteral("play"), QStringLiteral("Bluegrass")}, slovak);
    EXPECT_EQ(unknown.exitCode, 2);
    // The whole line: the program and command in front stay as typed, and the catalogue's text
    // follows with its placeholder filled in.
    EXPECT_EQ(unknown.errLines(), QStringList{QStringLiteral("velmora play: ")
                                              + sk.translations.value(QStringLiteral("cli.station.unknown")).arg(QStringLiteral("Bluegrass"))});
    const CommandRun several = test::velmora({QStringLiteral("play"), QStringLiteral("radio")}, slovak);
    EXPECT_EQ(several.exitCode, 2);
    // Two placeholders: the text that was typed, then the names of the stations it fits.
    EXPECT_EQ(several.errLines(),
              QStringList{QStringLiteral("velmora play: ")
                          + sk.translations.value(QStringLiteral("cli.station.ambiguous"))
                                .arg(QStringLiteral("radio"), QStringLiteral("Rádio_FM, Rádiožurnál"))});

    const CommandRun control = test::runCommand(test::builtExecutable("velmora-control"), {QStringLiteral("--help")}, slovak);
    EXPECT_EQ(control.exitCode, 0);
    EXPECT_TRUE(control.out.simplified().contains(sk.translations.value(QStringLiteral("control.help")))) << control.out.toStdString();
    EXPECT_TRUE(RecordingShortcuts::log().isEmpty());
}

// Every line that the command line writes for a person reads differently in
// Czech than in English (an untranslated text would read the same), while what
// scripts read (ids, names, phrases) stays the same.
TEST_F(CommandLineTest, NoTextIsLeftInEnglish)
{
    // An empty LANGUAGE stands for English here, so both runs go through the same settings and
    // differ in that one variable.
    const QProcessEnvironment english = inLanguage(QString());
    const QProcessEnvironment czech = inLanguage(QStringLiteral("cs"));
    const QString velmora = test::builtExecutable("velmora");
    const QString control = test::builtExecutable("velmora-control");
    // Commands that fail with one line each. withoutBus picks the environment without a session
    // bus, for messages that appear just when the application cannot be reached.
    const struct {
        QString program;
        QStringList args;
        bool withoutBus;
    } failures[] = {
        {velmora, {QStringLiteral("play"), QStringLiteral("Bluegrass")}, false},
        {velmora, {QStringLiteral("play"), QStringLiteral("radio")}, false},
        {velmora, {QStringLiteral("play"), QString(1025, u'x')}, false},
        {velmora, {QStringLiteral("play")}, false},
        {velmora, {QStringLiteral("stop"), QStringLiteral("now")}, false},
        {velmora, {QStringLiteral("say"), QStringLiteral("Play Jazz")}, false},
        {velmora, {QStringLiteral("say"), QString(1025, u'x')}, false},
        {velmora, {QStringLiteral("say")}, false},
        {velmora, {QStringLiteral("stations"), QStringLiteral("--search")}, false},
        {velmora, {QStringLiteral("stations"), QStringLiteral("jazz")}, false},
        {velmora, {QStringLiteral("pause")}, false},
        {velmora, {QStringLiteral("now"), QStringLiteral("jazz"), QStringLiteral("vltava")}, false},
        {velmora, {QStringLiteral("now"), QStringLiteral("Bluegrass")}, false},
        {velmora, {QStringLiteral("toggle")}, true},
        {velmora, {}, true},  // the tray player without a display
        {velmora, {}, false}, // a second tray player: this process holds Velmora's name
        {control, {QStringLiteral("--press")}, false},
        {control, {}, true},
    };
    for (const auto& f : failures) {
        // Cut to 40 characters, or the cases with 1025 letters would fill the failure message.
        const std::string label = (QFileInfo(f.program).fileName() + u' ' + f.args.join(u' ').left(40)).toStdString();
        // The language is laid over the environment without a bus, so a case can have both.
        const CommandRun en = test::runCommand(f.program, f.args, f.withoutBus ? inLanguage({}, withoutBus()) : english);
        const CommandRun cs = test::runCommand(f.program, f.args, f.withoutBus ? inLanguage(QStringLiteral("cs"), withoutBus()) : czech);
        // Exactly one line in both languages, so that the comparison below is about that one
        // message and not about some extra output.
        ASSERT_EQ(en.errLines().size(), 1) << label << ": " << en.err.toStdString();
        ASSERT_EQ(cs.errLines().size(), 1) << label << ": " << cs.err.toStdString();
        // The language may change the words but not the status that scripts act on.
        EXPECT_EQ(cs.exitCode, en.exitCode) << label;
        EXPECT_NE(cs.err, en.err) << label;
    }

    const CommandRun helpEn = test::velmora({QStringLiteral("--help")}, english);
    const CommandRun helpCs = test::velmora({QStringLiteral("--help")}, czech);
    const QStringList englishHelp = helpEn.outLines();
    // Guards the loop below, which would pass without a single comparison if the Czech help came
    // out empty.
    EXPECT_GT(helpCs.outLines().size(), 10);
    // Compared line by line, so one untranslated line is caught even where the help as a whole
    // differs.
    for (const QString& line : helpCs.outLines()) {
        if (line.trimmed().startsWith(u'"'))
            continue; // an example phrase, which is English in every language
        EXPECT_FALSE(englishHelp.contains(line)) << line.toStdString();
    }
    const CommandRun controlHelpEn = test::runCommand(control, {QStringLiteral("--help")}, english);
    const CommandRun controlHelpCs = test::runCommand(control, {QStringLiteral("--help")}, czech);
    for (const QString& line : controlHelpCs.outLines())
        EXPECT_FALSE(controlHelpEn.outLines().contains(line)) << line.toStdString();

    // The group titles of `shortcuts` are translated, the phrases are what `say` takes.
    const QStringList shortcutsEn = test::velmora({QStringLiteral("shortcuts")}, english).outLines();
    const QStringList shortcutsCs = test::velmora({QStringLiteral("shortcuts")}, czech).outLines();
    // The loop pairs the lines by index, so both lists must be equally long.
    ASSERT_EQ(shortcutsCs.size(), shortcutsEn.size());
    for (qsizetype i = 0; i < shortcutsEn.size(); ++i) {
        // Indented lines are phrases and must be the same in both languages; the others are titles
        // and must differ.
        if (shortcutsEn[i].startsWith(QLatin1String("  ")))
            EXPECT_EQ(shortcutsCs[i], shortcutsEn[i]);
        else
            EXPECT_NE(shortcutsCs[i], shortcutsEn[i]);
    }
    // Being different from English is not yet being Czech, so one title is checked word for word.
    EXPECT_EQ(shortcutsCs.first(), QStringLiteral("Přehrát stanici:"));
    // Ids and station names are data for scripts, so the output must be identical to the last
    // character.
    EXPECT_EQ(test::velmora({QStringLiteral("stations")}, czech).out, test::velmora({QStringLiteral("stations")}, english).out);
    EXPECT_TRUE(RecordingShortcuts::log().isEmpty());
}

} // namespace
