// SPDX-License-Identifier: GPL-3.0-or-later
// Global shortcuts through the desktop portal, against the real
// xdg-desktop-portal frontend and a desktop backend of the tests' own: what is
// bound and when, presses, refusals, the desktop's own triggers, and which
// service a session gets.
#include "app/AppDelegate.h"
#include "platform/linux/hotkeys/HotKeyBackend.h"
#include "platform/linux/hotkeys/PortalHotKeys.h"
#include "platform/linux/hotkeys/XcbHotKeys.h"
#include "platform/linux/hotkeys/XdgShortcuts.h"
#include "platform/Strings.h"
#include "playback/Player.h"

#include "AppDelegateFakes.h"

#include "support/BusRoundTrip.h"
#include "support/EventLoop.h"
#include "support/FakePreferences.h"
#include "support/NotificationServer.h"
#include "support/PortalDesktop.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using platform::HotKeys;
using platform::linux_::HotKeySession;
using platform::linux_::PortalHotKeys;
using platform::linux_::XcbHotKeys;
using test::PortalDesktop;

// The tests share these combos, but several of them pass the key codes 35 and 96 as plain numbers
// when they register a grab of their own. A changed key code here has to be changed there too.
const KeyCombo ctrlAltP{35, modifier::control | modifier::option, QStringLiteral("p")};
const KeyCombo f5{96, 0, QStringLiteral("F5")};
const KeyCombo superF5{96, modifier::command, QStringLiteral("F5")};
// The character of this combo is a blank, yet its trigger must read "CTRL+SHIFT+space": the key
// goes out by name, and the modifiers come in the fixed order Ctrl, Alt, Shift, Logo, however they
// were combined here.
const KeyCombo shiftCtrlSpace{49, modifier::shift | modifier::control, QStringLiteral(" ")};

// Every log line while it lives.
class LogCapture {
public:
    // Qt takes a plain function as its handler, so the handler and the list are static. Keep one
    // capture alive at a time, since a second would share the list. While it lives, the lines are
    // not passed on to the previous handler, which is why some checks print the list when they
    // fail.
    LogCapture() { previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture()
    {
        // The old handler goes back first, so that no message can be appended after the list is
        // cleared. The next capture then starts with an empty list, as the constructor does not
        // clear it.
        qInstallMessageHandler(previous);
        lines.clear();
    }
    // Counts lines, not occurrences: a line that has the text twice counts once. It covers
    // everything since the capture began, so a test that expects 1 also proves that the line was
    // not repeated.
    static int count(const QString& part)
    {
        return int(std::count_if(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(part); }));
    }
    static inline QStringList lines;

private:
    // The severity is dropped, so a count takes in debug output as well as warnings.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { lines << message; }
    QtMessageHandler previous = nullptr;
};

TEST(XdgShortcutsTest, TriggersInTheXdgFormatAndTheDesktopsOwnTexts)
{
    using platform::linux_::namesTrigger;
    using platform::linux_::xdgTrigger;
    // xdgTrigger takes modifiers in the converted form that registerHotKey takes as well, not the
    // modifier values a KeyCombo holds, hence the conversion first. Without modifiers the key name
    // stands alone, with no leading plus sign.
    EXPECT_EQ(xdgTrigger(HotKeyCenter::carbonModifiers(ctrlAltP.modifiers), QStringLiteral("p")), "CTRL+ALT+p");
    EXPECT_EQ(xdgTrigger(0, QStringLiteral("F5")), "F5");
    EXPECT_EQ(xdgTrigger(HotKeyCenter::carbonModifiers(modifier::all), QStringLiteral("Return")),
              "CTRL+ALT+SHIFT+LOGO+Return");

    // A row pairs the text a desktop reports with the trigger it was asked for, and says whether
    // both name the same keys.
    struct Case {
        const char* desktop;
        const char* asked;
        bool same;
    };
    // Spelling, case and order of modifiers may differ, and Meta and Super both mean LOGO. The set
    // of modifiers must match exactly: "CTRL+p" is no match for "CTRL+ALT+p", nor "F5" for
    // "SHIFT+F5". Free text and an empty text match nothing here.
    const Case cases[] = {
        {"CTRL+ALT+p", "CTRL+ALT+p", true},
        {"Ctrl+Alt+P", "CTRL+ALT+p", true},        // KDE's way
        {"<Control><Alt>p", "CTRL+ALT+p", true},   // GTK's way
        {"Alt+Ctrl+p", "CTRL+ALT+p", true},        // order does not matter
        {"Meta+F5", "LOGO+F5", true},
        {"Super+space", "LOGO+space", true},
        {"Ctrl+Shift+R", "CTRL+ALT+p", false},
        {"CTRL+p", "CTRL+ALT+p", false},
        {"F5", "SHIFT+F5", false},
        {"Press Ctrl and P", "CTRL+p", false},      // not a trigger at all
        {"", "F5", false},
        {"Hyper+p", "CTRL+p", false},
    };
    // The desktop's text is printed on a failure, because the line number alone would not tell
    // which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(namesTrigger(QString::fromUtf8(c.desktop), QString::fromUtf8(c.asked)), c.same) << c.desktop;

    EXPECT_EQ(platform::linux_::cleanDesktopText(QStringLiteral(" Ctrl+\u202eR\n\x01 ")), "Ctrl+R");
    // Length is bounded as well: 200 characters come back as 64, so a long text from the desktop
    // cannot fill the window or the menu.
    EXPECT_EQ(platform::linux_::cleanDesktopText(QString(200, QLatin1Char('x'))).size(), 64);
}

