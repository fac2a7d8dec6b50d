// SPDX-License-Identifier: GPL-3.0-or-later
// The menu as drawn on a real X server: what the rows show (read through
// their accessible texts), Alt held and released with xdotool, live changes
// while open, hidden key equivalents and a click with the pointer. Keeps
// screenshots under <build>/artifacts/.
#include "MenuOnDisplay.h"

#include "platform/linux/tray/PopupMenu.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>

using namespace velmora;
using namespace velmora::test;
using platform::linux_::MenuRowWidget;
using platform::linux_::PopupMenu;

namespace {

struct ShownRow {
    QString name, description, value;
    bool checked = false, enabled = true;
    QAccessible::Role role = QAccessible::NoRole;
    MenuRowWidget* widget = nullptr;
};

QList<ShownRow> shownRows(const PopupMenu& popup)
{
    QList<ShownRow> rows;
    for (MenuRowWidget* w : popup.rowWidgets()) {
        if (!w->isVisible())
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (!a)
            continue;
        rows.append({a->text(QAccessible::Name), a->text(QAccessible::Description), a->text(QAccessible::Value),
                     bool(a->state().checked), !a->state().disabled, a->role(), w});
    }
    return rows;
}

const ShownRow* rowNamed(const QList<ShownRow>& rows, const QString& name)
{
    for (const ShownRow& r : rows)
        if (r.name == name && r.role == QAccessible::MenuItem)
            return &r;
    return nullptr;
}

QString artifactsDir()
{
    const QString dir = QStringLiteral(VELMORA_BINARY_DIR "/artifacts");
    QDir().mkpath(dir);
    return dir;
}

void screenshot(const PopupMenu& popup, const QString& name)
{
    EXPECT_TRUE(paintShownWindows());
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = popup.frameGeometry().adjusted(-8, -8, 8, 8);
    const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    EXPECT_TRUE(shot.save(artifactsDir() + QLatin1Char('/') + name)) << name.toStdString();
}

class RecordingMenuDelegate final : public QObject, public StationSelectDelegateProtocol {
public:
    void selectStation(const Station& s) override { calls << QStringLiteral("select:") + s.id; }
    void toggleCurrentStation() override { calls << QStringLiteral("toggle"); }
    void applyQualityChange() override { calls << QStringLiteral("quality"); }
    void showShortcuts() override { calls << QStringLiteral("shortcuts"); }
    void setSongNotifications(bool, std::function<void(bool)> done) override { done(false); }
    QStringList calls;
};

class MenuRendering : public MenuOnDisplay {
protected:
    PopupMenu& openMenu(Menubar& menubar)
    {
        PopupMenu& popup = openTrayMenu(menubar);
        // Keys typed from now on go to the menu.
        EXPECT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == popup.windowHandle(); }, 5000));
        return popup;
    }
};

