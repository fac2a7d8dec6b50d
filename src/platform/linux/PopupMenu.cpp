/*
 * Draws and runs a menu as a chain of popup windows, one per open submenu, each with one
 * hand-placed row widget per item. Opening takes the held modifiers, lets the menu update its
 * items, lays out the rows and only then picks a position, since that depends on the size. Mouse
 * events can reach a popup that is not under the pointer, so they are routed by global position
 * through the chain. State that concerns the whole chain, such as the last key release and whether
 * the pointer has been used, is kept in the root popup. A choice closes the chain first and
 * performs the item afterwards.
 */
#include "platform/linux/PopupMenu.h"

#include "platform/linux/SymbolIcons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

#include <xkbcommon/xkbcommon.h>

#include <algorithm>

namespace velmora::platform::linux_ {
namespace {

// A normal row is laid out from the left as padding, check column, icon, gap and text, so text
// starts at 8 + 18 + 16 + 8 = 50. The arrow and badge are placed from the right edge.
constexpr int hPad = 8;
constexpr int checkWidth = 18;
constexpr int iconSize = 16;
constexpr int gap = 8;
constexpr int arrowWidth = 12;
constexpr int vPad = 4;

QFont smallFont(const QFont& base)
{
    QFont f = base;
    // A font sized in pixels reports a point size of -1, so it is scaled in pixels instead, with a
    // floor of 8: 13 becomes 11, and 8 stays 8 rather than 6.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * 0.85);
    else
        f.setPixelSize(std::max(8, int(f.pixelSize() * 0.85)));
    return f;
}

QFont badgeFont(const QFont& base)
{
    QFont f = smallFont(base);
    f.setBold(true);
    return f;
}

QFont headerFont(const QFont& base)
{
    QFont f = smallFont(base);
    f.setBold(true);
    return f;
}

// Assistive tools (and the tests) read a row as a menu item with its title,
// subtitle, badge, tooltip and check state.
class RowAccessible final : public QAccessibleWidget {
public:
    explicit RowAccessible(MenuRowWidget* row)
        : QAccessibleWidget(row, roleOf(row->item()), row->item()->title())
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const MenuItem* item = row()->item();
        switch (t) {
        case QAccessible::Name:
            return item->title();
        case QAccessible::Description:
            return item->subtitle();
        case QAccessible::Help:
            return item->toolTip();
        case QAccessible::Value:
            return item->badge().value_or(QString());
        case QAccessible::Accelerator:
            return item->keyEquivalent();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const MenuItem* item = row()->item();
        s.disabled = !item->isEnabled();
        s.checkable = item->kind() == MenuItem::Kind::normal;
        s.checked = item->state();
        // Keyboard focus stays on the popup itself, so the highlight is reported as focus. This
        // agrees with the Focus event that setHighlighted sends.
        s.focused = row()->isHighlighted();
        s.invisible = !row()->isVisible();
        return s;
    }

private:
    static QAccessible::Role roleOf(const MenuItem* item)
    {
        switch (item->kind()) {
        case MenuItem::Kind::separator:
            return QAccessible::Separator;
        case MenuItem::Kind::sectionHeader:
            return QAccessible::StaticText;
        case MenuItem::Kind::normal:
            break;
        }
        return QAccessible::MenuItem;
    }
    MenuRowWidget* row() const { return static_cast<MenuRowWidget*>(widget()); }
};

QAccessibleInterface* rowAccessibleFactory(const QString&, QObject* object)
{
    if (auto* row = qobject_cast<MenuRowWidget*>(object))
        return new RowAccessible(row);
    return nullptr;
}

void installAccessibleFactory()
{
    // Every popup's constructor comes through here, but the static's initialiser runs once per
    // process.
    static const bool installed = [] {
        QAccessible::installFactory(rowAccessibleFactory);
        return true;
    }();
    (void)installed;
}

} // namespace

// --- rows -------------------------------------------------------------------

MenuRowWidget::MenuRowWidget(MenuItem* item, PopupMenu* popup) : QWidget(popup), m_item(item), m_popup(popup)
{
    // The popup handles the mouse for all of its rows (it holds the grab).
    setAttribute(Qt::WA_TransparentForMouseEvents);
    refresh();
}

// An enabled item with neither action nor submenu is drawn in normal colours, yet it is skipped by
// the arrow keys and cannot be highlighted or chosen.
bool MenuRowWidget::isSelectable() const
{
    return m_item->kind() == MenuItem::Kind::normal && m_item->isEnabled()
        && (m_item->hasAction() || m_item->submenu());
}

void MenuRowWidget::setHighlighted(bool on)
{
    if (m_highlighted == on)
        return;
    m_highlighted = on;
    update();
    // A row that is not on screen is marked without being announced to assistive tools.
    if (on && isVisible()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

// Only marks the row as changed. The popup places rows by hand, without a layout, so a new size
// takes effect when relayout runs, as it does right after this in the itemChanged handler.
void MenuRowWidget::refresh()
{
    setObjectName(m_item->title());
    updateGeometry();
    update();
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

QSize MenuRowWidget::sizeHint() const
{
    const QFontMetrics fm(font());
    switch (m_item->kind()) {
    case MenuItem::Kind::separator:
        // Zero width means a separator never makes the menu wider.
        return {0, 9};
    case MenuItem::Kind::sectionHeader: {
        const QFontMetrics hm(headerFont(font()));
        return {hPad * 2 + hm.horizontalAdvance(m_item->title()), hm.height() + 8};
    }
    case MenuItem::Kind::normal:
        break;
    }
    const QFontMetrics sm(smallFont(font()));
    int textWidth = fm.horizontalAdvance(m_item->title());
    int height = fm.height() + 8;
    if (!m_item->subtitle().isEmpty()) {
        textWidth = std::max(textWidth, sm.horizontalAdvance(m_item->subtitle()));
        height = fm.height() + sm.height() + 8;
    }
    // For a title 100 wide this gives 158, and the arrow space added below makes 178. A badge
    // whose text is 20 wide adds 16 + 20 + 8, for 222, just above the 220 that relayout uses as
    // its minimum.
    int width = hPad + checkWidth + iconSize + gap + textWidth + hPad;
    if (m_item->badge()) {
        const QFontMetrics bm(badgeFont(font()));
        width += gap * 2 + bm.horizontalAdvance(*m_item->badge()) + 8;
    }
    width += gap + arrowWidth; // room for a submenu arrow or a badge
    return {width, std::max(height, 24)};
}

void MenuRowWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    const QRect r = rect();

    switch (m_item->kind()) {
    case MenuItem::Kind::separator: {
        p.setPen(QPen(pal.color(QPalette::Mid), 1));
        const int y = r.center().y();
        p.drawLine(hPad, y, r.right() - hPad, y);
        return;
    }
    case MenuItem::Kind::sectionHeader:
        p.setFont(headerFont(font()));
        p.setPen(pal.color(QPalette::Disabled, QPalette::WindowText));
        // Plain drawText: no mnemonic or markup handling of the title.
        p.drawText(r.adjusted(hPad, 0, -hPad, 0), Qt::AlignLeft | Qt::AlignVCenter, m_item->title());
        return;
    case MenuItem::Kind::normal:
        break;
    }

    const bool enabled = m_item->isEnabled();
    // Tested again here because an item can become unselectable while its row still has the
    // highlight; the row then paints as a plain one.
    const bool highlighted = m_highlighted && isSelectable();
    if (highlighted) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.color(QPalette::Highlight));
        p.drawRoundedRect(r.adjusted(3, 1, -3, -1), 4, 4);
    }
    const QColor textColor = !enabled ? pal.color(QPalette::Disabled, QPalette::WindowText)
        : highlighted                 ? pal.color(QPalette::HighlightedText)
                                      : pal.color(QPalette::WindowText);
    const QIcon::Mode mode = !enabled ? QIcon::Disabled : highlighted ? QIcon::Selected : QIcon::Normal;

    int x = hPad;
    const int cy = r.center().y();
    if (m_item->state()) {
        const QIcon onIcon = symbolIcon(m_item->onStateImage());
        if (!onIcon.isNull()) {
            p.drawPixmap(x + (checkWidth - 14) / 2, cy - 7, onIcon.pixmap(QSize(14, 14), devicePixelRatioF(), mode));
        } else {
            // Without an icon for the check state, a check mark character is drawn in the same
            // column.
            p.setPen(textColor);
            p.drawText(QRect(x, 0, checkWidth, r.height()), Qt::AlignCenter, QStringLiteral("✓"));
        }
    }
    // The check and icon columns take their space even when empty, so the titles of all normal
    // rows line up.
    x += checkWidth;
    const QIcon icon = symbolIcon(m_item->image());
    if (!icon.isNull())
        p.drawPixmap(x, cy - iconSize / 2, icon.pixmap(QSize(iconSize, iconSize), devicePixelRatioF(), mode));
    x += iconSize + gap;

    // The right limit moves inwards as things are placed. In a row 220 wide it starts at 212; an
    // arrow takes it to 192, and a badge 30 wide to 154. Text starting at 50 then has 104 left and
    // is elided to fit.
    int right = r.width() - hPad;
    if (m_item->submenu()) {
        QStyleOption opt;
        opt.initFrom(this);
        opt.rect = QRect(right - arrowWidth, cy - arrowWidth / 2, arrowWidth, arrowWidth);
        opt.palette.setColor(QPalette::ButtonText, textColor);
        opt.palette.setColor(QPalette::WindowText, textColor);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowRight, &opt, &p, this);
        right -= arrowWidth + gap;
    }
    if (m_item->badge()) {
        const QFont bf = badgeFont(font());
        const QFontMetrics bm(bf);
        const int bw = bm.horizontalAdvance(*m_item->badge()) + 10;
        const int bh = bm.height() + 2;
        const QRect badgeRect(right - bw, cy - bh / 2, bw, bh);
        p.setPen(Qt::NoPen);
        QColor fill = highlighted ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Mid);
        fill.setAlpha(highlighted ? 80 : 140);
        p.setBrush(fill);
        p.drawRoundedRect(badgeRect, bh / 2.0, bh / 2.0);
        p.setFont(bf);
        p.setPen(textColor);
        p.drawText(badgeRect, Qt::AlignCenter, *m_item->badge());
        right -= bw + gap;
    }

    const QFontMetrics fm(font());
    const QRect textRect(x, 0, std::max(0, right - x), r.height());
    p.setPen(textColor);
    if (m_item->subtitle().isEmpty()) {
        p.setFont(font());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(m_item->title(), Qt::ElideRight, textRect.width()));
    } else {
        const QFont sf = smallFont(font());
        const QFontMetrics sm(sf);
        // Centres the two lines as one block. With lines of 18 and 15 in a row of 41, the title
        // starts at 4 and the subtitle at 22.
        const int top = (r.height() - fm.height() - sm.height()) / 2;
        p.setFont(font());
        p.drawText(QRect(x, top, textRect.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(m_item->title(), Qt::ElideRight, textRect.width()));
        QColor sub = textColor;
        if (!highlighted)
            sub.setAlphaF(enabled ? 0.7 : 0.6);
        p.setFont(sf);
        p.setPen(sub);
        p.drawText(QRect(x, top + fm.height(), textRect.width(), sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   sm.elidedText(m_item->subtitle(), Qt::ElideRight, textRect.width()));
    }
}


// --- popups -----------------------------------------------------------------

PopupMenu::PopupMenu(Menu* menu, PopupMenu* parentPopup)
    : QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint), m_menu(menu), m_parent(parentPopup)
{
    // Has to come before the rows are made: a row's constructor already sends an accessibility
    // event, which can make Qt ask for the row's interface.
    installAccessibleFactory();
    setObjectName(parentPopup ? QStringLiteral("velmora-submenu") : QStringLiteral("velmora-menu"));
    setAccessibleName(menu->title());
    // Keeps Qt from passing the click that closes the menu on to the widget beneath it.
    setAttribute(Qt::WA_NoMouseReplay);
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
    // Without tracking, moves would arrive only while a button is down and hovering would not
    // highlight rows.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Rows are created once, in menu order; relayout later only places, shows or hides them. A row
    // gets a plain pointer to its item, so the item must outlive the row.
    for (const auto& item : menu->items())
        m_rows.push_back(new MenuRowWidget(item.get(), this));
    connect(menu, &Menu::itemChanged, this, [this](MenuItem* item) {
        if (MenuRowWidget* row = rowFor(item))
            row->refresh();
        // A change to one item can alter the width, the height or the set of shown rows, so the
        // whole popup is laid out again.
        relayout();
    });
    relayout();
}