// The program with its hot keys on the portal of a test desktop.
class PortalShortcutsTest : public ::testing::Test, protected test::AppDelegateFakes {
protected:
    // A skip or a failed assertion here leaves keys and app null, and TearDown still runs after
    // it, so TearDown has to cope with both being null.
    void SetUp() override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(desktop.isRunning()) << desktop.error().toStdString();
        // The portal service gets an X11 service to fall back on. It is installed before start()
        // creates the AppDelegate, so the program finds this one. install() is given a bare
        // pointer, and the fixture's keys member keeps the ownership.
        keys = std::make_unique<PortalHotKeys>(desktop.clientBus(), std::make_unique<XcbHotKeys>());
        HotKeys::install(keys.get());
    }
    void TearDown() override
    {
        // The program goes first, while the service it registered with is still there. Then the
        // installed pointer is cleared, and only after that is the object behind it destroyed, so
        // the pointer never dangles.
        app.reset();
        HotKeys::install(nullptr);
        keys.reset();
    }

    // Call this before start(), which is when the program loads its combos. It writes the same
    // dictionary form that the tests later expect to find stored.
    void store(HotKeyAction action, const KeyCombo& combo)
    {
        prefs.values.insert(HotKeyCenter::preferenceKey(action), HotKeyCenter::dictionaryFromCombo(combo));
    }
    // A test that starts the program twice has to take down the first one, and its hot keys,
    // before it calls this again.
    void start()
    {
        app = std::make_unique<AppDelegate>();
        app->applicationDidFinishLaunching();
    }
    // What the program does on a later turn of its loop has reached the portal,
    // and what the portal answered (or sent) before now has reached the program.
    bool settled()
    {
        // Meant for checks that something did not happen, where there is no condition to wait for.
        // The first turn lets deferred calls go out, the round trip lets the portal handle them,
        // and the last turn delivers its answers. A step that fails ends the chain with false.
        return test::nextTurn() && desktop.roundTrip() && test::nextTurn();
    }
    // The count is the total since the test desktop came up, and refused binds are part of it. The
    // desktop sees a bind before its answer reaches the program, so the count alone is not enough
    // and isBinding() must have ended too. More binds than asked for also pass, so tests that need
    // an exact number compare the size themselves.
    bool waitForBinds(std::size_t count)
    {
        return test::waitUntil([&] { return desktop.binds().size() >= count && !keys->isBinding(); });
    }
    // The last bind: preferred trigger by shortcut id.
    QHash<QString, QString> lastBind() const
    {
        // Empty when nothing has been bound yet. A shortcut sent without a preferred trigger
        // appears with an empty string, and since this is a hash, comparisons ignore the order of
        // the shortcuts.
        QHash<QString, QString> triggers;
        const auto binds = desktop.binds();
        if (!binds.empty()) {
            for (const auto& shortcut : binds.back().shortcuts)
                triggers.insert(shortcut.id, shortcut.properties.value(QStringLiteral("preferred_trigger")).toString());
        }
        return triggers;
    }
    bool playing() const { return app->stationManager().player().isPlaying(); }
    // Shows the shortcuts window as a side effect, and needs a started program. The reference
    // belongs to that window.
    ShortcutRecorder& recorder(HotKeyAction action)
    {
        app->showShortcuts();
        return app->shortcutsWindow()->recorder(action);
    }
    // Records through the window, as the user does.
    bool record(HotKeyAction action, const std::optional<KeyCombo>& combo)
    {
        // With no combo, the Delete key is sent, which clears the shortcut.
        ShortcutRecorder& button = recorder(action);
        button.startRecording();
        if (combo)
            button.recordKeyEvent({combo->keyCode, combo->modifiers, combo->characters});
        else
            button.recordKeyEvent({keycode::deleteKey, 0, QStringLiteral("\b")});
        // True means only that the recorder has stopped listening. The desktop answers later, so a
        // combo it goes on to refuse gives true here as well.
        return !button.isRecording();
    }
    // Empty when the preference does not exist, which is how the tests see that a shortcut was
    // cleared.
    std::optional<QJsonValue> stored(HotKeyAction action) const
    {
        return prefs.value(HotKeyCenter::preferenceKey(action));
    }

    // Declared first so that it is destroyed last: the hot keys use a bus connection that it
    // supplies, and the program uses the hot keys.
    PortalDesktop desktop;
    std::unique_ptr<PortalHotKeys> keys;
    std::unique_ptr<AppDelegate> app;
};

