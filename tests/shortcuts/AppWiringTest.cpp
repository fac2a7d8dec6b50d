// SPDX-License-Identifier: GPL-3.0-or-later
// The application's side of the shortcuts: presses reach the station manager
// and the status item, the combos become the menu's hidden key equivalents,
// and the hot keys make way for the menu while it is open.
#include "app/AppDelegate.h"
#include "platform/linux/tray/PopupMenu.h"
#include "playback/Player.h"

#include "AppDelegateFakes.h"

#include "support/FakeHotKeys.h"

#include <QApplication>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <gtest/gtest.h>

namespace velmora {
namespace {

constexpr quint32 vlmr = HotKeyCenter::hotKeySignature;
const KeyCombo ctrlAltP{35, modifier::control | modifier::option, QStringLiteral("p")};
const KeyCombo superF5{96, modifier::command, QStringLiteral("F5")};

class AppWiringTest : public ::testing::Test, protected test::AppDelegateFakes {
protected:
    void SetUp() override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs an X display";
        prefs.values.insert(QStringLiteral("hotKey.togglePlayback"), HotKeyCenter::dictionaryFromCombo(ctrlAltP));
        app = std::make_unique<AppDelegate>();
        app->applicationDidFinishLaunching();
    }

    bool playing() const { return app->stationManager().player().isPlaying(); }

    // The row the open menu runs for a key press, found as the popup finds it.
    platform::MenuItem* rowForKey(quint32 keysym, int qtKey, const QString& text, quint64 modifiers)
    {
        for (const QString& candidate : platform::linux_::keyEquivalentCandidates(keysym, qtKey, text)) {
            if (platform::MenuItem* item = app->menubar().menu().itemForKeyEquivalent(candidate, modifiers))
                return item;
        }
        return nullptr;
    }

    test::FakeHotKeys keys;
    std::unique_ptr<AppDelegate> app;
};

TEST_F(AppWiringTest, PressesToggleThePlaybackAndOpenTheMenu)
{
    ASSERT_TRUE(keys.press({vlmr, 1}));
    EXPECT_TRUE(playing());
    ASSERT_TRUE(keys.press({vlmr, 1}));
    EXPECT_FALSE(playing());

    ASSERT_TRUE(keys.press({vlmr, 2}));
    EXPECT_EQ(statusBar.last->clicks, 1);

    // Without a status button the show-menu key does nothing.
    statusBar.last->button = false;
    ASSERT_TRUE(keys.press({vlmr, 2}));
    EXPECT_EQ(statusBar.last->clicks, 1);
}

TEST_F(AppWiringTest, CombosBecomeTheHiddenRowsKeyEquivalentsAtOnce)
{
    // Loaded at start.
    EXPECT_EQ(app->menubar().stopItem().keyEquivalent(), QStringLiteral("p"));
    EXPECT_EQ(app->menubar().stopItem().keyEquivalentModifierMask(), ctrlAltP.modifiers);
    // Shown on the row as the Keyboard Shortcuts window shows it.
    EXPECT_EQ(app->menubar().stopItem().keyEquivalentDisplay(), QStringLiteral("Ctrl+Alt+P"));
    EXPECT_TRUE(app->menubar().closeItem().keyEquivalent().isEmpty());

    app->showShortcuts();
    ShortcutsWindowController* window = app->shortcutsWindow();
    ASSERT_TRUE(window);
    window->recorder(HotKeyAction::showMenu).startRecording();
    window->recorder(HotKeyAction::showMenu).acceptCombo(superF5);
    EXPECT_EQ(app->menubar().closeItem().keyEquivalent(), QStringLiteral("F5"));
    EXPECT_EQ(app->menubar().closeItem().keyEquivalentModifierMask(), modifier::command);
    EXPECT_EQ(app->menubar().closeItem().keyEquivalentDisplay(), QStringLiteral("Super+F5"));

    window->recorder(HotKeyAction::showMenu).startRecording();
    window->recorder(HotKeyAction::showMenu).recordKeyEvent({keycode::deleteKey, 0, QStringLiteral("\b")});
    EXPECT_TRUE(app->menubar().closeItem().keyEquivalent().isEmpty());
    EXPECT_EQ(app->menubar().closeItem().keyEquivalentModifierMask(), 0u);
    EXPECT_TRUE(app->menubar().closeItem().keyEquivalentDisplay().isEmpty());
    EXPECT_EQ(app->menubar().stopItem().keyEquivalent(), QStringLiteral("p"));

    // The same controller and window the second time.
    app->showShortcuts();
    EXPECT_EQ(app->shortcutsWindow(), window);
    window->window().clearFirstResponder();
}

TEST_F(AppWiringTest, WhileTheMenuIsOpenItsRowsTakeTheCombos)
{
    app->showShortcuts();
    app->shortcutsWindow()->recorder(HotKeyAction::showMenu).acceptCombo(superF5);
    ASSERT_TRUE(keys.isRegistered(35, 0x1800));

    app->menubar().menuWillOpen();
    EXPECT_TRUE(app->hotKeys().isSuspended());
    EXPECT_TRUE(keys.registrations.empty());

    // The popup's own key handling finds the hidden rows for the same keys.
    platform::MenuItem* stop = rowForKey(XKB_KEY_p, Qt::Key_P, QStringLiteral("p"), ctrlAltP.modifiers);
    ASSERT_EQ(stop, &app->menubar().stopItem());
    stop->perform();
    EXPECT_TRUE(playing());
    EXPECT_EQ(rowForKey(XKB_KEY_F5, Qt::Key_F5, QString(), modifier::command), &app->menubar().closeItem());

    app->menubar().menuDidClose();
    EXPECT_FALSE(app->hotKeys().isSuspended());
    ASSERT_TRUE(keys.pressCombo(35, 0x1800));
    EXPECT_FALSE(playing());
}

} // namespace
} // namespace velmora
