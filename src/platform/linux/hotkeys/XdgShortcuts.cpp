// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/hotkeys/XdgShortcuts.h"

#include "platform/HotKeys.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QStringList>

#include <xkbcommon/xkbcommon.h>

namespace velmora::platform::linux_ {

// Converts shortcuts to and from the D-Bus form used by the desktop portal, and writes and
// compares trigger texts. The two stream operators define the wire layout, and
// registerPortalShortcutTypes must have run before QtDBus can use them on lists in a variant.
// namesTrigger parses both of its texts into modifier bits plus a keysym, so that spelling, case
// and modifier order don't count. cleanDesktopText makes a text short and single-line.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

// Has to read the fields in the order in which operator<< writes them.
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

void registerPortalShortcutTypes()
{
    // The static makes repeated calls harmless: the registration runs once.
    static const bool registered = [] {
        qRegisterMetaType<QDBusObjectPath>();
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<PortalShortcutList>();
        return true;
    }();
    Q_UNUSED(registered);
}

// The list may arrive still marshalled or already converted. Anything else gives an empty list.
PortalShortcutList portalShortcutsFrom(const QVariant& value)
{
    PortalShortcutList list;
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        // The signature is checked first, because the extraction operators expect exactly this
        // layout.
        if (argument.currentSignature() == QLatin1String("a(sa{sv})"))
            argument >> list;
    } else if (value.canConvert<PortalShortcutList>()) {
        list = value.value<PortalShortcutList>();
    }
    return list;
}

// Control and option with "p" give "CTRL+ALT+p"; without modifiers the key name stands alone. The
// modifier order is fixed.
QString xdgTrigger(quint32 modifiers, const QString& keysymName)
{
    QStringList parts;
    if (modifiers & hotKeyModifier::control)
        parts << QStringLiteral("CTRL");
    if (modifiers & hotKeyModifier::option)
        parts << QStringLiteral("ALT");
    if (modifiers & hotKeyModifier::shift)
        parts << QStringLiteral("SHIFT");
    if (modifiers & hotKeyModifier::command)
        parts << QStringLiteral("LOGO");
    parts << keysymName;
    return parts.join(QLatin1Char('+'));
}

namespace {

struct Trigger {
    quint32 modifiers = 0;
    xkb_keysym_t keysym = XKB_KEY_NoSymbol;
    friend bool operator==(const Trigger&, const Trigger&) = default;
};

// Accepts several spellings of each modifier. An unknown or empty name gives nothing, and
// parseTrigger then rejects the whole text.
std::optional<quint32> modifierNamed(QString name)
{
    name = name.trimmed().toLower();
    if (name == QLatin1String("ctrl") || name == QLatin1String("control") || name == QLatin1String("primary"))
        return hotKeyModifier::control;
    if (name == QLatin1String("alt") || name == QLatin1String("mod1"))
        return hotKeyModifier::option;
    if (name == QLatin1String("shift"))
        return hotKeyModifier::shift;
    if (name == QLatin1String("logo") || name == QLatin1String("super") || name == QLatin1String("meta") ||
        name == QLatin1String("mod4") || name == QLatin1String("win"))
        return hotKeyModifier::command;
    return std::nullopt;
}

// The exact spelling goes first, since some keysym names differ only in case; "f5" is found by the
// second try. Lowering the result makes "P" and "p" equal.
xkb_keysym_t keysymNamed(const QString& name)
{
    if (name.isEmpty())
        return XKB_KEY_NoSymbol;
    const QByteArray utf8 = name.toUtf8();
    xkb_keysym_t keysym = xkb_keysym_from_name(utf8.constData(), XKB_KEYSYM_NO_FLAGS);
    if (keysym == XKB_KEY_NoSymbol)
        keysym = xkb_keysym_from_name(utf8.constData(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (keysym == XKB_KEY_NoSymbol && name.size() == 1) // "+" or "ä" as typed
        keysym = xkb_utf32_to_keysym(name.at(0).unicode());
    return keysym == XKB_KEY_NoSymbol ? keysym : xkb_keysym_to_lower(keysym);
}

// Takes both notations and gives nothing if any modifier or the key is unknown.
std::optional<Trigger> parseTrigger(QString text)
{
    text = text.trimmed();
    Trigger trigger;
    QString key;
    if (text.startsWith(QLatin1Char('<'))) { // "<Control><Alt>p"
        while (text.startsWith(QLatin1Char('<'))) {
            const qsizetype end = text.indexOf(QLatin1Char('>'));
            if (end < 0)
                return std::nullopt;
            const auto modifier = modifierNamed(text.mid(1, end - 1));
            if (!modifier)
                return std::nullopt;
            trigger.modifiers |= *modifier;
            text = text.mid(end + 1);
        }
        key = text.trimmed();
    } else { // "CTRL+ALT+p", "Ctrl+Alt+P", "Ctrl++"
        // The last plus is the key here, not a separator: "Ctrl++" leaves "Ctrl" as the modifiers.
        if (text.endsWith(QLatin1String("++"))) {
            key = QStringLiteral("plus");
            text.chop(2);
        } else {
            // Without a plus, last is -1: mid(0) makes the whole text the key, and no modifiers
            // are left.
            const qsizetype last = text.lastIndexOf(QLatin1Char('+'));
            key = text.mid(last + 1).trimmed();
            text = last < 0 ? QString() : text.left(last);
        }
        if (!text.isEmpty()) {
            for (const QString& part : text.split(QLatin1Char('+'))) {
                const auto modifier = modifierNamed(part);
                if (!modifier)
                    return std::nullopt;
                trigger.modifiers |= *modifier;
            }
        }
    }
    trigger.keysym = keysymNamed(key);
    if (trigger.keysym == XKB_KEY_NoSymbol)
        return std::nullopt;
    return trigger;
}

} // namespace

bool namesTrigger(const QString& desktopText, const QString& asked)
{
    const auto desktop = parseTrigger(desktopText);
    const auto wanted = parseTrigger(asked);
    // Two texts that can't be parsed don't match, even if they are identical.
    return desktop && wanted && *desktop == *wanted;
}

QString cleanDesktopText(const QString& text)
{
    QString clean;
    // At most 256 UTF-16 units are looked at. A line break becomes a space, so that the words
    // around it stay apart; other control and format characters vanish.
    for (const QChar c : text.left(256)) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Other_NotAssigned || category == QChar::Other_PrivateUse)
            clean += c.isSpace() ? QStringLiteral(" ") : QString();
        else
            clean += c;
    }
    clean = clean.simplified();
    // The result has at most 64 units: 63 and the ellipsis.
    if (clean.size() > 64) {
        clean.truncate(63);
        // The cut may fall inside a surrogate pair, and the lone first half has to go.
        if (clean.back().isHighSurrogate())
            clean.chop(1);
        clean += QChar(0x2026);
    }
    return clean;
}

} // namespace velmora::platform::linux_