TEST_F(PortalShortcutsTest, BindsTheStoredCombosAtStartAndHoldsNoX11Grab)
{
    store(HotKeyAction::togglePlayback, ctrlAltP);
    store(HotKeyAction::showMenu, f5);
    start();
    ASSERT_TRUE(waitForBinds(1)) << desktop.frontendLog().toStdString();
    // Waits out a possible further bind, so that the exact counts below would catch it.
    ASSERT_TRUE(settled());

    // One session, one bind with both shortcuts.
    EXPECT_EQ(desktop.sessionsCreated(), 1);
    ASSERT_EQ(desktop.binds().size(), 1u);
    const PortalDesktop::Bind bind = desktop.binds().front();
    EXPECT_EQ(bind.session, keys->sessionHandle());
    // The 1.16 frontend asks for no app id of a program outside a sandbox.
    EXPECT_EQ(bind.appId, "");
    // The order is part of the check: the toggle comes first, then the menu.
    ASSERT_EQ(bind.shortcuts.size(), 2);
    EXPECT_EQ(bind.shortcuts[0].id, "togglePlayback");
    EXPECT_EQ(bind.shortcuts[0].properties.value("preferred_trigger").toString(), "CTRL+ALT+p");
    EXPECT_EQ(bind.shortcuts[0].properties.value("description").toString(), "Toggle radio stream");
    EXPECT_EQ(bind.shortcuts[1].id, "showMenu");
    EXPECT_EQ(bind.shortcuts[1].properties.value("preferred_trigger").toString(), "F5");
    EXPECT_EQ(bind.shortcuts[1].properties.value("description").toString(), "Open Velmora");
    EXPECT_EQ(app->hotKeys().combos().size(), 2u);
    // The session was created with the same shortcuts, under the program's own token.
    ASSERT_EQ(desktop.sessionShortcuts().size(), 1u);
    // The shortcuts travel twice, once with the creation of the session and once with the bind,
    // and both must carry the same ids and triggers.
    const auto created = desktop.sessionShortcuts().front();
    ASSERT_EQ(created.size(), 2);
    EXPECT_EQ(created[0].id, "togglePlayback");
    EXPECT_EQ(created[0].properties.value("preferred_trigger").toString(), "CTRL+ALT+p");
    EXPECT_EQ(created[1].id, "showMenu");
    EXPECT_EQ(created[1].properties.value("description").toString(), "Open Velmora");
    EXPECT_TRUE(keys->sessionHandle().endsWith("/app_velmora_Velmora")) << keys->sessionHandle().toStdString();

    // Nothing of ours holds the keys on the X server: another client can grab them.
    XcbHotKeys other;
    // Checked first, so that a failed grab below cannot come from this second client having no X
    // server to talk to.
    ASSERT_TRUE(other.isAvailable());
    // The X server lets one client at a time grab a key with given modifiers. These grabs
    // therefore succeed only if the program has not taken the same keys beside the portal.
    const auto first = other.registerHotKey(35, HotKeyCenter::carbonModifiers(ctrlAltP.modifiers), {1, 1});
    const auto second = other.registerHotKey(96, 0, {1, 2});
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

TEST_F(PortalShortcutsTest, WithoutStoredCombosNothingIsBound)
{
    start();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(keys->isBinding());
    // Not even an empty session is created, so a user without shortcuts causes no request that the
    // desktop could show.
    EXPECT_EQ(desktop.sessionsCreated(), 0);
    EXPECT_TRUE(desktop.binds().empty());
}

TEST_F(PortalShortcutsTest, ActivatedTogglesTheRadioAndOpensTheMenu)
{
    store(HotKeyAction::togglePlayback, ctrlAltP);
    store(HotKeyAction::showMenu, f5);
    start();
    ASSERT_TRUE(waitForBinds(1));

    // Activated and then Deactivated: one toggle per press.
    desktop.press(QStringLiteral("togglePlayback"));
    // Each wait is for the opposite state of the one before, so a press that toggled twice would
    // end where it began and fail here or at the check after settled().
    ASSERT_TRUE(test::waitUntil([&] { return playing(); }));
    desktop.press(QStringLiteral("togglePlayback"));
    ASSERT_TRUE(test::waitUntil([&] { return !playing(); }));
    ASSERT_TRUE(settled()); // the Deactivated after it
    EXPECT_FALSE(playing());

    desktop.press(QStringLiteral("showMenu"));
    // The status item is a fake that counts clicks, so opening the menu by shortcut shows up as
    // one click.
    ASSERT_TRUE(test::waitUntil([&] { return statusBar.last->clicks == 1; }));

    // Ids that are not ours do nothing.
    desktop.press(QStringLiteral("quit"));
    // An unknown id should have no effect, so there is nothing to wait for. After a full round
    // trip the signal has surely arrived and been ignored.
    ASSERT_TRUE(settled());
    EXPECT_FALSE(playing());
    EXPECT_EQ(statusBar.last->clicks, 1);

    // While the menu is open a press does what the combo does in the menu on
    // X11: the Stop row's action, after the menu has closed. The shortcuts stay bound.
    desktop.press(QStringLiteral("togglePlayback"));
    ASSERT_TRUE(test::waitUntil([&] { return playing(); }));
    platform::Menu& menu = app->menubar().menu();
    // Nothing is really shown with the fake status bar, so the test tells the menu itself that it
    // is opening. That is what suspends the hot keys.
    menu.willOpen();
    ASSERT_TRUE(app->hotKeys().isSuspended());
    desktop.press(QStringLiteral("togglePlayback"));
    ASSERT_TRUE(test::waitUntil([&] { return !menu.isOpen(); }));
    EXPECT_FALSE(playing());
    EXPECT_FALSE(app->hotKeys().isSuspended());
    // The open-menu shortcut closes it, and only that.
    menu.willOpen();
    desktop.press(QStringLiteral("showMenu"));
    ASSERT_TRUE(test::waitUntil([&] { return !menu.isOpen(); }));
    EXPECT_FALSE(playing());
    // Still one click: the press closed the menu and did not also open it again through the status
    // item.
    EXPECT_EQ(statusBar.last->clicks, 1);
    // Suspending and resuming sent nothing to the desktop. The portal set stays bound throughout,
    // unlike X11 grabs, which are let go while the menu is open.
    EXPECT_EQ(desktop.binds().size(), 1u);
    desktop.press(QStringLiteral("togglePlayback"));
    EXPECT_TRUE(test::waitUntil([&] { return playing(); }));

    // While a recorder listens, the press is the combo offered to it.
    ShortcutRecorder& toggle = recorder(HotKeyAction::togglePlayback);
    toggle.startRecording();
    desktop.press(QStringLiteral("togglePlayback"));
    ASSERT_TRUE(test::waitUntil([&] { return !toggle.isRecording(); }));
    // Still playing, so the press went to the recorder and did not toggle. The combo offered is
    // the one already bound, so no new bind follows either.
    EXPECT_TRUE(playing());
    EXPECT_EQ(desktop.binds().size(), 1u);
}

TEST_F(PortalShortcutsTest, ReRecordingBindsAgainAndClearingUnbinds)
{
    store(HotKeyAction::togglePlayback, ctrlAltP);
    start();
    ASSERT_TRUE(waitForBinds(1));
    EXPECT_EQ(lastBind(), (QHash<QString, QString>{{"togglePlayback", "CTRL+ALT+p"}}));
    // Kept for comparison. The path is built from the program's fixed token, so a later session
    // has the same one, and only the counts of created and closed sessions tell the two apart.
    const QString first = keys->sessionHandle();

    ASSERT_TRUE(record(HotKeyAction::showMenu, superF5));
    ASSERT_TRUE(waitForBinds(2));
    // A bind always carries the whole set here, including the shortcut that did not change.
    EXPECT_EQ(lastBind(), (QHash<QString, QString>{{"togglePlayback", "CTRL+ALT+p"}, {"showMenu", "LOGO+F5"}}));
    // The set was bound anew in a new session under the same token; the old one is closed.
    EXPECT_EQ(keys->sessionHandle(), first);
    EXPECT_EQ(desktop.sessionsCreated(), 2);
    EXPECT_EQ(desktop.sessionsClosed(), 1);
    EXPECT_EQ(desktop.openSessions(), QStringList{first});

    ASSERT_TRUE(record(HotKeyAction::togglePlayback, shiftCtrlSpace));
    ASSERT_TRUE(waitForBinds(3));
    EXPECT_EQ(lastBind(), (QHash<QString, QString>{{"togglePlayback", "CTRL+SHIFT+space"}, {"showMenu", "LOGO+F5"}}));
    desktop.press(QStringLiteral("togglePlayback"));
    EXPECT_TRUE(test::waitUntil([&] { return playing(); }));

    ASSERT_TRUE(record(HotKeyAction::togglePlayback, std::nullopt));
    ASSERT_TRUE(waitForBinds(4));
    EXPECT_EQ(lastBind(), (QHash<QString, QString>{{"showMenu", "LOGO+F5"}}));
    // Clearing removes the preference as well, so the shortcut does not return at the next start.
    EXPECT_FALSE(stored(HotKeyAction::togglePlayback));

    // Nothing left: the session is closed and nothing is bound anew.
    ASSERT_TRUE(record(HotKeyAction::showMenu, std::nullopt));
    // The closing is waited for first. The settled() after it gives a wrongly sent fifth bind the
    // time to arrive, so the count of four means something.
    EXPECT_TRUE(test::waitUntil([&] { return desktop.openSessions().isEmpty(); }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(desktop.binds().size(), 4u);
    EXPECT_TRUE(keys->sessionHandle().isEmpty());
    EXPECT_EQ(alert.beeps, 0);
}

TEST_F(PortalShortcutsTest, ARefusalBeepsAndLeavesWhatTheDesktopHadAcceptedWorking)
{
    store(HotKeyAction::togglePlayback, ctrlAltP);
    start();
    ASSERT_TRUE(waitForBinds(1));

    // The refusal is used up by one bind; the bind after it is accepted again, as the next tests
    // rely on.
    desktop.refuseBinds(1);
    // The same recorder is looked at before and after the refusal, to see that an open window goes
    // back to the old combo by itself.
    ShortcutRecorder& toggle = recorder(HotKeyAction::togglePlayback);
    ASSERT_TRUE(record(HotKeyAction::togglePlayback, superF5));
    ASSERT_TRUE(test::waitUntil([&] { return alert.beeps == 1; }));
    // The new combo is undone everywhere it could be seen: in the registered set, the preferences,
    // the recorder and the menu row.
    EXPECT_EQ(app->hotKeys().combo(HotKeyAction::togglePlayback), ctrlAltP);
    EXPECT_EQ(stored(HotKeyAction::togglePlayback), QJsonValue(HotKeyCenter::dictionaryFromCombo(ctrlAltP)));
    EXPECT_EQ(toggle.combo, ctrlAltP);
    EXPECT_EQ(toggle.title(), "Ctrl+Alt+P");
    EXPECT_EQ(app->menubar().stopItem().keyEquivalent(), QStringLiteral("p"));
    // The previous combo is in a session again, which the desktop still knows:
    // not bound anew, and it works.
    ASSERT_TRUE(test::waitUntil([&] { return !keys->isBinding() && !keys->sessionHandle().isEmpty(); }));
    // Two binds: the one at the start and the refused one. The old set is working again without a
    // third, because the desktop still lists it for the new session.
    EXPECT_EQ(desktop.binds().size(), 2u);
    desktop.press(QStringLiteral("togglePlayback"));
    EXPECT_TRUE(test::waitUntil([&] { return playing(); }));

    // A refused second shortcut: that action is left without one, and the
    // first one still toggles.
    desktop.refuseBinds(1);
    ASSERT_TRUE(record(HotKeyAction::showMenu, f5));
    // The beeps add up over the test, so the second refusal makes two.
    ASSERT_TRUE(test::waitUntil([&] { return alert.beeps == 2; }));
    // This action had no earlier combo to go back to, so it ends up with none, both in memory and
    // in the preferences.
    EXPECT_FALSE(app->hotKeys().combo(HotKeyAction::showMenu));
    EXPECT_FALSE(stored(HotKeyAction::showMenu));
    EXPECT_EQ(recorder(HotKeyAction::showMenu).title(), "Record shortcut");
    // The handle is checked too, since isBinding() is also false when there is no session at all,
    // and a press would then go nowhere.
    ASSERT_TRUE(test::waitUntil([&] { return !keys->isBinding() && !keys->sessionHandle().isEmpty(); }));
    desktop.press(QStringLiteral("togglePlayback"));
    EXPECT_TRUE(test::waitUntil([&] { return !playing(); }));
    EXPECT_EQ(app->hotKeys().combo(HotKeyAction::togglePlayback), ctrlAltP);
}

TEST_F(PortalShortcutsTest, WhereTheDesktopForgetsClosedSessionsTheAcceptedSetIsBoundAgainAfterARefusal)
{
    // From here on, a closed session's shortcuts are lost, so the set accepted earlier cannot
    // simply be found again in a new session.
    desktop.forgetShortcuts();
    store(HotKeyAction::togglePlayback, ctrlAltP);
    start();
    ASSERT_TRUE(waitForBinds(1));
    desktop.refuseBinds(1);
    ASSERT_TRUE(record(HotKeyAction::showMenu, f5));
    ASSERT_TRUE(test::waitUntil([&] { return alert.beeps == 1; }));
    // The three binds are the one at the start, the refused one with both shortcuts, and the one
    // that restores the toggle alone.
    ASSERT_TRUE(waitForBinds(3));
    EXPECT_EQ(lastBind(), (QHash<QString, QString>{{"togglePlayback", "CTRL+ALT+p"}}));
    desktop.press(QStringLiteral("togglePlayback"));
    EXPECT_TRUE(test::waitUntil([&] { return playing(); }));
}

TEST_F(PortalShortcutsTest, ASecondStartFindsTheShortcutsKnownAndBindsNothing)
{
    store(HotKeyAction::togglePlayback, ctrlAltP);
    store(HotKeyAction::showMenu, f5);
    start();
    ASSERT_TRUE(waitForBinds(1));
    const QString first = keys->sessionHandle();

    // The program quits and starts again: same token, same session path.
    app.reset();
    HotKeys::install(nullptr);
    keys.reset();
    // The next session will have the same path, so the old one must be gone first. Otherwise the
    // handle compared below could not be told from a leftover.
    ASSERT_TRUE(test::waitUntil([&] { return desktop.openSessions().isEmpty(); }));
    keys = std::make_unique<PortalHotKeys>(desktop.clientBus(), std::make_unique<XcbHotKeys>());
    HotKeys::install(keys.get());
    start();
    // The program lists the known shortcuts once per start, before it decides whether to bind. The
    // first list found nothing and led to a bind; the second finds both, so the bind count stays
    // at one.
    ASSERT_TRUE(test::waitUntil([&] { return desktop.lists() == 2 && !keys->isBinding(); }));
    EXPECT_EQ(keys->sessionHandle(), first);
    ASSERT_TRUE(settled());
    EXPECT_EQ(desktop.binds().size(), 1u);
    EXPECT_EQ(app->hotKeys().combos().size(), 2u);
    desktop.press(QStringLiteral("togglePlayback"));
    EXPECT_TRUE(test::waitUntil([&] { return playing(); }));

    // A change the user makes is bound.
    ASSERT_TRUE(record(HotKeyAction::showMenu, superF5));
    ASSERT_TRUE(waitForBinds(2));
    EXPECT_EQ(lastBind(), (QHash<QString, QString>{{"togglePlayback", "CTRL+ALT+p"}, {"showMenu", "LOGO+F5"}}));
}

TEST_F(PortalShortcutsTest, AnAnswerThatLeavesAShortcutOutRefusesThatOne)
{
    store(HotKeyAction::togglePlayback, ctrlAltP);
    store(HotKeyAction::showMenu, f5);
    // The bind as a whole succeeds, but the answer does not name this shortcut.
    desktop.leaveOut(QStringLiteral("showMenu"));
    LogCapture log;
    start();
    ASSERT_TRUE(waitForBinds(1));
    // One missing shortcut is no reason to give up the portal. Only that action loses its combo,
    // whereas a refusal of the whole first bind leads to X11 grabs.
    EXPECT_EQ(keys->mode(), PortalHotKeys::Mode::portal);
    EXPECT_EQ(app->hotKeys().combo(HotKeyAction::togglePlayback), ctrlAltP);
    EXPECT_FALSE(app->hotKeys().combo(HotKeyAction::showMenu));
    EXPECT_TRUE(app->menubar().closeItem().keyEquivalent().isEmpty());
    // Off for this run, tried again at the next start.
    EXPECT_TRUE(stored(HotKeyAction::showMenu));
    EXPECT_EQ(LogCapture::count(QStringLiteral("did not take the global shortcut showMenu")), 1)
        << LogCapture::lines.join('\n').toStdString();
    // No beep, since the user has not just recorded anything. The log line is the only notice.
    EXPECT_EQ(alert.beeps, 0);
}

bool xdotool(const QStringList& arguments)
{
    // Blocks without running the event loop, so the effect of the keys has to be waited for
    // afterwards. False covers a missing xdotool, a crash, a nonzero exit code and a run of over
    // ten seconds.
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

TEST_F(PortalShortcutsTest, ARefusalAtStartGivesTheX11Grabs)
{
    store(HotKeyAction::togglePlayback, ctrlAltP);
    desktop.refuseBinds(1);
    LogCapture log;
    start();
    // The desktop has accepted nothing so far, so there is no earlier set to return to, and the
    // fallback service takes over.
    ASSERT_TRUE(test::waitUntil([&] { return keys->mode() == PortalHotKeys::Mode::grabs; }));
    EXPECT_EQ(desktop.binds().size(), 1u);
    // The fallback takes the same combo, so the user's choice and the text in the menu stay as
    // they were.
    EXPECT_EQ(app->hotKeys().combo(HotKeyAction::togglePlayback), ctrlAltP);
    EXPECT_EQ(app->menubar().stopItem().keyEquivalent(), QStringLiteral("p"));
    EXPECT_EQ(LogCapture::count(QStringLiteral("X11 key grabs")), 1) << LogCapture::lines.join('\n').toStdString();
    EXPECT_EQ(LogCapture::count(QStringLiteral("response 1")), 1);
    EXPECT_EQ(alert.beeps, 0);

    // Ours on the X server: another client cannot have it, and the key toggles.
    XcbHotKeys other;
    // The opposite of the check in the portal mode: the program itself now holds the key, so a
    // second client is turned down.
    EXPECT_FALSE(other.registerHotKey(35, HotKeyCenter::carbonModifiers(ctrlAltP.modifiers), {1, 1}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+p")}));
    EXPECT_TRUE(test::waitUntil([&] { return playing(); }));
    // Grabs are dropped while the menu is open, so that it gets the keys.
    app->menubar().menu().willOpen();
    // There is no wait before this, so the grab has to be released within willOpen() and not on a
    // later turn.
    EXPECT_TRUE(other.registerHotKey(35, HotKeyCenter::carbonModifiers(ctrlAltP.modifiers), {1, 1}));
}

TEST_F(PortalShortcutsTest, TheWindowShowsTheDesktopsOwnTrigger)
{
    store(HotKeyAction::togglePlayback, ctrlAltP);
    store(HotKeyAction::showMenu, f5);
    // Set before the start, so that the very first answer carries the desktop's texts.
    desktop.setTriggerDescription(QStringLiteral("togglePlayback"), QStringLiteral("Ctrl+Shift+R"));
    desktop.setTriggerDescription(QStringLiteral("showMenu"), QStringLiteral("F5")); // the one asked for
    start();
    ASSERT_TRUE(waitForBinds(1));
    // The desktop's text can arrive after the bind has ended, so it is waited for on its own.
    ASSERT_TRUE(test::waitUntil([&] { return !app->hotKeys().desktopTrigger(HotKeyAction::togglePlayback).isEmpty(); }));
    EXPECT_EQ(recorder(HotKeyAction::togglePlayback).title(), "Ctrl+Shift+R");
    EXPECT_EQ(recorder(HotKeyAction::showMenu).title(), "F5");
    // The menu shows the same text at its row.
    EXPECT_EQ(app->menubar().stopItem().keyEquivalentDisplay(), "Ctrl+Shift+R");
    EXPECT_EQ(app->menubar().closeItem().keyEquivalentDisplay(), f5.displayString());
    // The stored combo stays what the user recorded.
    EXPECT_EQ(app->hotKeys().combo(HotKeyAction::togglePlayback), ctrlAltP);
    EXPECT_EQ(stored(HotKeyAction::togglePlayback), QJsonValue(HotKeyCenter::dictionaryFromCombo(ctrlAltP)));

    // Changed later in the desktop's settings, and back.
    desktop.changeShortcut(QStringLiteral("showMenu"), QStringLiteral("Super+\x01M"));
    // The control character is stripped on the way, so the title reads "Super+M". In the literal,
    // \x01 ends before the M only because M is no hexadecimal digit; a letter from A to F would be
    // read as part of the escape.
    ASSERT_TRUE(test::waitUntil([&] { return recorder(HotKeyAction::showMenu).title() == "Super+M"; }));
    desktop.changeShortcut(QStringLiteral("togglePlayback"), QStringLiteral("Ctrl+Alt+P"));
    ASSERT_TRUE(test::waitUntil([&] { return recorder(HotKeyAction::togglePlayback).title() == "Ctrl+Alt+P"; }));
    // "Ctrl+Alt+P" names the same keys as the trigger asked for, "CTRL+ALT+p", so the menu shows
    // the combo's own text again.
    EXPECT_EQ(app->menubar().stopItem().keyEquivalentDisplay(), ctrlAltP.displayString());
    // The window now shows Super+M, but a change made in the desktop's settings does not overwrite
    // the recorded F5.
    EXPECT_EQ(app->hotKeys().combo(HotKeyAction::showMenu), f5);
}

TEST_F(PortalShortcutsTest, WhenThePortalComesBackTheShortcutsAreBoundAgain)
{
    store(HotKeyAction::togglePlayback, ctrlAltP);
    start();
    ASSERT_TRUE(waitForBinds(1));
    LogCapture log;
    desktop.stopFrontend();
    ASSERT_TRUE(test::waitUntil([&] { return LogCapture::count(QStringLiteral("has left the session bus")) == 1; }));
    // The session died with the frontend, so its handle must not be kept. A press is matched by
    // session, and a new one is needed.
    EXPECT_TRUE(keys->sessionHandle().isEmpty());

    ASSERT_TRUE(desktop.startFrontend()) << desktop.error().toStdString();
    // The counts belong to the test desktop and go on across the restart of the frontend, hence
    // two.
    ASSERT_TRUE(test::waitUntil([&] { return desktop.sessionsCreated() == 2 && !keys->isBinding(); }));
    EXPECT_FALSE(keys->sessionHandle().isEmpty());
    EXPECT_EQ(desktop.binds().size(), 1u); // the desktop still knew it
    desktop.press(QStringLiteral("togglePlayback"));
    EXPECT_TRUE(test::waitUntil([&] { return playing(); }));
    EXPECT_EQ(app->hotKeys().combo(HotKeyAction::togglePlayback), ctrlAltP);
}

// A portal frontend as another version may answer: the session handle as an
// object path, and every Response sent before the reply to the call that asked
// for it (a client that subscribes only after the reply misses it).
class EagerPortal final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Returning true tells Qt that the message was answered here, false that it was not. The three
    // shortcut calls all follow the portal's pattern: a Response signal on a request path carries
    // the result, and the reply to the call only names that path.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override
    {
        const QString member = message.member();
        // Any property that is asked for reads as 1. Properties.Get returns a variant, so the
        // number has to be wrapped in a QDBusVariant.
        if (member == QLatin1String("Get")) {
            bus.send(message.createReply(QVariantList{QVariant::fromValue(QDBusVariant(1u))}));
            return true;
        }
        if (member == QLatin1String("Close")) {
            bus.send(message.createReply());
            return true;
        }
        if (member != QLatin1String("CreateSession") && member != QLatin1String("BindShortcuts") &&
            member != QLatin1String("ListShortcuts"))
            return false;
        // The options are the last argument of all three calls. Qt delivers a nested map still
        // packed, as a QDBusArgument, so it needs the cast before its keys can be read.
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().constLast().value<QDBusArgument>());
        // The path uses the caller's bus name without the colon and with underscores for dots:
        // ":1.42" becomes "1_42". A client knows its own name and token, so it can work out the
        // path and subscribe before it makes the call.
        const QString sender = message.service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                    .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        QVariantMap results;
        if (member == QLatin1String("CreateSession")) {
            session = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                          .arg(sender, options.value(QStringLiteral("session_handle_token")).toString());
            results.insert(QStringLiteral("session_handle"), QVariant::fromValue(QDBusObjectPath(session)));
        } else if (member == QLatin1String("BindShortcuts")) {
            // The list of shortcuts is the second argument. It is sent back unchanged, which means
            // that all of them were accepted.
            bound = platform::linux_::portalShortcutsFrom(message.arguments().value(1));
            results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(bound));
        } else {
            // Nothing is known yet, so the client has to go on and bind.
            results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(platform::linux_::PortalShortcutList()));
        }
        QDBusMessage response = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                           QStringLiteral("Response"));
        // A response code of 0 means success.
        response << 0u << results;
        bus.send(response);
        // The reply goes out after the signal on purpose. Swapping the two would leave the early
        // answer untested.
        bus.send(message.createReply(QVariantList{QVariant::fromValue(QDBusObjectPath(request))}));
        return true;
    }
    // The connection is a parameter so that a test can send the same signal from somebody other
    // than the owner of the portal's name.
    void activate(const QDBusConnection& from, const QString& onSession, const QString& id)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(PortalHotKeys::objectPath),
                                                         QLatin1String(PortalHotKeys::interface),
                                                         QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(onSession)) << id << quint64(1) << QVariantMap();
        from.send(signal);
    }
    QString session;
    platform::linux_::PortalShortcutList bound;
};