TEST_F(MenuRendering, PlayingSongAtHighQualityPlainAndWithAlt)
{
    Menubar menubar;
    RecordingMenuDelegate delegate;
    menubar.setDelegate(&delegate);
    QList<bool> openReports;
    menubar.onMenuOpenChange = [&](bool open) { openReports << open; };
    menubar.setPlayingStation(station("radiozurnal"));
    menubar.setSongRow(Label::ofSong(song("Vivoz", "Hello", QStringLiteral("Live"))));

    PopupMenu& popup = openMenu(menubar);
    EXPECT_EQ(openReports, QList<bool>{true});

    // Plainly: the song with its artist, the stop row, the marked station.
    QList<ShownRow> rows = shownRows(popup);
    ASSERT_GE(rows.size(), 20);
    EXPECT_EQ(rows[0].name, "Hello (Live)");
    // The description reads the subtitle, the badge and the tooltip in turn.
    EXPECT_EQ(rows[0].description, "Vivoz, " + text("song.tooltip"));
    EXPECT_TRUE(rows[0].enabled);
    EXPECT_EQ(rows[1].name, text("stop"));
    EXPECT_EQ(rows[2].role, QAccessible::Separator);
    EXPECT_EQ(rows[3].name, QStringLiteral("🇸🇰 SK"));
    EXPECT_EQ(rows[3].role, QAccessible::StaticText);
    int stationRows = 0;
    for (const Station& s : allStations()) {
        const ShownRow* r = rowNamed(rows, s.name);
        ASSERT_NE(r, nullptr) << s.id.toStdString();
        ++stationRows;
        const bool playing = s.id == QLatin1String("radiozurnal");
        EXPECT_EQ(r->checked, playing) << s.id.toStdString();
        EXPECT_EQ(r->value, playing ? QStringLiteral("HQ") : QString()) << s.id.toStdString();
        EXPECT_EQ(r->description, (playing ? QStringLiteral("HQ, ") : QString()) + text("station.tooltip"));
        EXPECT_EQ(r->widget->toolTip().contains(text("station.tooltip").toHtmlEscaped()), true);
    }
    EXPECT_EQ(stationRows, 14);
    EXPECT_NE(rowNamed(rows, text("quit")), nullptr);
    ASSERT_NE(rowNamed(rows, text("more.actions.hint")), nullptr);
    EXPECT_FALSE(rowNamed(rows, text("more.actions.hint"))->enabled);
    screenshot(popup, QStringLiteral("menu-playing-high.png"));

    // Alt held: the Spotify row and the copy-link rows stand in.
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("Alt_L")}));
    ASSERT_TRUE(waitUntil([&] { return shownRows(popup).value(0).name == text("search.spotify"); }, 5000));
    rows = shownRows(popup);
    EXPECT_TRUE(rows[0].enabled);
    for (const Station& s : allStations()) {
        const ShownRow* r = rowNamed(rows, s.name);
        ASSERT_NE(r, nullptr) << s.id.toStdString();
        EXPECT_EQ(r->description, text("copy.stream.link"));
        EXPECT_FALSE(r->checked) << "copy rows show no mark";
        EXPECT_TRUE(r->value.isEmpty()) << "nor a badge";
    }
    // The hint stays: it names the key, it is not one of the swapped rows.
    ASSERT_NE(rowNamed(rows, text("more.actions.hint")), nullptr);
    EXPECT_FALSE(rowNamed(rows, text("more.actions.hint"))->enabled);
    screenshot(popup, QStringLiteral("menu-playing-high-alt.png"));

    // Released: back to the plain rows.
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("Alt_L")}));
    ASSERT_TRUE(waitUntil([&] { return shownRows(popup).value(0).name == "Hello (Live)"; }, 5000));

    // Escape closes and reports.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(waitUntil([&] { return !popup.isVisible(); }, 5000));
    EXPECT_EQ(openReports, (QList<bool>{true, false}));
    EXPECT_TRUE(delegate.calls.isEmpty());
}

TEST_F(MenuRendering, RowsChangeWhileOpen)
{
    Menubar menubar;
    menubar.setPlayingStation(station("jazz"));
    menubar.setSongRow(Label::ofSong(song("Tom & Jerry", "<b>Bold</b> &amp; more")));
    PopupMenu& popup = openMenu(menubar);
    QList<ShownRow> rows = shownRows(popup);
    // Texts with "&" or markup are shown as they are.
    EXPECT_EQ(rows[0].name, "<b>Bold</b> &amp; more");
    EXPECT_EQ(rows[0].description, "Tom & Jerry, " + text("song.tooltip"));
    screenshot(popup, QStringLiteral("menu-literal-texts.png"));

    menubar.setSongRow(Label::loading());
    rows = shownRows(popup);
    EXPECT_EQ(rows[0].name, text("loading"));
    EXPECT_EQ(rows[0].description, text("song.tooltip")) << "no subtitle";
    EXPECT_FALSE(rows[0].enabled);

    menubar.setPlayingStation(std::nullopt);
    menubar.setSongRow(Label::playRadio());
    rows = shownRows(popup);
    EXPECT_EQ(rows[0].name, text("start.radio.to.see.track"));
    EXPECT_EQ(rows[1].role, QAccessible::Separator) << "the stop row is gone";
    for (const ShownRow& r : rows)
        EXPECT_FALSE(r.checked) << r.name.toStdString();
    EXPECT_LT(popup.frameGeometry().height(), 2000);
    popup.closeAll();
}

