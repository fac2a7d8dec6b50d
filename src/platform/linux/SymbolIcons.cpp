/*
 * Turns a symbol name into an icon through a fixed table, whose rows pair the symbol with theme
 * icon names. A lookup first makes sure that a usable fallback theme is set, then answers from a
 * cache, and only on a miss walks the table. The listing of symbols reads the same table, so a new
 * row shows up in both.
 */
#include "platform/linux/SymbolIcons.h"

#include <QFile>
#include <QHash>

namespace velmora::platform::linux_ {
namespace {

struct SymbolRow {
    const char* symbol;
    // Tried in order; symbolic names first so that menus stay monochrome.
    std::initializer_list<const char*> themeNames;
};

const SymbolRow symbolTable[] = {
    {"music.note", {"audio-x-generic-symbolic", "audio-x-generic"}},
    {"magnifyingglass", {"edit-find-symbolic", "system-search-symbolic", "edit-find"}},
    {"stop.fill", {"media-playback-stop-symbolic", "media-playback-stop"}},
    {"speaker.wave.2.fill", {"audio-volume-high-symbolic", "audio-volume-high"}},
    {"link", {"insert-link-symbolic", "insert-link"}},
    {"gearshape", {"emblem-system-symbolic", "preferences-system-symbolic", "preferences-system"}},
    {"power", {"system-shutdown-symbolic", "application-exit-symbolic", "system-shutdown"}},
    // No freedesktop name says "low/high quality": our own drawings only.
    {"dial.low", {}},
    {"dial.high", {}},
    {"bell", {"preferences-system-notifications-symbolic", "notification-symbolic"}},
    {"person.crop.circle", {"avatar-default-symbolic", "system-users-symbolic", "avatar-default"}},
    {"keyboard", {"input-keyboard-symbolic", "input-keyboard"}},
    {"globe", {"web-browser-symbolic", "applications-internet", "web-browser"}},
    {"radio", {"audio-x-generic-symbolic", "multimedia-player"}},
};

void ensureFallbackTheme()
{
    // Outside a desktop Qt's theme is hicolor, which has none of these names.
    static const bool done = [] {
        // Runs once per process; a fallback theme other than hicolor that is already set stays.
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)done;
}

} // namespace

QIcon symbolIcon(const QString& symbol)
{
    if (symbol.isEmpty())
        return QIcon();
    ensureFallbackTheme();
    // Null results are kept too, so an unknown symbol walks the table once. Nothing locks or
    // empties the cache.
    static QHash<QString, QIcon> cache;
    if (const auto it = cache.constFind(symbol); it != cache.constEnd())
        return *it;
    QIcon icon;
    for (const SymbolRow& row : symbolTable) {
        if (symbol != QLatin1String(row.symbol))
            continue;
        for (const char* name : row.themeNames) {
            if (QIcon::hasThemeIcon(QLatin1String(name))) {
                icon = QIcon::fromTheme(QLatin1String(name));
                break;
            }
        }
        // "dial.low" has no theme names, so the loop above leaves the icon null and
        // ":/images/symbols/dial.low.svg" is tried.
        if (icon.isNull()) {
            const QString bundled = QStringLiteral(":/images/symbols/%1.svg").arg(symbol);
            // A QIcon made from a path is not null even when the file is missing; without this
            // check callers could not tell.
            if (QFile::exists(bundled))
                icon = QIcon(bundled);
        }
        // The first matching row decides. A symbol without a row never gets here, so its drawing
        // is not looked for either.
        break;
    }
    cache.insert(symbol, icon);
    return icon;
}

QStringList knownSymbols()
{
    // Table order; a listed symbol may still have a null icon.
    QStringList names;
    for (const SymbolRow& row : symbolTable)
        names << QLatin1String(row.symbol);
    return names;
}

} // namespace velmora::platform::linux_