TEST(PortalRequestTest, AnswersBeforeTheReplyAndObjectPathHandlesAreTaken)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        GTEST_SKIP() << "needs an X display";
    test::EmptyBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection connection = bus.connection();
    EagerPortal portal;
    // Calls to the session paths below the portal's object, such as Close, must arrive here too,
    // hence SubPath.
    ASSERT_TRUE(connection.registerVirtualObject(QLatin1String(PortalHotKeys::objectPath), &portal,
                                                 QDBusConnection::SubPath));
    // The name is taken last, so whoever sees it on the bus finds the object already there.
    ASSERT_TRUE(connection.registerService(QLatin1String(PortalHotKeys::service)));
    // The program talks to the portal on a connection of its own.
    const QString clientName = QStringLiteral("portal-client");
    {
        // The inner block ends the life of everything that uses this connection before it is
        // disconnected by name below, since Qt keeps a connection open while a copy of it exists.
        QDBusConnection client = QDBusConnection::connectToBus(bus.address(), clientName);
        test::FakePreferences prefs;
        prefs.values.insert(HotKeyCenter::preferenceKey(HotKeyAction::togglePlayback),
                            HotKeyCenter::dictionaryFromCombo(ctrlAltP));
        // Czech is set only while the shortcuts are registered and is reset right after. The bind
        // must still carry the Czech description.
        platform::Strings::setLanguage(QStringLiteral("cs"));
        PortalHotKeys keys(client, std::make_unique<XcbHotKeys>());
        HotKeys::install(&keys);
        HotKeyCenter center;
        std::vector<HotKeyAction> presses;
        center.onHotKey = [&](HotKeyAction action) { presses.push_back(action); };
        center.loadAndRegister();
        platform::Strings::setLanguage(QString());

        // The portal notes the shortcuts before the program has the answer, so the end of the
        // binding is waited for as well.
        ASSERT_TRUE(test::waitUntil([&] { return !portal.bound.isEmpty() && !keys.isBinding(); }));
        EXPECT_EQ(keys.sessionHandle(), portal.session);
        ASSERT_EQ(portal.bound.size(), 1);
        EXPECT_EQ(portal.bound[0].properties.value("description").toString(), "Spustit nebo zastavit rádio");

        // A press for our session counts; one for another session, or from
        // anyone but the portal, does not.
        portal.activate(connection, QStringLiteral("/org/freedesktop/portal/desktop/session/x/other"),
                        QStringLiteral("togglePlayback"));
        QDBusConnection stranger = QDBusConnection::connectToBus(bus.address(), QStringLiteral("portal-stranger"));
        portal.activate(stranger, portal.session, QStringLiteral("togglePlayback"));
        // The bus has routed the stranger's signal once it answers the stranger;
        // it reaches the program before the bus's answer to the program does.
        ASSERT_TRUE(test::roundTrip(stranger));
        portal.activate(connection, portal.session, QStringLiteral("togglePlayback"));
        ASSERT_TRUE(test::waitUntil([&] { return !presses.empty(); }));
        // Anything sent before the answer to this has been delivered by now, so a signal wrongly
        // accepted would be in the list and the comparison with exactly one press would fail.
        ASSERT_TRUE(test::roundTrip(client));
        EXPECT_EQ(presses, std::vector<HotKeyAction>{HotKeyAction::togglePlayback});
        // The service is a local variable, so the installed pointer has to be cleared before the
        // block ends.
        HotKeys::install(nullptr);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("portal-stranger"));
    QDBusConnection::disconnectFromBus(clientName);
    connection.unregisterService(QLatin1String(PortalHotKeys::service));
    connection.unregisterObject(QLatin1String(PortalHotKeys::objectPath), QDBusConnection::UnregisterTree);
}

