// SPDX-License-Identifier: GPL-3.0-or-later
// How a popup answers the pointer and the keyboard: hovering and choosing
// rows, Alt and the other modifiers held, key equivalents (hidden rows
// included), arrow keys, Home and End, Escape, scrolling, and tooltips.
#include "platform/linux/tray/PopupMenu.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <xkbcommon/xkbcommon.h>

namespace velmora::platform::linux_ {

void PopupMenu::hoverRow(MenuRowWidget* row)
{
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
        if (m_child)
            m_child->moveCurrent(1);
        return;
    }
    MenuItem* item = row->item();
    closeAll();
    item->perform();
}

MenuRowWidget* PopupMenu::rowAt(const QPoint& globalPos) const
{
    // Rows scrolled under the arrows or out of the window are not there.
    if (!viewport().contains(mapFromGlobal(globalPos)))
        return nullptr;
    for (MenuRowWidget* row : m_rows)
        if (row->isVisible() && QRect(row->mapToGlobal(QPoint(0, 0)), row->size()).contains(globalPos))
            return row;
    return nullptr;
}

PopupMenu* PopupMenu::popupAt(const QPoint& globalPos)
{
    // The innermost open popup wins where popups overlap.
    PopupMenu* found = nullptr;
    for (PopupMenu* p = root(); p && p->isVisible(); p = p->m_child)
        if (p->frameGeometry().contains(globalPos))
            found = p;
    return found;
}

void PopupMenu::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    root()->m_pointerActive = true;
    PopupMenu* target = popupAt(global);
    for (PopupMenu* p = root(); p; p = p->m_child)
        p->autoScrollAt(p == target ? p->mapFromGlobal(global) : QPoint(-1, -1));
    if (target)
        target->hoverRow(target->rowAt(global));
    setHeld(modifierBits(event->modifiers()));
}

void PopupMenu::wheelEvent(QWheelEvent* event)
{
    // The popup under the pointer scrolls, three rows' height a notch.
    PopupMenu* target = popupAt(event->globalPosition().toPoint());
    if (!target)
        target = this;
    const int notches = event->angleDelta().y();
    const int pixels = event->pixelDelta().y() != 0 ? event->pixelDelta().y()
                                                     : notches * 3 * fontMetrics().height() / 120;
    target->scrollTo(target->m_scroll - pixels);
    event->accept();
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
    target->hoverRow(target->rowAt(global));
}

void PopupMenu::mouseReleaseEvent(QMouseEvent* event)
{
    // The release of the click that opened the menu must not choose a row.
    if (!root()->m_pointerActive)
        return;
    const QPoint global = event->globalPosition().toPoint();
    if (PopupMenu* target = popupAt(global))
        target->chooseRow(target->rowAt(global));
}

bool PopupMenu::event(QEvent* event)
{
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
    const bool repeat = event->isAutoRepeat()
        || (event->nativeScanCode() != 0 && event->nativeScanCode() == top->m_releasedScanCode
            && event->timestamp() == top->m_releasedAt);
    const QStringList candidates = repeat
        ? QStringList() : keyEquivalentCandidates(event->nativeVirtualKey(), key, event->text());
    for (const QString& characters : candidates) {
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
    case Qt::Key_Home:
        moveToEnd(false);
        return;
    case Qt::Key_End:
        moveToEnd(true);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        chooseRow(m_current);
        return;
    case Qt::Key_Right:
        if (m_current && m_current->item()->submenu())
            chooseRow(m_current);
        return;
    case Qt::Key_Left:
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
    top->m_releasedScanCode = event->nativeScanCode();
    top->m_releasedAt = event->timestamp();
    const int key = event->key();
    if (key == Qt::Key_Alt || key == Qt::Key_AltGr) {
        setHeld(m_held & ~modifier::option);
        return;
    }
    quint64 held = modifierBits(event->modifiers());
    if (key == Qt::Key_Shift)
        held &= ~modifier::shift;
    else if (key == Qt::Key_Control)
        held &= ~modifier::control;
    else if (key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R)
        held &= ~modifier::command;
    setHeld(held);
}

// --- helpers ----------------------------------------------------------------

quint64 modifierBits(Qt::KeyboardModifiers modifiers)
{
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
    auto add = [&out](const QString& candidate) {
        if (!candidate.isEmpty() && !out.contains(candidate))
            out << candidate;
    };
    if (keysym) {
        char buffer[64];
        const int length = xkb_keysym_to_utf8(xkb_keysym_to_lower(keysym), buffer, sizeof buffer);
        if (length > 1)
            add(QString::fromUtf8(buffer, length - 1));
        if (xkb_keysym_get_name(keysym, buffer, sizeof buffer) > 0)
            add(QString::fromUtf8(buffer));
    }
    if (qtKey > 0x20 && qtKey < 0x110000) {
        const char32_t c = char32_t(qtKey);
        add(QString::fromUcs4(&c, 1).toLower());
    }
    if (!text.isEmpty() && text.at(0).isPrint())
        add(text.toLower());
    return out;
}

} // namespace velmora::platform::linux_
