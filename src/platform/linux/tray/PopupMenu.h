// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/StatusItem.h"
#include "platform/linux/tray/MenuRowWidget.h"

#include <QFrame>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace velmora::platform::linux_ {

// The program's own drawing of a menu: a popup window with one row per shown
// item. It shows subtitles, badges, section headers, tooltips and on-state
// images; it swaps in the Option (Alt) alternates while Alt is held; and it
// runs the key equivalents of every row, hidden ones too.
//
// A menu taller than the room on its side of the anchor scrolls: arrows at
// its top and bottom (the pointer resting on one scrolls), the wheel, and the
// keyboard's highlight, which is always scrolled into view.
//
// PopupMenu.cpp places the window and keeps its rows laid out; the rows draw
// themselves (MenuRowWidget.cpp); PopupMenuInput.cpp answers the pointer and
// the keyboard; MenuAccessibility.cpp is what assistive tools read.
class PopupMenu final : public QFrame {
    Q_OBJECT
public:
    explicit PopupMenu(Menu* menu, PopupMenu* parentPopup = nullptr);
    ~PopupMenu() override;

    Menu* menu() const { return m_menu; }
    // Opens next to `anchor` (the tray icon); at `anchor.topLeft()` when the
    // rectangle is empty.
    void popup(const QRect& anchor);
    // Closes this popup and every popup it was opened from.
    void closeAll();

    // The row widgets, in menu order (hidden ones included).
    const std::vector<MenuRowWidget*>& rowWidgets() const { return m_rows; }
    // The submenu popup that is open now, if any.
    PopupMenu* openSubmenu() const { return m_child; }
    // The popup this one is a submenu of; null for the outermost.
    PopupMenu* parentPopup() const { return m_parent; }
    // The highlighted row (the keyboard's and the pointer's); null for none.
    MenuRowWidget* currentRow() const { return m_current; }
    quint64 heldModifiers() const { return m_held; }
    // How far the rows are scrolled, in pixels; 0 when the menu fits.
    int scrollOffset() const { return m_scroll; }
    bool isScrollable() const { return m_scrollable; }
    // Where rows are seen, in the popup's coordinates (between the arrows).
    QRect viewport() const;

    // Called by the rows.
    void hoverRow(MenuRowWidget* row);
    void chooseRow(MenuRowWidget* row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void relayout();
    QRect availableArea() const;
    // The left edge next to the anchor for the current width, on screen.
    int placedX(const QRect& avail) const;
    void setHeld(quint64 held);
    void setCurrent(MenuRowWidget* row);
    void moveCurrent(int step);
    // Home and End: the first or the last row that can be chosen.
    void moveToEnd(bool last);
    void scrollTo(int offset);
    void scrollIntoView(const MenuRowWidget* row);
    // The pointer at `local`: an arrow under it scrolls while it rests there.
    void autoScrollAt(const QPoint& local);
    void openSubmenuOf(MenuRowWidget* row);
    void closeSubmenu();
    PopupMenu* root();
    MenuRowWidget* rowFor(MenuItem* item) const;
    MenuRowWidget* rowAt(const QPoint& globalPos) const;
    PopupMenu* popupAt(const QPoint& globalPos);

    Menu* m_menu;
    QPointer<PopupMenu> m_parent;
    QPointer<PopupMenu> m_child;
    std::vector<MenuRowWidget*> m_rows;
    MenuRowWidget* m_current = nullptr;
    quint64 m_held = 0;
    bool m_open = false;
    // Set once the pointer moved or pressed inside the menu since it opened.
    bool m_pointerActive = false;
    // Placed above its anchor: a change of height keeps the bottom edge.
    bool m_growsUp = false;
    // Where it opened: a change of width places it again from there.
    QRect m_anchor;
    // The most height it may take on its side of the anchor.
    int m_maxHeight = 0;
    // The rows' tops in the scrolled content and its whole height.
    std::vector<int> m_rowTops;
    int m_contentHeight = 0;
    bool m_scrollable = false;
    int m_scroll = 0;
    QWidget* m_upArrow = nullptr;
    QWidget* m_downArrow = nullptr;
    QTimer m_autoScroll;
    int m_autoScrollStep = 0;
    // The last key release seen by this menu (kept on the outermost popup):
    // X sends a held key's repeats as a release and a press with one
    // timestamp, which Qt only flags when both are already queued.
    quint32 m_releasedScanCode = 0;
    quint64 m_releasedAt = 0;
};

// The modifier bits of a Qt modifier set (Super counts as command).
quint64 modifierBits(Qt::KeyboardModifiers modifiers);
// The texts a key press may stand for as a key equivalent: what the key
// types in lower case, and its keysym's name ("F5", "Up", "Escape").
QStringList keyEquivalentCandidates(quint32 keysym, int qtKey, const QString& text);

// Tooltips for Qt's widgets: the plain text escaped and its line breaks kept,
// so that "&" or markup in a song shows literally.
QString plainToolTip(const QString& text);

} // namespace velmora::platform::linux_