TEST_F(MenuRendering, HiddenRowsAnswerTheirKeysAndThePointerChooses)
{
    Menubar menubar;
    RecordingMenuDelegate delegate;
    menubar.setDelegate(&delegate);
    menubar.stopItem().setKeyEquivalent(QStringLiteral("p"));
    menubar.stopItem().setKeyEquivalentModifierMask(platform::modifier::control);
    menubar.closeItem().setKeyEquivalent(QStringLiteral("F5"));
    menubar.closeItem().setKeyEquivalentModifierMask(platform::modifier::shift);

    PopupMenu* popup = &openMenu(menubar);
    EXPECT_EQ(shownRows(*popup)[1].role, QAccessible::Separator) << "the stop row stays hidden";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+p")}));
    ASSERT_TRUE(waitUntil([&] { return !popup->isVisible(); }, 5000));
    EXPECT_EQ(delegate.calls, QStringList{"toggle"});

    popup = &openMenu(menubar);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("shift+F5")}));
    ASSERT_TRUE(waitUntil([&] { return !popup->isVisible(); }, 5000));
    EXPECT_EQ(delegate.calls, QStringList{"toggle"}) << "the close row only closes";

    // A plain p is not the combo: the menu stays open.
    popup = &openMenu(menubar);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("p")}));
    // Down, typed after it, reaches the menu after it: p was handled by then.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Down")}));
    ASSERT_TRUE(waitUntil([&] {
        const QList<ShownRow> shown = shownRows(*popup);
        return std::any_of(shown.begin(), shown.end(), [](const ShownRow& r) { return r.widget->isHighlighted(); });
    }, 5000));
    ASSERT_TRUE(nextTurn());
    EXPECT_TRUE(popup->isVisible());

    // Move onto Vltava and click.
    const QList<ShownRow> rows = shownRows(*popup);
    const ShownRow* vltava = rowNamed(rows, QStringLiteral("Vltava"));
    ASSERT_NE(vltava, nullptr);
    const QPoint target = vltava->widget->mapToGlobal(vltava->widget->rect().center());
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(target.x() - 20), QString::number(target.y())}));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(target.x()), QString::number(target.y())}));
    ASSERT_TRUE(waitUntil([&] { return vltava->widget->isHighlighted(); }, 5000));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitUntil([&] { return !popup->isVisible(); }, 5000));
    EXPECT_EQ(delegate.calls, (QStringList{"toggle", "select:vltava"}));
}

