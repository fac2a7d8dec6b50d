// SPDX-License-Identifier: GPL-3.0-or-later
// The open menu as a screen reader reads it over AT-SPI: a real accessibility
// bus (at-spi-bus-launcher), a pyatspi reader in another process, real key
// presses (xdotool) moving the highlight.
#include "MenuOnDisplay.h"

#include "platform/linux/tray/PopupMenu.h"
#include "support/AccessibilityBus.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QWindow>

using namespace velmora;
using namespace velmora::test;
using platform::linux_::MenuRowWidget;
using platform::linux_::PopupMenu;

namespace {

// A missing key or an undefined node gives an empty array here and an empty string in field(), so
// a lookup that found nothing fails a comparison instead of crashing.
QJsonArray childrenOf(const QJsonValue& node) { return node.toObject().value(QLatin1String("children")).toArray(); }
QString field(const QJsonValue& node, const char* key) { return node.toObject().value(QLatin1String(key)).toString(); }

// The popup menus among the application's own children, by name.
QJsonValue popupNamed(const QJsonValue& app, const QString& name)
{
    // Looks at direct children without descending, so an open submenu is found only if it is
    // exposed beside the main menu, not inside it.
    for (const QJsonValue& child : childrenOf(app))
        if (field(child, "role") == QLatin1String("popup menu") && field(child, "name") == name)
            return child;
    // Undefined makes isObject() false; the tests use that to check that a closed menu has gone.
    return QJsonValue(QJsonValue::Undefined);
}

QString roleOf(const MenuRowWidget* row)
{
    // Normal rows break out to the return at the end. There is no default case, so a compiler that
    // warns about unhandled enumerators will point here when a kind is added.
    switch (row->item()->kind()) {
    case platform::MenuItem::Kind::separator:
        return QStringLiteral("separator");
    case platform::MenuItem::Kind::sectionHeader:
        return QStringLiteral("label");
    case platform::MenuItem::Kind::normal:
        break;
    }
    return QStringLiteral("menu item");
}

std::vector<MenuRowWidget*> shownRows(const PopupMenu& popup)
{
    // Keeps the popup's own order, because the caller pairs these rows with the accessible nodes
    // by index. Hidden rows are left out, as the reader is expected not to list them.
    std::vector<MenuRowWidget*> rows;
    for (MenuRowWidget* row : popup.rowWidgets())
        if (row->isVisible())
            rows.push_back(row);
    return rows;
}

// Every shown row, in order, with its role, name and place on the screen; the
// rows that show a state are checkable, and checked when on.
void expectRowsAsShown(const QJsonValue& popupNode, const PopupMenu& popup)
{
    const QJsonArray nodes = childrenOf(popupNode);
    const std::vector<MenuRowWidget*> rows = shownRows(popup);
    // Fatal, because the loop indexes both lists with the same i.
    ASSERT_EQ(nodes.size(), qsizetype(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MenuRowWidget* row = rows[i];
        const QJsonValue node = nodes[qsizetype(i)];
        SCOPED_TRACE(row->item()->title().toStdString());
        EXPECT_EQ(field(node, "role"), roleOf(row));
        EXPECT_EQ(field(node, "name"), row->item()->title());
        // Separators and section headers are compared by role and name only; the states, popup
        // flag and position below are checked for normal rows.
        if (row->item()->kind() != platform::MenuItem::Kind::normal)
            continue;
        EXPECT_FALSE(field(node, "name").isEmpty()) << "every row is named";
        // Compared as equal rather than just expected true, so a disabled row announced as enabled
        // fails as well.
        EXPECT_EQ(hasState(node, QStringLiteral("enabled")), row->item()->isEnabled());
        EXPECT_EQ(hasState(node, QStringLiteral("checked")), row->item()->state());
        // Qt 6.4's bridge does not pass the checkable state on to AT-SPI;
        // the row's own interface carries it.
        QAccessibleInterface* own = QAccessible::queryAccessibleInterface(const_cast<MenuRowWidget*>(row));
        ASSERT_NE(own, nullptr);
        // The state's members are integer bit-fields, hence the conversion to bool before
        // comparing.
        EXPECT_EQ(bool(own->state().checkable), row->item()->hasState());
        EXPECT_EQ(bool(own->state().hasPopup), row->item()->submenu() != nullptr);
        // The row's position is relative to its parent, while the extents are x, y, width and
        // height on the screen, so the corner is mapped to global coordinates first.
        const QRect onScreen(row->mapToGlobal(QPoint(0, 0)), row->size());
        const QJsonArray extents = node.toObject().value(QLatin1String("extents")).toArray();
        EXPECT_EQ(QRect(extents[0].toInt(), extents[1].toInt(), extents[2].toInt(), extents[3].toInt()), onScreen);
    }
}

class MenuOverAtSpi : public MenuOnDisplay {
protected:
    void SetUp() override
    {
        MenuOnDisplay::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function. Without this
        // check the accessibility bus would be started for a test that isn't going to run.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    }

    AccessibilityBus bus;
};

TEST_F(MenuOverAtSpi, ReadsTheMenuItsSubmenuAndTheFocusAsTheKeyboardMoves)
{
    Menubar menubar;
    RecordingDelegate delegate;
    menubar.setDelegate(&delegate);
    menubar.setPlayingStation(station("radiozurnal"));
    // The version becomes part of the row's title, "Hello (Live)", and the artist is read from its
    // description.
    menubar.setSongRow(Label::ofSong(song("Vivoz", "Hello", QStringLiteral("Live"))));
    // As the application gives the stop row the toggle shortcut.
    menubar.stopItem().setKeyEquivalent(QStringLiteral("p"));
    menubar.stopItem().setKeyEquivalentModifierMask(platform::modifier::control | platform::modifier::option);
    menubar.stopItem().setKeyEquivalentDisplay(QStringLiteral("Ctrl+Alt+P"));
    PopupMenu& popup = openTrayMenu(menubar);

    // A snapshot: nodes taken from it don't change when the menu does, so the test dumps again
    // after key presses that matter.
    const QJsonValue app = bus.dump();
    ASSERT_TRUE(app.isObject()) << bus.error().toStdString();
    const QJsonValue menu = popupNamed(app, QStringLiteral("Velmora"));
    ASSERT_TRUE(menu.isObject()) << "the open menu is among the application's children";
    expectRowsAsShown(menu, popup);

    const QJsonValue songRow = findAccessible(menu, QStringLiteral("menu item"), QStringLiteral("Hello (Live)"));
    EXPECT_EQ(field(songRow, "description"), "Vivoz, " + text("song.tooltip"));
    const QJsonValue playing = findAccessible(menu, QStringLiteral("menu item"), QStringLiteral("Rádiožurnál"));
    EXPECT_TRUE(hasState(playing, QStringLiteral("checked")));
    EXPECT_EQ(field(playing, "description"), "HQ, " + text("station.tooltip"));
    const QJsonValue stop = findAccessible(menu, QStringLiteral("menu item"), text("stop"));
    // AT-SPI separates mnemonic, key sequence and shortcut with semicolons. The first two are
    // empty here, and the third is in the toolkit's notation, not the "Ctrl+Alt+P" the row
    // displays.
    EXPECT_EQ(field(stop, "keyBinding"), QStringLiteral(";;<Control><Alt>p"));
    EXPECT_TRUE(findAccessible(menu, QStringLiteral("label"), QStringLiteral("🇸🇰 SK")).isObject());

    // Down from nothing: the song row, then the stop row; Up twice from the
    // top wraps to Quit and then Settings; Right opens the submenu on its
    // first quality row; Left goes back to Settings.
    const QString settings = text("settings");
    // Returns one focused node for each key, in order, so the steps on the way can be checked and
    // not just the last one.
    const QJsonValue moves = bus.focusAfterKeys({QStringLiteral("Down"), QStringLiteral("Down")});
    ASSERT_TRUE(moves.isArray()) << bus.error().toStdString();
    // Fatal, since the entries are indexed right after.
    ASSERT_EQ(moves.toArray().size(), 2);
    EXPECT_EQ(field(moves.toArray()[0], "name"), QStringLiteral("Hello (Live)"));
    EXPECT_EQ(field(moves.toArray()[1], "name"), text("stop"));
    EXPECT_EQ(field(moves.toArray()[1], "role"), QStringLiteral("menu item"));
    ASSERT_NE(popup.currentRow(), nullptr);
    // Compares the item itself, so the popup's own highlight must agree with the focus the reader
    // was told about.
    EXPECT_EQ(popup.currentRow()->item(), &menubar.stopItem());
    // Needs a new dump, as menu was read before the keys were pressed.
    const QJsonValue focusedStop = findAccessible(popupNamed(bus.dump(), QStringLiteral("Velmora")),
                                                  QStringLiteral("menu item"), text("stop"));
    EXPECT_TRUE(hasState(focusedStop, QStringLiteral("focused")));
    EXPECT_TRUE(hasState(focusedStop, QStringLiteral("selected")));

    // Reopening clears the highlight. From the stop row, Up would go to the song row instead of
    // wrapping to the bottom.
    popup.closeAll();
    PopupMenu& again = openTrayMenu(menubar);
    const QJsonValue intoSubmenu =
        bus.focusAfterKeys({QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Right")});
    ASSERT_TRUE(intoSubmenu.isArray()) << bus.error().toStdString();
    ASSERT_EQ(intoSubmenu.toArray().size(), 3);
    EXPECT_EQ(field(intoSubmenu.toArray()[0], "name"), text("quit"));
    EXPECT_EQ(field(intoSubmenu.toArray()[1], "name"), settings);
    // The submenu's "quality" header is a label and can't take the focus, so Right lands on the
    // first row that can.
    EXPECT_EQ(field(intoSubmenu.toArray()[2], "name"), text("quality.normal"));
    // Fatal, because the submenu is dereferenced below.
    ASSERT_NE(again.openSubmenu(), nullptr);

    const QJsonValue withSubmenu = bus.dump();
    // The submenu goes by the title of the row that opens it.
    const QJsonValue submenu = popupNamed(withSubmenu, settings);
    ASSERT_TRUE(submenu.isObject()) << "the submenu too is among the application's children";
    expectRowsAsShown(submenu, *again.openSubmenu());
    const QJsonValue high = findAccessible(submenu, QStringLiteral("menu item"), text("quality.high"));
    // Checked and focused are separate: high is the chosen quality while the keyboard rests on
    // normal. Moving the highlight must not change the choice.
    EXPECT_TRUE(hasState(high, QStringLiteral("checked")));
    const QJsonValue normal = findAccessible(submenu, QStringLiteral("menu item"), text("quality.normal"));
    EXPECT_FALSE(hasState(normal, QStringLiteral("checked")));
    EXPECT_TRUE(hasState(normal, QStringLiteral("focused")));
    EXPECT_TRUE(findAccessible(submenu, QStringLiteral("label"), text("quality")).isObject());
    // Left closes the submenu as well as moving the focus, so the dump below must no longer
    // contain it.
    const QJsonValue back = bus.focusAfterKeys({QStringLiteral("Left")});
    ASSERT_TRUE(back.isArray()) << bus.error().toStdString();
    EXPECT_EQ(field(back.toArray()[0], "name"), settings) << "the focus follows the keyboard back";
    EXPECT_FALSE(popupNamed(bus.dump(), settings).isObject()) << "a closed submenu is gone";

    again.closeAll();
    EXPECT_FALSE(popupNamed(bus.dump(), QStringLiteral("Velmora")).isObject()) << "a closed menu is gone";
    // Opening, reading and moving through the menu must not trigger any command; no row was
    // activated.
    EXPECT_TRUE(delegate.calls.isEmpty());
}

} // namespace
