// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace velmora::platform::linux_ {

struct SymbolImage {
    QIcon icon;
    // A monochrome drawing (a "-symbolic" theme icon or one of ours), drawn
    // in the colour of the text beside it; otherwise a full-colour image that
    // is drawn as it is.
    bool symbolic = false;
};
// The image of a system symbol ("music.note"): the first freedesktop icon name
// of the symbol's row that the icon theme has, else the program's own drawing
// under ":/images/symbols/"; a null icon for an unknown symbol.
SymbolImage symbolImage(const QString& symbol);

// The symbol at `size` device-independent pixels for a screen of
// `devicePixelRatio`; a symbolic one in `color`. Null for an unknown symbol.
QPixmap symbolPixmap(const QString& symbol, int size, qreal devicePixelRatio, const QColor& color);

// Symbols that have a row in the table (tests walk them).
QStringList knownSymbols();

} // namespace velmora::platform::linux_
