// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/tray/PopupMenu.h"

#include "platform/linux/tray/MenuAccessibility.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

#include <algorithm>

namespace velmora::platform::linux_ {
namespace {

// Builds a popup window from a Menu, decides which rows show and where, and places the window
// beside its anchor. popup() takes the held modifiers and the anchor, tells the menu it will open,
// measures, picks a side and shows. Changes of an item or of the modifiers go through relayout(),
// which works out the row tops and content height that scrollTo() turns into positions. A submenu
// is another PopupMenu linked to its parent, so closing and modifier changes travel along that
// chain. hideEvent() does the bookkeeping of closing, whichever path hid the popup.
constexpr int vPad = 4;
constexpr int arrowHeight = 16;
// The least height a menu takes on a side with less room than that: it then
// covers some of the anchor rather than becoming a slit.
constexpr int leastHeight = 120;
// Resting on an arrow scrolls this far per tick.
constexpr int autoScrollPixels = 6;
// With 6 pixels a tick this is 240 pixels a second.
constexpr int autoScrollIntervalMs = 25;

// The arrow at the top or the bottom of a scrolling menu; greyed where the
// rows end. The popup takes the pointer for it.
class ScrollArrow final : public QWidget {
public:
    ScrollArrow(bool up, QWidget* parent) : QWidget(parent), m_up(up)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Rows are moved, not clipped, when they scroll, so the arrow needs an opaque background
        // to cover those passing beneath it.
        setAutoFillBackground(true);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QStyleOption opt;
        // Copies the enabled state too, which is how the setEnabled() calls in scrollTo() reach
        // the drawing.
        opt.initFrom(this);
        const int side = std::min(height(), 10);
        opt.rect = QRect(width() / 2 - side / 2, height() / 2 - side / 2, side, side);
        style()->drawPrimitive(m_up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &opt, &p, this);
    }

private:
    bool m_up;
};

} // namespace

// The QFrame gets no Qt parent, even for a submenu; the link to the parent popup is m_parent
// alone. Rows are made once, here, hidden ones included, and relayout() only shows, hides and
// sizes them.
PopupMenu::PopupMenu(Menu* menu, PopupMenu* parentPopup)
    : QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint), m_menu(menu), m_parent(parentPopup)
{
    installMenuAccessibility();
    setObjectName(parentPopup ? QStringLiteral("velmora-submenu") : QStringLiteral("velmora-menu"));
    setAccessibleName(menu->title());
    setAttribute(Qt::WA_NoMouseReplay);
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
    // Moves must arrive with no button held, for hovering and for resting on an arrow.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    for (const auto& item : menu->items())
        m_rows.push_back(new MenuRowWidget(item.get(), this));
    // Over the rows that scroll under them.
    m_upArrow = new ScrollArrow(true, this);
    m_downArrow = new ScrollArrow(false, this);
    m_autoScroll.setInterval(autoScrollIntervalMs);
    // scrollTo() clamps, so an unchanged offset means the end is reached and the timer can stop
    // itself.
    connect(&m_autoScroll, &QTimer::timeout, this, [this] {
        const int before = m_scroll;
        scrollTo(m_scroll + m_autoScrollStep);
        if (m_scroll == before)
            m_autoScroll.stop();
    });
    // The row re-reads its texts first, because relayout() measures it through sizeHint().
    connect(menu, &Menu::itemChanged, this, [this](MenuItem* item) {
        if (MenuRowWidget* row = rowFor(item))
            row->refresh();
        relayout();
    });
    connect(menu, &Menu::trackingCancelled, this, &PopupMenu::closeAll);
    relayout();
}