// A stand-in for the portal that only counts what reaches it, and says it
// offers global shortcuts.
class CountingPortal final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override
    {
        // Every call counts, the question for the version included, so zero means that the portal
        // was not contacted at all.
        ++calls;
        if (message.member() == QLatin1String("Get"))
            bus.send(message.createReply(QVariantList{QVariant::fromValue(QDBusVariant(1u))}));
        else
            bus.send(message.createErrorReply(QDBusError::NotSupported, QString()));
        return true;
    }
    int calls = 0;
};

TEST(HotKeyBackendTest, ThePortalIsAskedOnlyWhereItIsWanted)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        GTEST_SKIP() << "needs an X display";
    test::EmptyBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection connection = bus.connection();
    CountingPortal portal;
    ASSERT_TRUE(connection.registerVirtualObject(QLatin1String(PortalHotKeys::objectPath), &portal));
    ASSERT_TRUE(connection.registerService(QLatin1String(PortalHotKeys::service)));

    struct Case {
        bool wayland;
        const char* preference;
        bool portal;
    };
    // An explicit "x11" or "portal" wins over the kind of session. An empty value, "auto" and an
    // unknown word leave the choice to the session: the portal on Wayland, grabs on X11.
    const Case cases[] = {
        {true, "x11", false}, {false, "", false},    {false, "auto", false},
        {true, "", true},     {true, "auto", true},  {false, "portal", true}, {true, "nonsense", true},
    };
    for (const Case& c : cases) {
        // Reset for each row, so that calls made for an earlier service do not count against this
        // one.
        portal.calls = 0;
        HotKeySession session;
        session.wayland = c.wayland;
        session.preference = QString::fromUtf8(c.preference);
        session.bus = connection;
        const std::unique_ptr<HotKeys> keys = platform::linux_::makeHotKeys(session);
        auto* portalKeys = dynamic_cast<PortalHotKeys*>(keys.get());
        EXPECT_EQ(portalKeys != nullptr, c.portal) << c.wayland << " " << c.preference;
        if (portalKeys) {
            // Chosen without waiting for the portal's answer, which comes later.
            EXPECT_EQ(portalKeys->mode(), PortalHotKeys::Mode::asking);
            // The mode changes once the version has been read, which needs the event loop to run.
            // The errors that this portal gives to other calls do not matter, as no shortcut is
            // registered.
            EXPECT_TRUE(test::waitUntil([&] { return portalKeys->mode() == PortalHotKeys::Mode::portal; }));
        } else {
            EXPECT_TRUE(dynamic_cast<XcbHotKeys*>(keys.get()));
            EXPECT_EQ(portal.calls, 0) << c.wayland << " " << c.preference;
        }
    }
    connection.unregisterService(QLatin1String(PortalHotKeys::service));
    connection.unregisterObject(QLatin1String(PortalHotKeys::objectPath));
}