PopupMenu::~PopupMenu()
{
    // A submenu popup is created without a Qt parent, so Qt does not delete it. Each popup deletes
    // its own child, which in turn deletes the next.
    if (m_child)
        delete m_child.data();
}

MenuRowWidget* PopupMenu::rowFor(MenuItem* item) const
{
    for (MenuRowWidget* row : m_rows)
        if (row->item() == item)
            return row;
    return nullptr;
}

PopupMenu* PopupMenu::root()
{
    PopupMenu* p = this;
    while (p->m_parent)
        p = p->m_parent;
    return p;
}

// Shows the items the menu gives for the held modifiers, stacks their rows, resizes the window and
// then repairs the position and the highlight. It runs on opening, on item changes and whenever
// the held modifiers change, so it must cope with both a hidden and an open popup.
void PopupMenu::relayout()
{
    const std::vector<MenuItem*> shown = m_menu->shownItems(m_held);
    // Remembers the highlighted row's place among the visible rows. This has to happen before the
    // loop below changes which rows are visible.
    int oldIndex = -1;
    if (m_current) {
        int i = 0;
        for (MenuRowWidget* row : m_rows) {
            if (row->isVisible()) {
                if (row == m_current) {
                    oldIndex = i;
                    break;
                }
                ++i;
            }
        }
    }
    int width = 220;
    // Hidden rows are measured too, so the menu keeps its width when a modifier swaps one row for
    // another.
    for (MenuRowWidget* row : m_rows)
        width = std::max(width, row->sizeHint().width());
    const int fw = frameWidth();
    int y = fw + vPad;
    std::vector<MenuRowWidget*> visible;
    for (MenuRowWidget* row : m_rows) {
        const bool isShown = std::find(shown.begin(), shown.end(), row->item()) != shown.end();
        if (isShown) {
            const int h = row->sizeHint().height();
            row->setGeometry(fw, y, width, h);
            row->setToolTip(plainToolTip(row->item()->toolTip()));
            y += h;
            visible.push_back(row);
        }
        row->setVisible(isShown);
    }
    const QRect before = geometry();
    // Long rows are elided rather than pushing the menu off the screen.
    width = std::min(width, std::max(220, availableArea().width() - 2 * fw));
    for (MenuRowWidget* row : visible)
        row->resize(width, row->height());
    // At this point y is just below the last row. With a frame of 1 and rows of 24, 9 and 24, y is
    // 1 + 4 + 57 = 62 and the window is 67 high.
    resize(width + 2 * fw, y + vPad + fw);
    if (isVisible()) {
        // A menu that opened above the tray icon keeps its bottom edge there;
        // a wider or narrower one stays on the icon's side and on screen.
        const QRect avail = availableArea();
        // Example: a menu from 500 to 699 that grows from 200 to 250 high moves to 700 - 250 =
        // 450, so its last line is still 699.
        const int newY = m_growsUp && before.height() != height() ? before.bottom() + 1 - height() : this->y();
        const int newX = before.width() != this->width() ? placedX(avail) : this->x();
        if (newX != this->x() || newY != this->y())
            move(newX, newY);
    }
    // If the highlighted row has gone, the row now in the same place takes over. With the second
    // of three rows highlighted, pressing Alt may put an alternate in its place, and that
    // alternate gets the highlight. If the new row is not selectable, nothing is highlighted.
    if (m_current && !m_current->isVisible()) {
        MenuRowWidget* next = oldIndex >= 0 && oldIndex < int(visible.size()) ? visible[oldIndex] : nullptr;
        setCurrent(next && next->isSelectable() ? next : nullptr);
    } else if (m_current && !m_current->isSelectable()) {
        setCurrent(nullptr);
    }
}