PopupMenu::~PopupMenu()
{
    // The child has no Qt parent to delete it. The QPointer is null if it is already gone.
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

void PopupMenu::relayout()
{
    const std::vector<MenuItem*> shown = m_menu->shownItems(m_held);
    // The highlighted row's place among the visible rows, taken before the loop below changes
    // which ones are visible.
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
    // Hidden rows count too, so swapping in the Alt alternates does not change the menu's width.
    for (MenuRowWidget* row : m_rows)
        width = std::max(width, row->sizeHint().width());
    const int fw = frameWidth();
    // Tops are counted in the unscrolled content: two rows of 24 pixels get tops 4 and 28, and the
    // content height is 4 + 48 + 4 = 56. Hidden rows keep the top 0 and take no room.
    int y = vPad;
    std::vector<MenuRowWidget*> visible;
    m_rowTops.assign(m_rows.size(), 0);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        MenuRowWidget* row = m_rows[i];
        const bool isShown = std::find(shown.begin(), shown.end(), row->item()) != shown.end();
        if (isShown) {
            const int h = row->sizeHint().height();
            m_rowTops[i] = y;
            row->resize(width, h);
            row->setToolTip(plainToolTip(row->item()->toolTip()));
            y += h;
            visible.push_back(row);
        }
        row->setVisible(isShown);
    }
    m_contentHeight = y + vPad;
    // Must be read before resize(), since the old bottom edge and width are compared with the new
    // ones further down.
    const QRect before = geometry();
    const QRect avail = availableArea();
    // Long rows are elided rather than pushing the menu off the screen.
    width = std::min(width, std::max(220, avail.width() - 2 * fw));
    for (MenuRowWidget* row : visible)
        row->resize(width, row->height());
    // m_maxHeight is 0 until popup() sets it; until then the screen alone limits the height.
    const int limit = m_maxHeight > 0 ? std::min(m_maxHeight, avail.height()) : avail.height();
    m_scrollable = m_contentHeight + 2 * fw > limit;
    resize(width + 2 * fw, m_scrollable ? limit : m_contentHeight + 2 * fw);
    m_upArrow->setGeometry(fw, fw, width, arrowHeight);
    m_downArrow->setGeometry(fw, height() - fw - arrowHeight, width, arrowHeight);
    m_upArrow->setVisible(m_scrollable);
    m_downArrow->setVisible(m_scrollable);
    m_upArrow->raise();
    m_downArrow->raise();
    // Moves the rows to their new tops and brings the old offset back into range if the content
    // shrank.
    scrollTo(m_scroll);
    // For example, a menu grown upwards at y 500 with height 300 that shrinks to 260 moves to 540,
    // so it still ends at 800.
    if (isVisible()) {
        // A menu that opened above the tray icon keeps its bottom edge there;
        // a wider or narrower one stays on the icon's side and on screen.
        const int newY = m_growsUp && before.height() != height() ? before.bottom() + 1 - height() : this->y();
        const int newX = before.width() != this->width() ? placedX(avail) : this->x();
        if (newX != this->x() || newY != this->y())
            move(newX, newY);
    }
    if (m_current && !m_current->isVisible()) {
        // When Alt replaces the highlighted row by its alternate, the highlight passes to the row
        // now at the same place. With A and B shown and B current, the index is 1; once B's
        // alternate is shown instead, visible[1] is that alternate. The index can lie past the end
        // if fewer rows remain.
        MenuRowWidget* next = oldIndex >= 0 && oldIndex < int(visible.size()) ? visible[oldIndex] : nullptr;
        setCurrent(next && next->isSelectable() ? next : nullptr);
    } else if (m_current && !m_current->isSelectable()) {
        setCurrent(nullptr);
    }
    if (m_current)
        scrollIntoView(m_current);
    popupRowsChanged(this);
}

QRect PopupMenu::viewport() const
{
    const int fw = frameWidth();
    const int arrows = m_scrollable ? arrowHeight : 0;
    return {fw, fw + arrows, width() - 2 * fw, std::max(0, height() - 2 * fw - 2 * arrows)};
}

// Any offset may be passed, as it is clamped: with 500 pixels of content and 366 in view the range
// is 134, so asking for 500 gives 134.
void PopupMenu::scrollTo(int offset)
{
    const QRect view = viewport();
    const int range = m_scrollable ? std::max(0, m_contentHeight - view.height()) : 0;
    m_scroll = std::clamp(offset, 0, range);
    // isVisibleTo() is used because popup() lays out before show(), when isVisible() is still
    // false for the rows.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->isVisibleTo(this))
            m_rows[i]->move(view.left(), view.top() + m_rowTops[i] - m_scroll);
    m_upArrow->setEnabled(m_scroll > 0);
    m_downArrow->setEnabled(m_scroll < range);
}

