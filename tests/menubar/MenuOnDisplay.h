#pragma once

// What the tests of the menu on a real X server share: a fixture that needs a
// display and starts from English texts at high quality, and opening the menu
// from the tray item as a click does.
#include "MenubarTestSupport.h"

#include "platform/linux/tray/PopupMenu.h"
#include "platform/linux/tray/TrayStatusItem.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWindow>

#include <stdexcept>

namespace velmora::test {

// Derived fixtures call SetUp() first and return when IsSkipped().
class MenuOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs a display";
        platform::Strings::setLanguage(QStringLiteral("en"));
        prefs.setString(QStringLiteral("streamQuality"), QStringLiteral("high"));
    }
    void TearDown() override { platform::Strings::setLanguage(QString()); }

    FakePreferences prefs;
};

// Clicks the tray item and waits until its popup is shown and exposed.
inline platform::linux_::PopupMenu& openTrayMenu(Menubar& menubar)
{
    // GoogleTest reports an exception from a test body as that test's failure,
    // so a missing tray item or popup fails the test instead of crashing it.
    auto* tray = dynamic_cast<platform::linux_::TrayStatusItem*>(&menubar.statusItem());
    if (!tray)
        throw std::runtime_error("the real tray item is not in use");
    menubar.statusItem().performClick();
    platform::linux_::PopupMenu* popup = tray->popup();
    if (!popup)
        throw std::runtime_error("the tray item made no popup");
    EXPECT_TRUE(waitUntil([&] { return popup->isVisible() && popup->windowHandle()->isExposed(); }));
    return *popup;
}

} // namespace velmora::test
