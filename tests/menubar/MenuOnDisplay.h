// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the tests of the menu on a real X server share: a fixture that needs a
// display and starts from English texts at high quality, and opening the menu
// from the tray item as a click does.
#include "MenubarTestSupport.h"

#include "platform/linux/tray/PopupMenu.h"
#include "platform/linux/tray/TrayStatusItem.h"
#include "support/EventLoop.h"
#include "support/Painting.h"
#include "support/XClient.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QSet>
#include <QWindow>

#include <stdexcept>

namespace velmora::test {

// Derived fixtures call SetUp() first and return when IsSkipped() or
// HasFatalFailure(). The pointer starts where the menu is to open (the tray
// item's place when there is no tray), and no Alt is held from an earlier test
// (Alt swaps in the alternates): both as the X server has them.
class MenuOnDisplay : public ::testing::Test {
protected:
    explicit MenuOnDisplay(QPoint pointer = {420, 60}) : m_pointer(pointer) {}

    void SetUp() override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs a display";
        platform::Strings::setLanguage(QStringLiteral("en"));
        prefs.setString(QStringLiteral("streamQuality"), QStringLiteral("high"));
        ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("Alt_L")}));
        QCursor::setPos(m_pointer);
        ASSERT_TRUE(waitUntil([&] {
            return QCursor::pos() == m_pointer && !(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
        }, 5000));
    }
    void TearDown() override { platform::Strings::setLanguage(QString()); }

    FakePreferences prefs;

private:
    QPoint m_pointer;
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