// A held key's repeat as X sends it on a busy machine: a release and a press
// with the same timestamp, neither flagged by Qt. Only a press at a later time
// than the release is a new one.
TEST_F(MenuRendering, RepeatOfAHeldComboDoesNotRunItsRow)
{
    Menubar menubar;
    RecordingMenuDelegate delegate;
    menubar.setDelegate(&delegate);
    menubar.stopItem().setKeyEquivalent(QStringLiteral("p"));
    menubar.stopItem().setKeyEquivalentModifierMask(platform::modifier::control | platform::modifier::option);
    PopupMenu& popup = openMenu(menubar);

    const Qt::KeyboardModifiers mods = Qt::ControlModifier | Qt::AltModifier;
    constexpr quint32 scanCodeP = 33; // X keycode of P on the test server's keymap
    constexpr quint32 keysymP = 0x70;
    auto send = [&](QEvent::Type type, quint64 time, quint32 scanCode) {
        QKeyEvent event(type, Qt::Key_P, mods, scanCode, keysymP, 0, QStringLiteral("p"));
        event.setTimestamp(time);
        QCoreApplication::sendEvent(&popup, &event);
    };
    for (quint64 time : {5000, 5033, 5066}) {
        send(QEvent::KeyRelease, time, scanCodeP);
        send(QEvent::KeyPress, time, scanCodeP);
    }
    ASSERT_TRUE(nextTurn()); // what a choice would run on a later turn
    EXPECT_TRUE(popup.isVisible()) << "repeats are no new choice";
    EXPECT_TRUE(delegate.calls.isEmpty());

    // Another key released at that time does not make a press of P a repeat.
    send(QEvent::KeyRelease, 5100, scanCodeP + 1);
    send(QEvent::KeyPress, 5100, scanCodeP);
    ASSERT_TRUE(waitUntil([&] { return !popup.isVisible(); }, 5000));
    EXPECT_EQ(delegate.calls, QStringList{"toggle"});

    // Released and pressed again later: a real press.
    PopupMenu& again = openMenu(menubar);
    send(QEvent::KeyRelease, 6000, scanCodeP);
    send(QEvent::KeyPress, 6040, scanCodeP);
    ASSERT_TRUE(waitUntil([&] { return !again.isVisible(); }, 5000));
    EXPECT_EQ(delegate.calls, (QStringList{"toggle", "toggle"}));
}

// The song row grows and shrinks while the menu is open (a preview, a new
// song): the menu stays on screen and on its anchor's side, without a gap at
// the screen's edge when it was pushed against it.
TEST_F(MenuRendering, ChangingWidthKeepsTheMenuOnScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QString longTitle = QStringLiteral("A very long song title that goes on and on and on (Extended Mix)");
    struct Case {
        const char* name;
        int anchorX;
    };
    for (const Case& c : {Case{"left", screen.left() + 40}, Case{"right edge", screen.right() - 60}}) {
        SCOPED_TRACE(c.name);
        QCursor::setPos(c.anchorX, 60);
        ASSERT_TRUE(waitUntil([&] { return QCursor::pos() == QPoint(c.anchorX, 60); }, 5000));
        Menubar menubar;
        menubar.setPlayingStation(station("jazz"));
        menubar.setSongRow(Label::ofSong(song("Vivoz", "Hi")));
        PopupMenu& popup = openMenu(menubar);
        const int narrow = popup.frameGeometry().width();
        auto placedAsAnchored = [&] {
            const QRect g = popup.frameGeometry();
            return g.right() <= screen.right() && g.left() >= screen.left()
                && g.left() == std::min(c.anchorX, screen.right() + 1 - g.width());
        };
        EXPECT_TRUE(placedAsAnchored());

        menubar.setSongRow(Label::ofSong(song("Vivoz", longTitle)));
        ASSERT_TRUE(waitUntil([&] { return popup.frameGeometry().width() > narrow + 100; }, 5000));
        EXPECT_TRUE(waitUntil(placedAsAnchored, 5000)) << popup.frameGeometry().left();

        menubar.setSongRow(Label::ofSong(song("Vivoz", "Hi")));
        ASSERT_TRUE(waitUntil([&] { return popup.frameGeometry().width() == narrow; }, 5000));
        EXPECT_TRUE(waitUntil(placedAsAnchored, 5000)) << popup.frameGeometry().left();

        // Longer than the screen is wide: elided, still whole on screen.
        menubar.setSongRow(Label::ofSong(song("Vivoz", longTitle.repeated(8))));
        ASSERT_TRUE(waitUntil([&] { return popup.frameGeometry().width() > narrow + 100; }, 5000));
        EXPECT_TRUE(waitUntil([&] { return screen.contains(popup.frameGeometry()); }, 5000))
            << popup.frameGeometry().left() << "," << popup.frameGeometry().width();
        popup.closeAll();
    }
}

