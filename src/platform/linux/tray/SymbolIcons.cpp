// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/tray/SymbolIcons.h"

#include <QFile>
#include <QHash>
#include <QPainter>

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
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)done;
}

// The symbol's image and whether it is a monochrome (symbolic) drawing.
const SymbolImage& lookUp(const QString& symbol)
{
    ensureFallbackTheme();
    static QHash<QString, SymbolImage> cache;
    if (const auto it = cache.constFind(symbol); it != cache.constEnd())
        return *it;
    SymbolImage image;
    for (const SymbolRow& row : symbolTable) {
        if (symbol != QLatin1String(row.symbol))
            continue;
        for (const char* name : row.themeNames) {
            if (QIcon::hasThemeIcon(QLatin1String(name))) {
                image.icon = QIcon::fromTheme(QLatin1String(name));
                image.symbolic = QLatin1String(name).endsWith(QLatin1String("-symbolic"));
                break;
            }
        }
        if (image.icon.isNull()) {
            // Our own drawings are all symbolic.
            const QString bundled = QStringLiteral(":/images/symbols/%1.svg").arg(symbol);
            if (QFile::exists(bundled)) {
                image.icon = QIcon(bundled);
                image.symbolic = true;
            }
        }
        break;
    }
    return *cache.insert(symbol, image);
}

} // namespace

SymbolImage symbolImage(const QString& symbol)
{
    if (symbol.isEmpty())
        return {};
    return lookUp(symbol);
}

QPixmap symbolPixmap(const QString& symbol, int size, qreal devicePixelRatio, const QColor& color)
{
    const SymbolImage image = symbolImage(symbol);
    if (image.icon.isNull() || size <= 0)
        return {};
    // Rendered at the screen's own pixel size, so that it stays sharp at any
    // scale factor.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QPixmap pixmap = image.icon.pixmap(QSize(pixels, pixels), 1.0);
    if (pixmap.isNull())
        return pixmap;
    if (pixmap.width() != pixels || pixmap.height() != pixels)
        pixmap = pixmap.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.symbolic) {
        // A symbolic drawing is a shape, not colours: it takes the text colour
        // of where it stands (normal, disabled, highlighted; light or dark).
        QPainter p(&pixmap);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pixmap.rect(), color);
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QStringList knownSymbols()
{
    QStringList names;
    for (const SymbolRow& row : symbolTable)
        names << QLatin1String(row.symbol);
    return names;
}

} // namespace velmora::platform::linux_