QRect PopupMenu::availableArea() const
{
    // The anchor, not the window, decides the screen, because the popup has not been moved yet
    // when popup first needs the area. An anchor outside every screen falls back to the primary
    // one.
    QScreen* screen = QGuiApplication::screenAt(m_anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

int PopupMenu::placedX(const QRect& avail) const
{
    const int w = width();
    int x = m_anchor.left();
    if (m_parent && m_anchor.width() > 1) {
        // A submenu beside its row, on the left when the right has no room.
        x = m_anchor.right() + 1;
        // Example on a screen 1920 wide: a row from 1600 to 1819 would put a submenu 222 wide at
        // 1820, past the edge, so it goes to 1600 - 222 = 1378.
        if (x + w > avail.right())
            x = m_anchor.left() - w;
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. A menu wider than the screen thus starts at its left edge.
    return std::clamp(x, avail.left(), std::max(avail.left(), avail.right() + 1 - w));
}

void PopupMenu::setHeld(quint64 held)
{
    held &= modifier::all;
    // Mouse moves and key presses come through here all the time; without this test each would
    // cause a full relayout.
    if (held == m_held)
        return;
    m_held = held;
    relayout();
    // Open submenus follow the same modifiers, so alternates switch at every level together.
    if (m_child)
        m_child->setHeld(held);
}

void PopupMenu::setCurrent(MenuRowWidget* row)
{
    if (m_current == row)
        return;
    // The old row is cleared first, so at most one row is highlighted and the last event sent is
    // the new row's focus.
    if (m_current)
        m_current->setHighlighted(false);
    m_current = row;
    if (m_current)
        m_current->setHighlighted(true);
}

void PopupMenu::moveCurrent(int step)
{
    std::vector<MenuRowWidget*> candidates;
    for (MenuRowWidget* row : m_rows)
        if (row->isVisible() && row->isSelectable())
            candidates.push_back(row);
    if (candidates.empty())
        return;
    auto it = std::find(candidates.begin(), candidates.end(), m_current);
    // With no current row the index starts just outside the list, so a step lands on the near end.
    // For three candidates, Down gives (-1 + 1 + 3) % 3 = 0 and Up gives (3 - 1 + 3) % 3 = 2. The
    // same sum wraps from the last row to the first and back.
    int index = it == candidates.end() ? (step > 0 ? -1 : int(candidates.size())) : int(it - candidates.begin());
    index = (index + step + int(candidates.size())) % int(candidates.size());
    setCurrent(candidates[index]);
}

void PopupMenu::popup(const QRect& anchor)
{
    // Asks the window system for the real key state, since a menu opened by a shortcut has
    // received no key events of its own.
    m_held = modifierBits(QGuiApplication::queryKeyboardModifiers());
    setCurrent(nullptr);
    // Pairs this opening with the didClose that hideEvent sends.
    m_open = true;
    // Forgets the release recorded during an earlier opening; zero never counts as a match in
    // keyPressEvent.
    if (!m_parent)
        m_releasedScanCode = 0;
    m_anchor = anchor;
    // The delegate refreshes rows before they are drawn.
    m_menu->willOpen();
    relayout();

    const QRect avail = availableArea();
    const QSize size = this->size();
    QPoint pos(placedX(avail), 0);
    bool growsUp = false;
    // An anchor of at most one pixel is a point, such as a click position. The menu opens
    // downwards from it, or upwards when there is no room below.
    if (anchor.width() <= 1 && anchor.height() <= 1) {
        pos.ry() = anchor.top();
        if (pos.y() + size.height() > avail.bottom())
            pos.ry() -= size.height();
    } else if (m_parent) {
        // Moves up by the frame and padding so that the submenu's first row is level with the row
        // that opened it: a row at 300 gives 295 with a frame of 1.
        pos.ry() = anchor.top() - frameWidth() - vPad;
    } else if (anchor.bottom() + size.height() <= avail.bottom()) {
        pos.ry() = anchor.bottom() + 1;
    } else {
        // No room below the anchor, so the menu sits on top of it: an anchor at 1040 and a height
        // of 300 give 740. The flag tells relayout to keep the bottom edge in place from now on.
        pos.ry() = anchor.top() - size.height();
        growsUp = true;
    }
    pos.ry() = std::clamp(pos.y(), avail.top(), std::max(avail.top(), avail.bottom() - size.height()));
    move(pos);
    m_growsUp = growsUp;
    if (!m_parent)
        m_pointerActive = false;
    show();
    raise();
    activateWindow();
    // Focus goes to the popup and not to a row, because key handling for all rows is here.
    setFocus(Qt::PopupFocusReason);
}

void PopupMenu::closeSubmenu()
{
    if (m_child && m_child->isVisible())
        m_child->hide();
}

void PopupMenu::closeAll()
{
    // Starting at the root lets a choice in any submenu close the whole chain. The popups are only
    // hidden, not deleted, so the caller can go on using its own members afterwards.
    PopupMenu* top = root();
    // Innermost first, so that each menu reports its own closing.
    std::vector<PopupMenu*> chain;
    for (PopupMenu* p = top; p; p = p->m_child)
        chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->isVisible())
            (*it)->hide();
}

void PopupMenu::openSubmenuOf(MenuRowWidget* row)
{
    Menu* sub = row->item()->submenu();
    if (!sub)
        return;
    if (m_child && m_child->menu() != sub) {
        // Hidden explicitly before the delete: during destruction this class's hideEvent would no
        // longer be reached, and the submenu would not be told that it closed.
        m_child->hide();
        delete m_child.data();
    }
    // A popup left hidden from an earlier opening of the same submenu is used again.
    if (!m_child)
        m_child = new PopupMenu(sub, this);
    if (m_child->isVisible())
        return;
    m_child->m_held = m_held;
    // The row's rectangle in global coordinates becomes the anchor, which makes placedX put the
    // submenu beside it.
    m_child->popup(QRect(row->mapToGlobal(QPoint(0, 0)), row->size()));
}

void PopupMenu::hoverRow(MenuRowWidget* row)
{
    // Over the frame or padding there is no row: the highlight goes but an open submenu stays. Any
    // row without a usable submenu closes it.
    setCurrent(row && row->isSelectable() ? row : nullptr);
    if (row && row->isSelectable() && row->item()->submenu())
        openSubmenuOf(row);
    else if (row)
        closeSubmenu();
}

void PopupMenu::chooseRow(MenuRowWidget* row)
{
    if (!row || !row->isSelectable())
        return;
    if (row->item()->submenu()) {
        openSubmenuOf(row);
        // A freshly opened submenu has no current row, so this step highlights its first
        // selectable one.
        if (m_child)
            m_child->moveCurrent(1);
        return;
    }
    // The item is fetched before closing and performed after it, so the action runs once the
    // popups are hidden and the menus have reported their closing.
    MenuItem* item = row->item();
    closeAll();
    item->perform();
}

MenuRowWidget* PopupMenu::rowAt(const QPoint& globalPos) const
{
    for (MenuRowWidget* row : m_rows)
        if (row->isVisible() && QRect(row->mapToGlobal(QPoint(0, 0)), row->size()).contains(globalPos))
            return row;
    return nullptr;
}

PopupMenu* PopupMenu::popupAt(const QPoint& globalPos)
{
    // The innermost open popup wins where popups overlap.
    PopupMenu* found = nullptr;
    // The walk stops at the first hidden popup, since a child kept for reuse may still hang on the
    // chain.
    for (PopupMenu* p = root(); p && p->isVisible(); p = p->m_child)
        if (p->frameGeometry().contains(globalPos))
            found = p;
    return found;
}

void PopupMenu::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    root()->m_pointerActive = true;
    if (PopupMenu* target = popupAt(global))
        target->hoverRow(target->rowAt(global));
    // Mouse events carry the modifiers too, so a change of Alt is noticed even if its key event
    // went elsewhere.
    setHeld(modifierBits(event->modifiers()));
}

void PopupMenu::mousePressEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    PopupMenu* target = popupAt(global);
    if (!target) {
        closeAll();
        return;
    }
    root()->m_pointerActive = true;
    // A press only highlights. The choice is made on release, so the user can still drag to
    // another row or off the menu.
    target->hoverRow(target->rowAt(global));
}

