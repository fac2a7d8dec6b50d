// SPDX-License-Identifier: GPL-3.0-or-later
// The hot keys with the real tray menu on the session's X server: the show-menu
// combo opens the menu, which then has the keyboard, and while it is open the
// toggle combo runs the menu's hidden stop row instead of the global hot key.
#include "app/AppDelegate.h"
#include "platform/linux/tray/PopupMenu.h"
#include "platform/linux/tray/TrayStatusItem.h"
#include "platform/linux/hotkeys/XcbHotKeys.h"
#include "playback/Player.h"

#include "support/EventLoop.h"
#include "support/FakeAlertSound.h"
#include "support/FakeHttp.h"
#include "support/FakeMediaPlayer.h"
#include "support/FakeNowPlayingCenter.h"
#include "support/FakePasteboard.h"
#include "support/FakePreferences.h"
#include "support/FakeRemoteCommandCenter.h"
#include "support/FakeScheduler.h"
#include "support/FakeWorkspace.h"
#include "support/XClient.h"

#include <QApplication>
#include <QProcess>
#include <QWindow>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using platform::HotKeys;
using platform::ScopedService;
using platform::linux_::PopupMenu;
using platform::linux_::TrayStatusItem;
using platform::linux_::XcbHotKeys;

using test::xdotool;

class MenuHotKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs an X display";
        prefs.values.insert(QStringLiteral("hotKey.togglePlayback"),
                            HotKeyCenter::dictionaryFromCombo({35, modifier::control | modifier::option, "p"}));
        prefs.values.insert(QStringLiteral("hotKey.showMenu"),
                            HotKeyCenter::dictionaryFromCombo({31, modifier::control | modifier::option, "o"}));
        keys = std::make_unique<XcbHotKeys>();
        scoped = std::make_unique<ScopedService<HotKeys>>(*keys);
        app = std::make_unique<AppDelegate>();
        app->applicationDidFinishLaunching();
        tray = dynamic_cast<TrayStatusItem*>(&app->menubar().statusItem());
        ASSERT_TRUE(tray) << "the real tray item is in use";
    }

    void TearDown() override
    {
        if (tray && tray->popup())
            tray->popup()->closeAll();
        app.reset();
    }

    bool menuOpen() const { return tray->popup() && tray->popup()->isVisible(); }
    bool playing() const { return app->stationManager().player().isPlaying(); }
    // The open menu is on the screen and the global hot keys have let their keys
    // go: keys go to the menu from now on.
    bool menuHasTheKeyboard() const
    {
        return menuOpen() && tray->popup()->windowHandle()->isExposed() && app->hotKeys().isSuspended();
    }

    test::FakePreferences prefs;
    test::FakeScheduler scheduler;
    test::FakeMediaPlayerService media;
    test::FakeNowPlayingCenter nowPlaying;
    test::FakeRemoteCommandCenter remote;
    test::FakeHttp http;
    test::FakePasteboard pasteboard;
    test::FakeWorkspace workspace;
    test::FakeAlertSound alert;
    std::unique_ptr<XcbHotKeys> keys;
    std::unique_ptr<ScopedService<HotKeys>> scoped;
    std::unique_ptr<AppDelegate> app;
    TrayStatusItem* tray = nullptr;
};

TEST_F(MenuHotKeysTest, ShowMenuKeyOpensTheMenuAndItsRowsTakeTheCombos)
{
    // Hold the combo as a person does: the menu opens while the keys are down.
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+o")}));
    ASSERT_TRUE(test::waitUntil([this] { return menuOpen() && tray->popup()->windowHandle()->isExposed(); }));
    EXPECT_TRUE(app->hotKeys().isSuspended());
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("o")}));

    // Still holding Ctrl+Alt, P: the menu has the keyboard, so its hidden stop row
    // toggles, once (the global hot key is off meanwhile).
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("p")}));
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+alt")}));
    ASSERT_TRUE(test::waitUntil([this] { return !menuOpen(); }, 5000));
    EXPECT_TRUE(playing());
    EXPECT_FALSE(app->hotKeys().isSuspended());

    // Menu closed: the global hot key again. Its press comes after whatever the
    // menu's press could still cause, so one start so far means one toggle.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+p")}));
    ASSERT_TRUE(test::waitUntil([this] { return !playing(); }, 5000));
    EXPECT_EQ(media.last().starts.size(), 1);
    EXPECT_FALSE(menuOpen());

    // The show-menu combo in the open menu only closes it. Typed at a person's
    // pace, on purpose: within a few tens of milliseconds of the last combo's
    // grab, the focus that grab took and gave back can reach Qt as the
    // application going inactive, and Qt then closes every popup.
    test::spin(200);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+o")}));
    ASSERT_TRUE(test::waitUntil([this] { return menuHasTheKeyboard(); }));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+o")}));
    ASSERT_TRUE(test::waitUntil([this] { return !menuOpen(); }, 5000));
    EXPECT_FALSE(playing());
}

TEST_F(MenuHotKeysTest, HoldingTheShowMenuComboKeepsTheMenuOpen)
{
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+o")}));
    ASSERT_TRUE(test::waitUntil([this] { return menuOpen(); }));
    // Held on purpose past the server's auto-repeat delay (660 ms): repeats reach the menu.
    test::spin(1500);
    const bool stayedOpen = menuOpen();
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+alt+o")}));
    EXPECT_TRUE(stayedOpen);
    ASSERT_TRUE(menuOpen());

    // The menu holds the pointer too: a click elsewhere closes it.
    const QRect menu = tray->popup()->frameGeometry();
    const QPoint away = menu.right() < 900 ? QPoint(1200, 700) : QPoint(20, 700);
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(away.x()), QString::number(away.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(test::waitUntil([this] { return !menuOpen(); }, 5000));
    EXPECT_FALSE(playing());
}

TEST_F(MenuHotKeysTest, HoldingTheToggleComboInTheMenuTogglesOnce)
{
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+o")}));
    ASSERT_TRUE(test::waitUntil([this] { return menuHasTheKeyboard(); }));

    // The menu's row takes the press; its repeats, after the menu has closed and
    // the hot keys are back, must not toggle again.
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+p")}));
    ASSERT_TRUE(test::waitUntil([this] { return !menuOpen(); }, 5000));
    test::spin(1500); // held on purpose past the auto-repeat delay, as above
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+alt+p")}));
    EXPECT_TRUE(playing());
    // The hot keys tell a repeat from a new press by polling the key every 25 ms
    // of real time; a person never presses again that fast, so neither does the test.
    test::spin(100);

    // Released: the next press is a new one. It comes after every repeat of
    // the held one, so one start until it means the repeats toggled nothing.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+p")}));
    EXPECT_TRUE(test::waitUntil([this] { return !playing(); }, 5000));
    EXPECT_EQ(media.last().starts.size(), 1);
}

} // namespace
} // namespace velmora
