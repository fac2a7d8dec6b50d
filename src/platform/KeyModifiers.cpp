// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/KeyModifiers.h"

#include "platform/Strings.h"

#include <QCoreApplication>
#include <QStringList>

namespace velmora::modifier {

QString comboText(quint64 mask, const QString& keyName)
{
    // Qt's own texts for the modifiers (what QKeySequence::NativeText shows),
    // looked up through a variable so that they stay out of our catalogues.
    const char* const qtContext = "QShortcut";
    QStringList parts;
    if (mask & control)
        parts << QCoreApplication::translate(qtContext, "Ctrl");
    if (mask & option)
        parts << QCoreApplication::translate(qtContext, "Alt");
    if (mask & shift)
        parts << QCoreApplication::translate(qtContext, "Shift");
    if (mask & command) {
        //: The Super (Windows, logo) key as a modifier of a keyboard shortcut, as in "Super+F5"; the name the desktop uses for it
        //% "Super"
        const QString super = qtTrId("key.super");
        // A build without the catalogues (the fuzz targets) shows the id for
        // a missing text; the key's name must still read as one.
        parts << (super == QLatin1String("key.super") ? QStringLiteral("Super") : super);
    }
    parts << keyName;
    return parts.join(QLatin1Char('+'));
}

} // namespace velmora::modifier