void PopupMenu::mouseReleaseEvent(QMouseEvent* event)
{
    // The release of the click that opened the menu must not choose a row.
    if (!root()->m_pointerActive)
        return;
    // Pressing on the icon, dragging to a row and letting go does choose it, because the drag has
    // marked the pointer as used. A release outside every popup does nothing.
    const QPoint global = event->globalPosition().toPoint();
    if (PopupMenu* target = popupAt(global))
        target->chooseRow(target->rowAt(global));
}

bool PopupMenu::event(QEvent* event)
{
    // Rows let mouse events through, so the tooltip request arrives here and the row is looked up
    // by position. The rectangle passed along makes the tip vanish when the pointer leaves that
    // row.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        MenuRowWidget* row = rowAt(help->globalPos());
        if (row && !row->item()->toolTip().isEmpty())
            QToolTip::showText(help->globalPos(), plainToolTip(row->item()->toolTip()), this,
                               QRect(row->pos(), row->size()));
        else
            QToolTip::hideText();
        return true;
    }
    return QFrame::event(event);
}

void PopupMenu::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Alt || key == Qt::Key_AltGr) {
        // Alt is added by hand instead of being read from the event's modifiers, and AltGr counts
        // the same.
        setHeld(m_held | modifier::option);
        return;
    }
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Super_L
        || key == Qt::Key_Super_R) {
        setHeld(modifierBits(event->modifiers()));
        return;
    }
    const quint64 mask = modifierBits(event->modifiers());
    setHeld(mask);
    // Key equivalents first, hidden rows included, as the menu's own keys. A
    // repeat comes from a key held since before the menu opened (the global
    // shortcut that opened it): it is no new choice. On a busy machine Qt
    // sees the repeat's release before its press has arrived and reports
    // both as real; the press still carries the release's key and time.
    PopupMenu* top = root();
    // Example: after a release of code 41 at time 5000, a press of 41 also at 5000 is a repeat,
    // while one at 5030 is a new press.
    const bool repeat = event->isAutoRepeat()
        || (event->nativeScanCode() != 0 && event->nativeScanCode() == top->m_releasedScanCode
            && event->timestamp() == top->m_releasedAt);
    // A repeat gets no candidates but still reaches the switch below, so holding Down keeps moving
    // the highlight.
    const QStringList candidates = repeat
        ? QStringList() : keyEquivalentCandidates(event->nativeVirtualKey(), key, event->text());
    for (const QString& characters : candidates) {
        // The search starts from the root menu even when a submenu has the keys, and the first
        // candidate that matches wins.
        if (MenuItem* item = top->m_menu->itemForKeyEquivalent(characters, mask)) {
            closeAll();
            item->perform();
            return;
        }
    }
    switch (key) {
    case Qt::Key_Up:
        moveCurrent(-1);
        return;
    case Qt::Key_Down:
        moveCurrent(1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        chooseRow(m_current);
        return;
    case Qt::Key_Right:
        // Right opens a submenu but never performs a plain item.
        if (m_current && m_current->item()->submenu())
            chooseRow(m_current);
        return;
    case Qt::Key_Left:
        // Left steps back one level and does nothing in the outermost menu.
        if (m_parent)
            hide();
        return;
    case Qt::Key_Escape:
        if (m_parent)
            hide();
        else
            closeAll();
        return;
    default:
        return;
    }
}