TEST(HotKeyBackendTest, AWaylandSessionWithoutThePortalFallsBackToX11WithOneLine)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        GTEST_SKIP() << "needs an X display";
    test::EmptyBus bus; // nothing runs on it and nothing can be started
    ASSERT_TRUE(bus.isRunning());
    // Installed before the service is made, so that the count of lines below covers its whole
    // life.
    LogCapture log;
    HotKeySession session;
    session.wayland = true;
    session.bus = bus.connection();
    const std::unique_ptr<HotKeys> keys = platform::linux_::makeHotKeys(session);
    auto* portalKeys = dynamic_cast<PortalHotKeys*>(keys.get());
    ASSERT_TRUE(portalKeys);
    // Registered while the portal is being asked, grabbed once it is known not to be there.
    const auto ref = keys->registerHotKey(35, HotKeyCenter::carbonModifiers(ctrlAltP.modifiers), {1, 1});
    // The caller gets a valid reference at once, although it is not yet decided whether the portal
    // or a grab will serve it.
    EXPECT_TRUE(ref);
    ASSERT_TRUE(test::waitUntil([&] { return portalKeys->mode() == PortalHotKeys::Mode::grabs; }));
    // All lines count here, whatever their text, so the fallback has to be reported once and
    // nothing else may be logged.
    EXPECT_EQ(LogCapture::lines.size(), 1) << LogCapture::lines.join('\n').toStdString();
    EXPECT_EQ(LogCapture::count(QStringLiteral("only while an X11 window has the focus")), 1);
    // The grab is real: another client cannot have the combo until it is let go.
    XcbHotKeys other;
    EXPECT_FALSE(other.registerHotKey(35, HotKeyCenter::carbonModifiers(ctrlAltP.modifiers), {1, 2}));
    // The reference handed out before the fallback still works: it releases the grab that was made
    // later on its behalf.
    keys->unregisterHotKey(*ref);
    EXPECT_TRUE(other.registerHotKey(35, HotKeyCenter::carbonModifiers(ctrlAltP.modifiers), {1, 2}));
}

} // namespace
} // namespace velmora