void PopupMenu::scrollIntoView(const MenuRowWidget* row)
{
    if (!m_scrollable)
        return;
    const auto it = std::find(m_rows.begin(), m_rows.end(), row);
    if (it == m_rows.end())
        return;
    const int top = m_rowTops[std::size_t(it - m_rows.begin())];
    const int bottom = top + row->height();
    // A row below the view is scrolled just far enough: with 100 pixels seen at offset 0, a row
    // ending at 114 gives the offset 114 - 100 = 14.
    const int seen = viewport().height();
    // The first and the last row that can be chosen bring the menu's end
    // along (a group header above, the padding).
    auto selectable = [](const MenuRowWidget* r) { return r->isVisibleTo(r->popup()) && r->isSelectable(); };
    const bool first = std::none_of(m_rows.begin(), it, selectable);
    const bool last = std::none_of(it + 1, m_rows.end(), selectable);
    if (first || top < m_scroll)
        scrollTo(first ? 0 : top);
    else if (last || bottom > m_scroll + seen)
        scrollTo(last ? m_contentHeight : bottom - seen);
}

// mouseMoveEvent() calls this on each popup of the chain, passing (-1, -1) to those not under the
// pointer, which stops their scrolling.
void PopupMenu::autoScrollAt(const QPoint& local)
{
    int step = 0;
    if (m_scrollable && m_upArrow->geometry().contains(local))
        step = -autoScrollPixels;
    else if (m_scrollable && m_downArrow->geometry().contains(local))
        step = autoScrollPixels;
    // Updated even while the timer runs, so going from one arrow to the other reverses the
    // direction. A running timer is not restarted, as steady pointer movement would then keep
    // putting off the next tick.
    m_autoScrollStep = step;
    if (step == 0)
        m_autoScroll.stop();
    else if (!m_autoScroll.isActive())
        m_autoScroll.start();
}

QRect PopupMenu::availableArea() const
{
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
        // For example, a row at x 1600 and 200 wide puts the submenu at 1800; if that is 250 wide
        // and the screen ends at 1919, it goes to 1600 - 250 = 1350.
        if (x + w > avail.right())
            x = m_anchor.left() - w;
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow; a menu wider than the screen starts at its left edge.
    return std::clamp(x, avail.left(), std::max(avail.left(), avail.right() + 1 - w));
}

void PopupMenu::setHeld(quint64 held)
{
    held &= modifier::all;
    // Pointer moves call this constantly, so an unchanged state must not cost a layout.
    if (held == m_held)
        return;
    m_held = held;
    relayout();
    // The state is passed only downwards; a parent catches up in hideEvent() when its submenu
    // closes.
    if (m_child)
        m_child->setHeld(held);
}

// Does not scroll, so hovering leaves the rows in place; the keyboard's callers add
// scrollIntoView().
void PopupMenu::setCurrent(MenuRowWidget* row)
{
    if (m_current == row)
        return;
    if (m_current)
        m_current->setHighlighted(false);
    m_current = row;
    if (m_current)
        m_current->setHighlighted(true);
}

// Needs a shown popup, as isVisible() is false for the rows of a hidden one; chooseRow() therefore
// opens a submenu before calling this on it.
void PopupMenu::moveCurrent(int step)
{
    std::vector<MenuRowWidget*> candidates;
    for (MenuRowWidget* row : m_rows)
        if (row->isVisible() && row->isSelectable())
            candidates.push_back(row);
    if (candidates.empty())
        return;
    auto it = std::find(candidates.begin(), candidates.end(), m_current);
    // With no current row the start lies just outside the list. For five candidates, a step of 1
    // gives (-1 + 1 + 5) % 5 = 0, and a step of -1 gives (5 - 1 + 5) % 5 = 4. Adding the size
    // keeps the remainder from going negative.
    int index = it == candidates.end() ? (step > 0 ? -1 : int(candidates.size())) : int(it - candidates.begin());
    index = (index + step + int(candidates.size())) % int(candidates.size());
    setCurrent(candidates[index]);
    scrollIntoView(m_current);
}

void PopupMenu::moveToEnd(bool last)
{
    MenuRowWidget* found = nullptr;
    for (MenuRowWidget* row : m_rows) {
        if (row->isVisible() && row->isSelectable()) {
            found = row;
            if (!last)
                break;
        }
    }
    if (!found)
        return;
    setCurrent(found);
    scrollIntoView(found);
}