void PopupMenu::keyReleaseEvent(QKeyEvent* event)
{
    PopupMenu* top = root();
    // Stored in the root because the next press may arrive at another popup of the chain.
    top->m_releasedScanCode = event->nativeScanCode();
    top->m_releasedAt = event->timestamp();
    const int key = event->key();
    if (key == Qt::Key_Alt || key == Qt::Key_AltGr) {
        setHeld(m_held & ~modifier::option);
        return;
    }
    // The event's modifiers may still include the key being released, so its own bit is removed:
    // letting go of Shift while Control is down leaves only control.
    quint64 held = modifierBits(event->modifiers());
    if (key == Qt::Key_Shift)
        held &= ~modifier::shift;
    else if (key == Qt::Key_Control)
        held &= ~modifier::control;
    else if (key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R)
        held &= ~modifier::command;
    setHeld(held);
}

void PopupMenu::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (m_child && m_child->isVisible())
        m_child->hide();
    // The popup may be shown again later, and must not come back with an old highlight.
    setCurrent(nullptr);
    QToolTip::hideText();
    if (m_open) {
        // Cleared before the call, so a further hide triggered by didClose does not report the
        // closing twice.
        m_open = false;
        m_menu->didClose();
    }
    // Back in the parent, Alt may have changed while this one had the keys.
    if (m_parent && m_parent->isVisible())
        m_parent->setHeld(modifierBits(QGuiApplication::queryKeyboardModifiers()));
}

