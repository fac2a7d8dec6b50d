// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

namespace velmora::platform::linux_ {

class MenuRowWidget;
class PopupMenu;

// What assistive tools (Orca over AT-SPI, and Qt's in-process accessibility)
// read of the program's own popup menus: each open popup is a popup menu among
// the application's children (Qt leaves Qt::Popup windows out of them), each
// shown row a menu item (checkable when it shows an on/off state) or a label
// for a section header, with its key equivalent as key binding.
//
// Installs the accessible interfaces (once); call before the first popup opens.
void installMenuAccessibility();

// The popup's side of the conversation: it reports what changed.
void popupShown(PopupMenu* popup);
void popupHidden(PopupMenu* popup);
// Rows were shown, hidden or swapped (Alt held or released).
void popupRowsChanged(PopupMenu* popup);
void rowHighlighted(MenuRowWidget* row);
// The row's texts or states changed.
void rowChanged(MenuRowWidget* row);

// A key equivalent as AT-SPI key bindings spell it, GTK's accelerator form
// ("<Control><Alt>p", "<Shift>F5"); empty for none.
QString acceleratorName(const QString& characters, quint64 modifiers);

} // namespace velmora::platform::linux_
