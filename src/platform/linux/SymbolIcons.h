#pragma once

#include <QIcon>
#include <QString>

namespace velmora::platform::linux_ {

// The image of a system symbol ("music.note"): the first freedesktop icon name
// of the symbol's row that the icon theme has, else the program's own drawing
// under ":/images/symbols/"; a null icon for an unknown symbol.
QIcon symbolIcon(const QString& symbol);

// Symbols that have a row in the table (tests walk them).
QStringList knownSymbols();

} // namespace velmora::platform::linux_