// --- helpers ----------------------------------------------------------------

quint64 modifierBits(Qt::KeyboardModifiers modifiers)
{
    // Other flags, such as the one for keypad keys, are dropped, so they do not keep a shortcut
    // from matching.
    quint64 bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= modifier::shift;
    if (modifiers & Qt::ControlModifier)
        bits |= modifier::control;
    if (modifiers & Qt::AltModifier)
        bits |= modifier::option;
    if (modifiers & Qt::MetaModifier)
        bits |= modifier::command;
    return bits;
}

QStringList keyEquivalentCandidates(quint32 keysym, int qtKey, const QString& text)
{
    // Shortcut combos name their key as the hot keys do: the text the key
    // types at the keyboard's unshifted level, or the keysym's name for keys
    // that type nothing ("F5", "Up").
    QStringList out;
    // Leaves out empty and repeated names while keeping the order, which is the order in which the
    // caller tries them.
    auto add = [&out](const QString& candidate) {
        if (!candidate.isEmpty() && !out.contains(candidate))
            out << candidate;
    };
    if (keysym) {
        char buffer[64];
        const int length = xkb_keysym_to_utf8(xkb_keysym_to_lower(keysym), buffer, sizeof buffer);
        // The length includes the closing zero byte: "a" gives 2 and "é" gives 3. A key that types
        // nothing gives 0 and is left to its name.
        if (length > 1)
            add(QString::fromUtf8(buffer, length - 1));
        if (xkb_keysym_get_name(keysym, buffer, sizeof buffer) > 0)
            add(QString::fromUtf8(buffer));
    }
    // Qt numbers its named keys, such as the arrows, from 0x01000000, so this range lets through
    // only keys that stand for a character: 0x41 gives "a".
    if (qtKey > 0x20 && qtKey < 0x110000) {
        const char32_t c = char32_t(qtKey);
        add(QString::fromUcs4(&c, 1).toLower());
    }
    // Skips control characters, which is what Control with a letter often produces as text.
    if (!text.isEmpty() && text.at(0).isPrint())
        add(text.toLower());
    return out;
}

QString plainToolTip(const QString& text)
{
    // Empty text must stay empty, or wrapping it would turn "no tooltip" into a blank one.
    if (text.isEmpty())
        return text;
    // Escaping comes first; done after the next step, it would turn the inserted line breaks into
    // visible text. The explicit wrapper makes Qt treat every tip as rich text instead of guessing
    // from its content, so a title with angle brackets shows as written and lines do not wrap.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return QStringLiteral("<p style='white-space:pre'>") + html + QStringLiteral("</p>");
}

} // namespace velmora::platform::linux_
