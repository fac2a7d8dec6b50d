#include "platform/linux/tray/PopupMenu.h"

#include "platform/linux/tray/MenuAccessibility.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>

#include <algorithm>

namespace velmora::platform::linux_ {
namespace {

constexpr int vPad = 4;

} // namespace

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
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    for (const auto& item : menu->items())
        m_rows.push_back(new MenuRowWidget(item.get(), this));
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
    resize(width + 2 * fw, y + vPad + fw);
    if (isVisible()) {
        // A menu that opened above the tray icon keeps its bottom edge there;
        // a wider or narrower one stays on the icon's side and on screen.
        const QRect avail = availableArea();
        const int newY = m_growsUp && before.height() != height() ? before.bottom() + 1 - height() : this->y();
        const int newX = before.width() != this->width() ? placedX(avail) : this->x();
        if (newX != this->x() || newY != this->y())
            move(newX, newY);
    }
    if (m_current && !m_current->isVisible()) {
        MenuRowWidget* next = oldIndex >= 0 && oldIndex < int(visible.size()) ? visible[oldIndex] : nullptr;
        setCurrent(next && next->isSelectable() ? next : nullptr);
    } else if (m_current && !m_current->isSelectable()) {
        setCurrent(nullptr);
    }
    popupRowsChanged(this);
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
        if (x + w > avail.right())
            x = m_anchor.left() - w;
    }
    return std::clamp(x, avail.left(), std::max(avail.left(), avail.right() + 1 - w));
}

void PopupMenu::setHeld(quint64 held)
{
    held &= modifier::all;
    if (held == m_held)
        return;
    m_held = held;
    relayout();
    if (m_child)
        m_child->setHeld(held);
}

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

void PopupMenu::moveCurrent(int step)
{
    std::vector<MenuRowWidget*> candidates;
    for (MenuRowWidget* row : m_rows)
        if (row->isVisible() && row->isSelectable())
            candidates.push_back(row);
    if (candidates.empty())
        return;
    auto it = std::find(candidates.begin(), candidates.end(), m_current);
    int index = it == candidates.end() ? (step > 0 ? -1 : int(candidates.size())) : int(it - candidates.begin());
    index = (index + step + int(candidates.size())) % int(candidates.size());
    setCurrent(candidates[index]);
}

void PopupMenu::popup(const QRect& anchor)
{
    m_held = modifierBits(QGuiApplication::queryKeyboardModifiers());
    setCurrent(nullptr);
    m_open = true;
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
    if (anchor.width() <= 1 && anchor.height() <= 1) {
        pos.ry() = anchor.top();
        if (pos.y() + size.height() > avail.bottom())
            pos.ry() -= size.height();
    } else if (m_parent) {
        pos.ry() = anchor.top() - frameWidth() - vPad;
    } else if (anchor.bottom() + size.height() <= avail.bottom()) {
        pos.ry() = anchor.bottom() + 1;
    } else {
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
    setFocus(Qt::PopupFocusReason);
    popupShown(this);
}

void PopupMenu::closeSubmenu()
{
    if (m_child && m_child->isVisible())
        m_child->hide();
}

void PopupMenu::closeAll()
{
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
        m_child->hide();
        delete m_child.data();
    }
    if (!m_child)
        m_child = new PopupMenu(sub, this);
    if (m_child->isVisible())
        return;
    m_child->m_held = m_held;
    m_child->popup(QRect(row->mapToGlobal(QPoint(0, 0)), row->size()));
}

void PopupMenu::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (m_child && m_child->isVisible())
        m_child->hide();
    setCurrent(nullptr);
    QToolTip::hideText();
    popupHidden(this);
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
    if (text.isEmpty())
        return text;
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return QStringLiteral("<p style='white-space:pre'>") + html + QStringLiteral("</p>");
}

} // namespace velmora::platform::linux_