void PopupMenu::popup(const QRect& anchor)
{
    // Asks for the present state of the keys, since Alt may have gone down before this window
    // received any key event.
    m_held = modifierBits(QGuiApplication::queryKeyboardModifiers());
    setCurrent(nullptr);
    m_open = true;
    // 0 matches no press in keyPressEvent(), so a release remembered from an earlier opening
    // cannot make a new key look like a repeat.
    if (!m_parent)
        m_releasedScanCode = 0;
    m_anchor = anchor;
    m_scroll = 0;
    // The delegate refreshes rows before they are drawn.
    m_menu->willOpen();
    const QRect avail = availableArea();
    // This first layout, limited by the screen only, finds the content's full height; the second
    // one below applies the room on the chosen side.
    m_maxHeight = avail.height();
    relayout();

    const bool atPoint = anchor.width() <= 1 && anchor.height() <= 1;
    const int fw = frameWidth();
    const int natural = m_contentHeight + 2 * fw;
    int top = 0;
    bool growsUp = false;
    if (m_parent) {
        // Takes off the frame and the padding, so that the submenu's first row is level with the
        // row it opened from.
        top = anchor.top() - fw - vPad;
    } else {
        // Below the anchor if it fits there, else above; a menu that fits on
        // neither side takes the side with more room and scrolls, so that it
        // never covers the tray it came from.
        const int below = avail.bottom() + 1 - (atPoint ? anchor.top() : anchor.bottom() + 1);
        // For example, with an area from 0 to 1040 and an icon at y 1000, 24 high, there are 16
        // pixels below and 1000 above. A menu of 600 grows up and gets the top 1000 - 600 = 400.
        const int above = anchor.top() - avail.top();
        growsUp = natural > below && (natural <= above || above > below);
        m_maxHeight = std::clamp(growsUp ? above : below, std::min(leastHeight, avail.height()), avail.height());
        relayout();
        top = growsUp ? anchor.top() - height() : (atPoint ? anchor.top() : anchor.bottom() + 1);
    }
    const QPoint pos(placedX(avail),
                     std::clamp(top, avail.top(), std::max(avail.top(), avail.bottom() + 1 - height())));
    move(pos);
    m_growsUp = growsUp;
    if (!m_parent)
        m_pointerActive = false;
    show();
    raise();
    activateWindow();
    setFocus(Qt::PopupFocusReason);
    popupShown(this);
}

void PopupMenu::closeSubmenu()
{
    // Only hidden, so openSubmenuOf() can show the same popup again.
    if (m_child && m_child->isVisible())
        m_child->hide();
}

void PopupMenu::closeAll()
{
    // Starting from the root means that submenus opened from this popup close as well.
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
        // Hidden before it is deleted, so that its hideEvent() still runs and reports the closing.
        m_child->hide();
        delete m_child.data();
    }
    if (!m_child)
        m_child = new PopupMenu(sub, this);
    // Hovering repeats this call while the pointer moves over the row; an open submenu stays as it
    // is.
    if (m_child->isVisible())
        return;
    m_child->m_held = m_held;
    m_child->popup(QRect(row->mapToGlobal(QPoint(0, 0)), row->size()));
}

void PopupMenu::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    m_autoScroll.stop();
    if (m_child && m_child->isVisible())
        m_child->hide();
    setCurrent(nullptr);
    QToolTip::hideText();
    popupHidden(this);
    // m_open pairs each didClose() with the willOpen() of popup(), so a hide without an opening
    // reports nothing.
    if (m_open) {
        m_open = false;
        m_menu->didClose();
    }
    // Back in the parent, Alt may have changed while this one had the keys.
    if (m_parent && m_parent->isVisible())
        m_parent->setHeld(modifierBits(QGuiApplication::queryKeyboardModifiers()));
}

QString plainToolTip(const QString& text)
{
    // Wrapping an empty text would make it non-empty, and so a tooltip to show.
    if (text.isEmpty())
        return text;
    // Escaping comes first; done after the line breaks were put in, it would turn them into
    // literal text.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return QStringLiteral("<p style='white-space:pre'>") + html + QStringLiteral("</p>");
}

} // namespace velmora::platform::linux_
