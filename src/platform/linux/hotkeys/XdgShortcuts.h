// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace velmora::platform::linux_ {

// One entry of the desktop portal's shortcut lists (D-Bus a(sa{sv})): the
// shortcut's id and its properties ("description", "preferred_trigger",
// "trigger_description").
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
using PortalShortcutList = QList<PortalShortcut>;

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

// Makes the types above known to Qt D-Bus (and object paths to Qt's meta
// types, which slots and signal connections need on Qt 6.4); any number of times.
void registerPortalShortcutTypes();

// A list received inside a variant (a{sv} values arrive as QDBusArgument).
PortalShortcutList portalShortcutsFrom(const QVariant& value);

// A trigger in the XDG shortcuts format: the modifiers (hotKeyModifier bits) as
// CTRL, ALT, SHIFT, LOGO in this order, then the key's xkb keysym name, joined
// by "+": "CTRL+ALT+p", "SHIFT+F5", "F5".
QString xdgTrigger(quint32 registrationModifiers, const QString& keysymName);

// Whether a desktop's own text for a trigger ("Ctrl+Alt+P", "<Control><Alt>p",
// "CTRL+ALT+p") names the trigger `asked` (in the XDG format). Texts that cannot
// be read as a trigger never do.
bool namesTrigger(const QString& desktopText, const QString& asked);

// Text from the desktop, made fit to show on a button: control and format
// characters dropped, white space folded, at most 64 characters.
QString cleanDesktopText(const QString& text);

} // namespace velmora::platform::linux_

Q_DECLARE_METATYPE(velmora::platform::linux_::PortalShortcut)
