// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/StatusItem.h"

#include <QWidget>

namespace velmora::platform::linux_ {

class PopupMenu;

// One drawn row of a popup: its size and its drawing (title, subtitle, image,
// on-state mark, badge, submenu arrow). What it answers to assistive tools is
// MenuAccessibility's; which row is highlighted is the popup's.
class MenuRowWidget final : public QWidget {
    Q_OBJECT
public:
    MenuRowWidget(MenuItem* item, PopupMenu* popup);

    MenuItem* item() const { return m_item; }
    PopupMenu* popup() const { return m_popup; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);
    bool isSelectable() const;
    // Re-reads the row's texts after a change of the item.
    void refresh();

    QSize sizeHint() const override;
    // Where the row's image and its on-state mark are drawn, in the row.
    QRect imageRect() const;
    QRect markRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MenuItem* m_item;
    PopupMenu* m_popup;
    bool m_highlighted = false;
};

// The key equivalent as a row shows it at its end ("Ctrl+Alt+P"); empty for none.
QString shownKeyEquivalent(const MenuItem& item);

} // namespace velmora::platform::linux_
