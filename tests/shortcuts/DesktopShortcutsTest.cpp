// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's own shortcuts, for desktops that do not let programs take
// global shortcuts: which way each session gets, the commands as the desktops
// run them, and the Keyboard Shortcuts window writing GNOME's custom shortcuts
// into the session's own dconf (a private bus and folders), read back with
// `gsettings` as GNOME's Settings and gnome-settings-daemon read them.
#include "platform/linux/hotkeys/DesktopOwnShortcuts.h"
#include "shortcuts/ShortcutsWindowController.h"

#include "intents/Commands.h"
#include "support/EventLoop.h"
#include "support/FakeAlertSound.h"
#include "support/FakeHotKeys.h"
#include "support/FakePasteboard.h"
#include "support/FakePreferences.h"
#include "support/Painting.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include <glib.h>
#include <gtest/gtest.h>

namespace velmora {
namespace {

using platform::DesktopShortcuts;
using platform::ScopedService;
using platform::linux_::commandLineFor;
using platform::linux_::DesktopOwnShortcuts;
using platform::linux_::DesktopSession;
using platform::linux_::gnomeAccelerator;
using platform::linux_::GnomeCustomShortcuts;
using platform::linux_::offerFor;
using Offer = DesktopShortcuts::Offer;

// Wayland and the portal are decided first: X11, or a portal that takes shortcuts, gives none
// whatever the desktop. Only then does the desktop's name count. It is matched as a whole entry of
// a colon-separated list, so "ubuntu:GNOME" counts as GNOME while "GNOME-Flashback" does not. An
// empty name falls through to the commands.
TEST(DesktopShortcutsOffer, OnlyWaylandSessionsWithoutThePortalGetOne)
{
    // The session's values are, in order: Wayland, the desktop's name, the portal's shortcuts, and
    // GNOME's schemas being installed.
    struct Case {
        DesktopSession session;
        Offer offer;
    } cases[] = {
        {{true, QStringLiteral("GNOME"), false, true}, Offer::customShortcuts},
        {{true, QStringLiteral("ubuntu:GNOME"), false, true}, Offer::customShortcuts},
        // Without its schemas GNOME's settings cannot be written: the commands.
        {{true, QStringLiteral("GNOME"), false, false}, Offer::commands},
        {{true, QStringLiteral("sway"), false, true}, Offer::commands},
        {{true, QStringLiteral("GNOME-Flashback"), false, true}, Offer::commands},
        {{true, QString(), false, false}, Offer::commands},
        // The portal takes them (GNOME 48, KDE Plasma), or X11 grabs work everywhere.
        {{true, QStringLiteral("GNOME"), true, true}, Offer::none},
        {{false, QStringLiteral("GNOME"), false, true}, Offer::none},
        {{false, QStringLiteral("sway"), false, false}, Offer::none},
    };
    // The message leaves out the schemas flag, so the two plain GNOME rows without the portal
    // print alike; the expected offer tells them apart.
    for (const Case& c : cases)
        EXPECT_EQ(offerFor(c.session), c.offer) << c.session.currentDesktop.toStdString() << " wayland "
                                                << c.session.wayland << " portal " << c.session.portalShortcuts;
}

// The flag picks the form of the line: with true it is the program's bare name, with false the
// full path, quoted. One quoting has to satisfy two readers, GLib's parser and a real shell, so
// the same line goes through both.
TEST(DesktopShortcutsCommandLine, NamesExactlyTheProgramForGLibAndForTheShell)
{
    EXPECT_EQ(commandLineFor(QStringLiteral("/usr/bin/velmora"), true, QStringLiteral("toggle")),
              QStringLiteral("velmora toggle"));

    // A program whose path reads as shell syntax: it is run as itself, with
    // the one argument, and nothing of its path is run.
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    // The name holds a single quote, both forms of command substitution, a semicolon, double
    // quotes and spaces, so quoting that misses one of them splits the path or runs part of it.
    const QString dir = base.filePath(QStringLiteral("it's $(touch pwned) `touch pwned` ; a \"dir\""));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString program = dir + QStringLiteral("/velmora");
    const QString record = base.filePath(QStringLiteral("ran"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Each argument is written with a bar after it, so "menu" alone records "menu|", and an extra
    // or split argument would show as another bar. The record's path comes through the
    // environment, which keeps it out of the command line under test.
    script.write("#!/bin/sh\nprintf '%s|' \"$@\" > \"$RECORD\"\n");
    // Closed before it is run: this flushes the text, and Linux refuses to execute a file that is
    // still open for writing.
    script.close();
    // A newly created file is not executable, and the line names the program directly, not as an
    // argument of sh.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);

    const QString line = commandLineFor(program, false, QStringLiteral("menu"));

    // As GNOME runs it: GLib's command-line parsing, no shell.
    gchar** argv = nullptr;
    // Splits by shell quoting rules but expands nothing, so a substitution would stay as plain
    // text here. On success the array belongs to the caller and ends with a null pointer, which
    // the loop below stops at.
    ASSERT_TRUE(g_shell_parse_argv(line.toUtf8().constData(), nullptr, &argv, nullptr)) << line.toStdString();
    QStringList parsed;
    for (gchar** arg = argv; *arg; ++arg)
        parsed << QString::fromUtf8(*arg);
    g_strfreev(argv);
    EXPECT_EQ(parsed, (QStringList{program, QStringLiteral("menu")}));

    // As sway's exec runs it: sh -c.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RECORD"), record);
    QProcess shell;
    shell.setProcessEnvironment(env);
    // A leaked "touch pwned" would create its file in the working directory, so that has to be the
    // folder checked at the end.
    shell.setWorkingDirectory(base.path());
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), line});
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    QFile ran(record);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(ran.readAll(), QByteArray("menu|"));
    EXPECT_FALSE(QFile::exists(base.filePath(QStringLiteral("pwned"))));
}

// The modifiers come out in a fixed order, with option written as Alt and command as Super. The
// key is written as its X keysym name: a space becomes "space", a comma "comma", "š" becomes
// "scaron". When no key name can be found, the whole result is empty, not the modifiers alone:
// control with "NoSuchKey" gives "", not "<Control>".
TEST(DesktopShortcutsGnome, AcceleratorsInGnomeNotation)
{
    struct Case {
        quint64 modifiers;
        const char* characters;
        const char* accelerator;
    } cases[] = {
        {modifier::control | modifier::option, "p", "<Control><Alt>p"},
        // Always in the same order, whatever the mask.
        {modifier::command | modifier::shift | modifier::option | modifier::control, "p",
         "<Control><Alt><Shift><Super>p"},
        {0, "F5", "F5"},
        {modifier::shift, "F12", "<Shift>F12"},
        {modifier::command, " ", "<Super>space"},
        {modifier::control, ",", "<Control>comma"},
        {modifier::control, "1", "<Control>1"},
        {modifier::option, "Home", "<Alt>Home"},
        {modifier::control, "š", "<Control>scaron"},
        {modifier::control, "", ""},
        {modifier::control, "NoSuchKey", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gnomeAccelerator(c.modifiers, QString::fromUtf8(c.characters)), QString::fromUtf8(c.accelerator))
            << c.characters;
}

// The folder that holds one subfolder per custom shortcut. The slash at the end matters: ids are
// appended straight to it, and GSettings paths must begin and end with one.
const QString entryBase = QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/");

// `gsettings get` of a key, as the desktop reads it.
QString gsettingsGet(const QString& schema, const QString& key)
{
    // A process of its own reads the value, so it sees what has reached dconf and not just what
    // this process has set.
    const test::CommandRun run =
        test::runCommand(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key}, QProcessEnvironment::systemEnvironment(), 10000);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The output is GVariant text, so a string arrives with its quotes: an empty one reads as two
    // single quotes. Expected values carry the quotes too; only the line's end is trimmed.
    return run.out.trimmed();
}

// An entry's schema has no fixed path, so gsettings needs it as "schema:path". The id
// "velmora-toggle" is read at entryBase + "velmora-toggle/".
QString entryGet(const QString& id, const QString& key)
{
    return gsettingsGet(QLatin1String(GnomeCustomShortcuts::entrySchema) + QLatin1Char(':') + entryBase + id +
                            QLatin1Char('/'),
                        key);
}

// The list holds the paths of the entries, not their contents. An entry's keys live apart from it,
// so tests check both.
QString listGet() { return gsettingsGet(QLatin1String(GnomeCustomShortcuts::listSchema), QStringLiteral("custom-keybindings")); }

// Opens the real shortcuts window over the real GNOME settings code, while preferences, hot keys
// and the alert sound are fakes. The session is handed in by each test, so the offer does not
// depend on the desktop the tests run under. The dconf database is shared by the tests, hence the
// clearing in SetUp.
class DesktopShortcutsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here leaves out the test's body, but TearDown still runs, with its pointers null.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(GnomeCustomShortcuts::isInstalled()) << "gnome-settings-daemon-common gives the schemas";
        // Each test starts from GNOME's defaults.
        GnomeCustomShortcuts gnome;
        // Resetting the list alone would leave the entries' own keys behind in dconf. Removing an
        // id that is not there must also succeed, as on a first run.
        for (const char* id : {"velmora-toggle", "velmora-menu"})
            ASSERT_TRUE(gnome.remove(QString::fromLatin1(id)));
        // Also drops entries that are not ours, such as the "custom0" one test puts in the list,
        // which removing our two ids would leave.
        ASSERT_EQ(test::runCommand(QStringLiteral("gsettings"),
                                   {QStringLiteral("reset"), QLatin1String(GnomeCustomShortcuts::listSchema),
                                    QStringLiteral("custom-keybindings")})
                      .exitCode,
                  0);
    }

    // Built in order of need: the desktop's service is in place before the hot key center and the
    // window that uses it. The session is copied into the callback, which outlives this call.
    void open(DesktopSession session)
    {
        desktop = std::make_unique<DesktopOwnShortcuts>(test::builtExecutable("velmora"), [session] { return session; });
        scoped = std::make_unique<ScopedService<DesktopShortcuts>>(*desktop);
        center = std::make_unique<HotKeyCenter>();
        center->loadAndRegister();
        controller = std::make_unique<ShortcutsWindowController>(*center);
        controller->showWindow();
        window = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("shortcutsWindow"))
                window = widget;
        }
        ASSERT_TRUE(window);
    }
    void TearDown() override
    {
        // The reverse of open: the window goes before the center it refers to, and the service's
        // scope ends last. The service object itself goes with the fixture.
        controller.reset();
        center.reset();
        scoped.reset();
    }

    void saveScreenshot(const QString& name)
    {
        // The native window exists only some time after showing, and a grab reads what is on the
        // screen, so the window must be exposed and painted first.
        ASSERT_TRUE(test::waitUntil([this] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        ASSERT_TRUE(test::paintShownWindows());
        const QString dir = QStringLiteral(VELMORA_BINARY_DIR "/artifacts");
        QDir().mkpath(dir);
        EXPECT_TRUE(window->screen()->grabWindow(window->winId()).save(dir + QLatin1Char('/') + name));
    }

    // Looked up anew on each call, so a test keeps no pointer across a change that may replace the
    // button. Null when the note has no such button, as with the commands.
    QPushButton* noteButton() const { return window->findChild<QPushButton*>(QStringLiteral("desktopNote.button")); }
    QString noteText() const
    {
        auto* label = window->findChild<QLabel*>(QStringLiteral("desktopNote.text"));
        // Without a label the text is empty, so a missing note fails the comparison instead of
        // crashing.
        return label ? label->text() : QString();
    }

    // The fakes are declared first and so destroyed last, after everything built on them.
    test::FakePreferences prefs;
    test::FakeAlertSound alert;
    test::FakeHotKeys keys;
    std::unique_ptr<DesktopOwnShortcuts> desktop;
    std::unique_ptr<ScopedService<DesktopShortcuts>> scoped;
    std::unique_ptr<HotKeyCenter> center;
    std::unique_ptr<ShortcutsWindowController> controller;
    QWidget* window = nullptr;
};

const KeyCombo ctrlAltP{35, modifier::control | modifier::option, QStringLiteral("p")};
const KeyCombo ctrlAltO{31, modifier::control | modifier::option, QStringLiteral("o")};
// The accelerator is made from the modifiers and the characters, so this one is written as
// "<Super>F5".
const KeyCombo superF5{96, modifier::command, QStringLiteral("F5")};

// Writing to GNOME is opt-in. Until the button is clicked, recording changes only Velmora's own
// shortcuts; after that, each change is written at once. When the last of our entries is gone, it
// is back to the start and needs a new click.
TEST_F(DesktopShortcutsWindowTest, GnomeGetsCustomShortcutsThatFollowTheWindow)
{
    // Someone's own custom shortcut is there already, and stays.
    const QString theirs = entryBase + QStringLiteral("custom0/");
    ASSERT_EQ(test::runCommand(QStringLiteral("gsettings"),
                               {QStringLiteral("set"), QLatin1String(GnomeCustomShortcuts::listSchema),
                                QStringLiteral("custom-keybindings"), QStringLiteral("['%1']").arg(theirs)})
                  .exitCode,
              0);

    open({true, QStringLiteral("GNOME"), false, true});
    EXPECT_EQ(noteText(), QStringLiteral("This desktop does not let programs take global shortcuts, but GNOME's "
                                         "keyboard settings can run Velmora's commands on these keys."));
    ASSERT_TRUE(noteButton());
    EXPECT_EQ(noteButton()->text(), QStringLiteral("Add to GNOME Keyboard Shortcuts"));
    // Nothing recorded yet: nothing to add.
    EXPECT_FALSE(noteButton()->isEnabled());

    controller->recorder(HotKeyAction::togglePlayback).startRecording();
    controller->recorder(HotKeyAction::togglePlayback).acceptCombo(ctrlAltP);
    // Recording alone writes nothing to the desktop's settings.
    EXPECT_EQ(listGet(), QStringLiteral("['%1']").arg(theirs));
    ASSERT_TRUE(noteButton() && noteButton()->isEnabled());

    noteButton()->click();
    // Two layers of quotes: the command itself has the path in single quotes, and since it
    // contains those, GVariant prints the whole string in double quotes. The name below has none
    // inside, so it is printed in single quotes.
    const QString command = QStringLiteral("'") + test::builtExecutable("velmora") + QStringLiteral("' toggle");
    // Ours is appended after the entry that was there, and the list is written back whole.
    EXPECT_EQ(listGet(), QStringLiteral("['%1', '%2velmora-toggle/']").arg(theirs, entryBase));
    EXPECT_EQ(entryGet(QStringLiteral("velmora-toggle"), QStringLiteral("name")), QStringLiteral("'Toggle radio stream'"));
    EXPECT_EQ(entryGet(QStringLiteral("velmora-toggle"), QStringLiteral("command")), QLatin1Char('"') + command + QLatin1Char('"'));
    EXPECT_EQ(entryGet(QStringLiteral("velmora-toggle"), QStringLiteral("binding")), QStringLiteral("'<Control><Alt>p'"));
    ASSERT_TRUE(noteButton());
    EXPECT_EQ(noteButton()->text(), QStringLiteral("Added to GNOME Keyboard Shortcuts"));
    EXPECT_FALSE(noteButton()->isEnabled());
    EXPECT_EQ(alert.beeps, 0);
    saveScreenshot(QStringLiteral("shortcuts-window-gnome.png"));

    // Recorded now, the menu's shortcut joins; re-recorded, the toggle's follows.
    controller->recorder(HotKeyAction::showMenu).startRecording();
    // No click this time: the toggle's entry is already in the list, so the menu's is added as
    // soon as it is recorded.
    controller->recorder(HotKeyAction::showMenu).acceptCombo(superF5);
    EXPECT_EQ(entryGet(QStringLiteral("velmora-menu"), QStringLiteral("binding")), QStringLiteral("'<Super>F5'"));
    EXPECT_EQ(entryGet(QStringLiteral("velmora-menu"), QStringLiteral("name")), QStringLiteral("'Open Velmora'"));
    EXPECT_EQ(entryGet(QStringLiteral("velmora-menu"), QStringLiteral("command")),
              QStringLiteral("\"'") + test::builtExecutable("velmora") + QStringLiteral("' menu\""));
    controller->recorder(HotKeyAction::togglePlayback).startRecording();
    controller->recorder(HotKeyAction::togglePlayback).acceptCombo(ctrlAltO);
    EXPECT_EQ(entryGet(QStringLiteral("velmora-toggle"), QStringLiteral("binding")), QStringLiteral("'<Control><Alt>o'"));

    // Cleared, an entry goes, and the user's own stays.
    controller->recorder(HotKeyAction::togglePlayback).startRecording();
    controller->recorder(HotKeyAction::togglePlayback).acceptCombo(std::nullopt);
    EXPECT_EQ(listGet(), QStringLiteral("['%1', '%2velmora-menu/']").arg(theirs, entryBase));
    // Removal resets the entry's keys as well as taking its path off the list, so they read as the
    // schema's empty defaults.
    EXPECT_EQ(entryGet(QStringLiteral("velmora-toggle"), QStringLiteral("binding")), QStringLiteral("''"));
    EXPECT_EQ(entryGet(QStringLiteral("velmora-toggle"), QStringLiteral("command")), QStringLiteral("''"));
    controller->recorder(HotKeyAction::showMenu).startRecording();
    controller->recorder(HotKeyAction::showMenu).acceptCombo(std::nullopt);
    EXPECT_EQ(listGet(), QStringLiteral("['%1']").arg(theirs));
    // With none of ours left, the button offers to add them again.
    ASSERT_TRUE(noteButton());
    EXPECT_EQ(noteButton()->text(), QStringLiteral("Add to GNOME Keyboard Shortcuts"));

    // Not added, a change stays out of the desktop's settings.
    controller->recorder(HotKeyAction::showMenu).startRecording();
    controller->recorder(HotKeyAction::showMenu).acceptCombo(superF5);
    // The earlier click no longer counts once both entries were cleared.
    EXPECT_EQ(listGet(), QStringLiteral("['%1']").arg(theirs));
    EXPECT_EQ(alert.beeps, 0);
}

TEST_F(DesktopShortcutsWindowTest, ElsewhereTheCommandsAreShownToCopy)
{
    test::FakePasteboard clipboard;
    // The schemas are installed here too, yet the desktop is not GNOME, so the commands are
    // offered.
    open({true, QStringLiteral("sway"), false, true});
    EXPECT_EQ(noteText(), QStringLiteral("This desktop does not let programs take global shortcuts: bind these "
                                         "commands to keys in its own settings."));
    EXPECT_FALSE(noteButton());
    const QString program = QStringLiteral("'") + test::builtExecutable("velmora") + QStringLiteral("'");
    // In the order of the numbered widgets: 0 is the toggle, 1 the menu.
    const QString expected[] = {program + QStringLiteral(" toggle"), program + QStringLiteral(" menu")};
    for (int i = 0; i < 2; ++i) {
        auto* line = window->findChild<QLineEdit*>(QStringLiteral("desktopNote.command.%1").arg(i));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text(), expected[i]);
        EXPECT_TRUE(line->isReadOnly());
        // Asks whether the line shows whenever its window does, which catches a hidden line
        // without waiting for the window to appear.
        EXPECT_TRUE(line->isVisibleTo(window));
        auto* copy = window->findChild<QPushButton*>(QStringLiteral("desktopNote.copy.%1").arg(i));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->text(), QStringLiteral("Copy"));
        copy->click();
        // Checked after each click, so the second copy must replace the first.
        EXPECT_EQ(clipboard.contents, expected[i]);
    }
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("desktopNote.command.0"))->accessibleName(),
              QStringLiteral("Toggle radio stream"));
    // Nothing was written to GNOME's settings.
    EXPECT_EQ(listGet(), QStringLiteral("@as []"));
    saveScreenshot(QStringLiteral("shortcuts-window-commands.png"));
}

TEST_F(DesktopShortcutsWindowTest, WhereProgramsTakeShortcutsThereIsNoNote)
{
    open({false, QStringLiteral("GNOME"), false, true});
    // The search finds hidden widgets too, so the note must not exist at all.
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("desktopNote")));
}

} // namespace
} // namespace velmora