TEST_F(MenuRendering, SettingsSubmenuByKeyboard)
{
    Menubar menubar;
    PopupMenu& popup = openMenu(menubar);
    // Up from nothing lands on the last row (Quit), once more on Settings
    // (the hint row is disabled and skipped).
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Right")}));
    ASSERT_TRUE(waitUntil([&] { return popup.openSubmenu() && popup.openSubmenu()->isVisible(); }, 5000));
    PopupMenu& settings = *popup.openSubmenu();
    const QList<ShownRow> rows = shownRows(settings);
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows[0].name, text("quality"));
    EXPECT_FALSE(rows[1].checked);
    EXPECT_TRUE(rows[2].checked) << "high is stored";
    EXPECT_EQ(rows[6].name, text("keyboard.shortcuts") + QChar(0x2026));
    screenshot(settings, QStringLiteral("menu-settings.png"));
    // Opening by keyboard highlights the first row that can be chosen.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(waitUntil([&] { return !popup.isVisible(); }, 5000));
    EXPECT_EQ(prefs.string(QStringLiteral("streamQuality")), QStringLiteral("normal"));
}

TEST_F(MenuRendering, SettingsSubmenuByPointer)
{
    prefs.setString(QStringLiteral("streamQuality"), QStringLiteral("normal"));
    Menubar menubar;
    PopupMenu& popup = openMenu(menubar);
    const QList<ShownRow> rows = shownRows(popup);
    const ShownRow* settingsRow = rowNamed(rows, text("settings"));
    ASSERT_NE(settingsRow, nullptr);
    const QPoint over = settingsRow->widget->mapToGlobal(settingsRow->widget->rect().center());
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(over.x()), QString::number(over.y())}));
    // The submenu must be on the server before the pointer goes into it.
    ASSERT_TRUE(waitUntil([&] { return popup.openSubmenu() && popup.openSubmenu()->isVisible()
                                   && popup.openSubmenu()->windowHandle()->isExposed(); }, 10000));
    PopupMenu& settings = *popup.openSubmenu();
    const QList<ShownRow> subRows = shownRows(settings);
    const ShownRow* high = rowNamed(subRows, text("quality.high"));
    ASSERT_NE(high, nullptr);
    const QPoint target = high->widget->mapToGlobal(high->widget->rect().center());
    // Along the Settings row into the submenu, then onto the row.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(settings.frameGeometry().left() + 10),
                         QString::number(over.y())}));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(target.x()), QString::number(target.y())}));
    ASSERT_TRUE(waitUntil([&] { return high->widget->isHighlighted(); }, 10000));
    EXPECT_TRUE(settingsRow->widget->isHighlighted()) << "the row of the open submenu stays marked";
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitUntil([&] { return !popup.isVisible() && !settings.isVisible(); }, 5000));
    EXPECT_EQ(prefs.string(QStringLiteral("streamQuality")), QStringLiteral("high"));

    // A click outside every popup closes them and chooses nothing.
    QCursor::setPos(420, 60);
    ASSERT_TRUE(waitUntil([] { return QCursor::pos() == QPoint(420, 60); }, 5000));
    PopupMenu& again = openMenu(menubar);
    const QList<ShownRow> rowsAgain = shownRows(again);
    const ShownRow* settingsAgain = rowNamed(rowsAgain, text("settings"));
    ASSERT_NE(settingsAgain, nullptr);
    const QPoint overAgain = settingsAgain->widget->mapToGlobal(settingsAgain->widget->rect().center());
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(overAgain.x()), QString::number(overAgain.y())}));
    ASSERT_TRUE(waitUntil([&] { return again.openSubmenu() && again.openSubmenu()->isVisible()
                                   && again.openSubmenu()->windowHandle()->isExposed(); }, 10000));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("780"), QStringLiteral("click"),
                         QStringLiteral("1")}));
    ASSERT_TRUE(waitUntil([&] { return !again.isVisible(); }, 5000));
    EXPECT_FALSE(again.openSubmenu() && again.openSubmenu()->isVisible());
    EXPECT_EQ(prefs.string(QStringLiteral("streamQuality")), QStringLiteral("high"));
}

} // namespace
