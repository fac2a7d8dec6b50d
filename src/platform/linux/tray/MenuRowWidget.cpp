// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/tray/MenuRowWidget.h"

#include "platform/linux/tray/MenuAccessibility.h"
#include "platform/linux/tray/PopupMenu.h"
#include "platform/linux/tray/SymbolIcons.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace velmora::platform::linux_ {
namespace {

// Measures and paints one row of a popup menu: a separator, a section header or an item with check
// mark, icon, texts, shortcut, badge and submenu arrow. sizeHint() asks for the room and
// paintEvent() fills it, so both must use the same fonts and these same distances; a part that
// grows in one has to grow in the other. refresh() is to be called after the item changes, and
// setHighlighted() as the highlight moves. Both also pass the news on to the accessibility side.
constexpr int hPad = 8;
constexpr int checkWidth = 18;
constexpr int iconSize = 16;
constexpr int markSize = 14;
constexpr int gap = 8;
constexpr int arrowWidth = 12;

QFont smallFont(const QFont& base)
{
    QFont f = base;
    // A font has its size either in points or in pixels, and the unused one reads as -1. 10 points
    // become 8.5; 9 pixels would become 7 and are held at 8.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * 0.85);
    else
        f.setPixelSize(std::max(8, int(f.pixelSize() * 0.85)));
    return f;
}

QFont badgeFont(const QFont& base)
{
    QFont f = smallFont(base);
    f.setBold(true);
    return f;
}

QFont keyFont(const QFont& base) { return base; }

QFont headerFont(const QFont& base)
{
    QFont f = smallFont(base);
    f.setBold(true);
    return f;
}

// The relative luminance of WCAG, 0 for black and 1 for white. Each channel is turned from sRGB
// into linear light before the weighted sum.
double luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. The result
    // runs from 1 for equal colours to 1.05 / 0.05 = 21 for black on white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Secondary texts (headers, subtitles, shortcuts) are `ink` faded toward the
// background by `fade`, but no further than a contrast of 4.5:1 (what small
// text needs to be read); a palette whose own text has less gets its text.
QColor secondaryColor(const QColor& ink, const QColor& background, double fade)
{
    constexpr double readable = 4.5;
    // Here 0 is the pure ink and 1 the pure background.
    auto mixed = [&](double t) {
        return QColor::fromRgbF(float(ink.redF() * (1 - t) + background.redF() * t),
                                float(ink.greenF() * (1 - t) + background.greenF() * t),
                                float(ink.blueF() * (1 - t) + background.blueF() * t));
    };
    if (contrast(mixed(fade), background) >= readable)
        return mixed(fade);
    if (contrast(ink, background) < readable)
        return ink;
    // Halves the range between a fade that is readable and one that is not; the two checks above
    // make sure that both ends start out so. With a fade of 0.45 the first try is 0.225. Because
    // lo moves only to values that passed, the colour returned always reaches the wanted contrast.
    double lo = 0, hi = fade;
    for (int i = 0; i < 16; ++i) {
        const double mid = (lo + hi) / 2;
        (contrast(mixed(mid), background) >= readable ? lo : hi) = mid;
    }
    return mixed(lo);
}

} // namespace

MenuRowWidget::MenuRowWidget(MenuItem* item, PopupMenu* popup) : QWidget(popup), m_item(item), m_popup(popup)
{
    // The popup handles the mouse for all of its rows (it holds the grab).
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Must come after m_item is set: refresh() reads the item, and so may the accessible interface
    // that it can bring into being.
    refresh();
}

// Headers, separators, disabled items and items with neither an action nor a submenu cannot be
// chosen. Painting and the accessible states both go by this answer.
bool MenuRowWidget::isSelectable() const
{
    return m_item->kind() == MenuItem::Kind::normal && m_item->isEnabled()
        && (m_item->hasAction() || m_item->submenu());
}

void MenuRowWidget::setHighlighted(bool on)
{
    // Setting the same value again must not send readers a second focus event. Losing the
    // highlight is not announced at all.
    if (m_highlighted == on)
        return;
    // Set before the report below, since the row's accessible state reads this flag.
    m_highlighted = on;
    update();
    if (on)
        rowHighlighted(this);
}

void MenuRowWidget::refresh()
{
    setObjectName(m_item->title());
    // The size hint depends on the item's texts, so the layout has to ask for it again.
    updateGeometry();
    update();
    rowChanged(this);
}

QSize MenuRowWidget::sizeHint() const
{
    const QFontMetrics fm(font());
    switch (m_item->kind()) {
    case MenuItem::Kind::separator:
        // No width of its own: the other rows decide how wide the menu is.
        return {0, 9};
    case MenuItem::Kind::sectionHeader: {
        const QFontMetrics hm(headerFont(font()));
        return {hPad * 2 + hm.horizontalAdvance(m_item->title()), hm.height() + 8};
    }
    case MenuItem::Kind::normal:
        break;
    }
    const QFontMetrics sm(smallFont(font()));
    int textWidth = fm.horizontalAdvance(m_item->title());
    int height = fm.height() + 8;
    if (!m_item->subtitle().isEmpty()) {
        textWidth = std::max(textWidth, sm.horizontalAdvance(m_item->subtitle()));
        height = fm.height() + sm.height() + 8;
    }
    // A title 100 pixels wide gives 8 + 18 + 16 + 8 + 100 + 8 = 158, and 178 with the arrow's room
    // added below. The check and icon columns are counted even when empty, so that all titles
    // start at the same place.
    int width = hPad + checkWidth + iconSize + gap + textWidth + hPad;
    if (m_item->badge()) {
        const QFontMetrics bm(badgeFont(font()));
        width += gap * 2 + bm.horizontalAdvance(*m_item->badge()) + 8;
    }
    if (const QString keys = shownKeyEquivalent(*m_item); !keys.isEmpty())
        width += gap * 2 + QFontMetrics(keyFont(font())).horizontalAdvance(keys);
    width += gap + arrowWidth; // room for a submenu arrow or a badge
    // A font 14 pixels high would give 22, so the minimum of 24 applies.
    return {width, std::max(height, 24)};
}

QRect MenuRowWidget::imageRect() const
{
    return {hPad + checkWidth, height() / 2 - iconSize / 2, iconSize, iconSize};
}

// Centred in the check column: 8 + (18 - 14) / 2 puts the mark at x = 10, and in a row 24 high at
// y = 5.
QRect MenuRowWidget::markRect() const
{
    return {hPad + (checkWidth - markSize) / 2, height() / 2 - markSize / 2, markSize, markSize};
}

void MenuRowWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A scrolled row under the menu's arrows is not drawn there.
    if (m_popup->isScrollable())
        p.setClipRect(QRect(mapFrom(m_popup, m_popup->viewport().topLeft()), m_popup->viewport().size()));
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    const QRect r = rect();

    switch (m_item->kind()) {
    case MenuItem::Kind::separator: {
        p.setPen(QPen(pal.color(QPalette::Mid), 1));
        const int y = r.center().y();
        p.drawLine(hPad, y, r.right() - hPad, y);
        return;
    }
    case MenuItem::Kind::sectionHeader:
        p.setFont(headerFont(font()));
        p.setPen(secondaryColor(pal.color(QPalette::WindowText), pal.color(QPalette::Window), 0.45));
        // Plain drawText: no mnemonic or markup handling of the title.
        p.drawText(r.adjusted(hPad, 0, -hPad, 0), Qt::AlignLeft | Qt::AlignVCenter, m_item->title());
        return;
    case MenuItem::Kind::normal:
        break;
    }

    const bool enabled = m_item->isEnabled();
    // A row may carry the highlight without being selectable; it is then painted as a plain one.
    const bool highlighted = m_highlighted && isSelectable();
    if (highlighted) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.color(QPalette::Highlight));
        p.drawRoundedRect(r.adjusted(3, 1, -3, -1), 4, 4);
    }
    const QColor textColor = !enabled ? pal.color(QPalette::Disabled, QPalette::WindowText)
        : highlighted                 ? pal.color(QPalette::HighlightedText)
                                      : pal.color(QPalette::WindowText);
    const qreal dpr = devicePixelRatioF();

    int x = hPad;
    const int cy = r.center().y();
    // Without an image for the mark, a check character is drawn in its place.
    if (m_item->state()) {
        const QPixmap onImage = symbolPixmap(m_item->onStateImage(), markSize, dpr, textColor);
        if (!onImage.isNull()) {
            p.drawPixmap(markRect().topLeft(), onImage);
        } else {
            p.setPen(textColor);
            p.drawText(QRect(x, 0, checkWidth, r.height()), Qt::AlignCenter, QStringLiteral("✓"));
        }
    }
    // Moves on whether or not a mark was drawn, as does the step after the icon, which keeps the
    // titles aligned.
    x += checkWidth;
    const QPixmap image = symbolPixmap(m_item->image(), iconSize, dpr, textColor);
    if (!image.isNull())
        p.drawPixmap(imageRect().topLeft(), image);
    x += iconSize + gap;

    // From here the row is filled from its right end: arrow, shortcut, then badge each move this
    // edge to the left, and the title gets what remains. Another order of these blocks would
    // change their places in the row.
    int right = r.width() - hPad;
    if (m_item->submenu()) {
        QStyleOption opt;
        opt.initFrom(this);
        opt.rect = QRect(right - arrowWidth, cy - arrowWidth / 2, arrowWidth, arrowWidth);
        opt.palette.setColor(QPalette::ButtonText, textColor);
        opt.palette.setColor(QPalette::WindowText, textColor);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowRight, &opt, &p, this);
        right -= arrowWidth + gap;
    }
    if (const QString keys = shownKeyEquivalent(*m_item); !keys.isEmpty()) {
        // At the row's end, like any menu's shortcut column.
        const QFont kf = keyFont(font());
        const int kw = QFontMetrics(kf).horizontalAdvance(keys);
        QColor keyColor = textColor;
        // On the highlight the shortcut keeps the full text colour, since the fading is worked out
        // against the window's background. A disabled row is made translucent instead.
        if (!highlighted && enabled)
            keyColor = secondaryColor(textColor, pal.color(QPalette::Window), 0.25);
        else if (!highlighted)
            keyColor.setAlphaF(0.6);
        p.setFont(kf);
        p.setPen(keyColor);
        p.drawText(QRect(right - kw, 0, kw, r.height()), Qt::AlignRight | Qt::AlignVCenter, keys);
        right -= kw + gap * 2;
    }
    if (m_item->badge()) {
        const QFont bf = badgeFont(font());
        const QFontMetrics bm(bf);
        const int bw = bm.horizontalAdvance(*m_item->badge()) + 10;
        const int bh = bm.height() + 2;
        const QRect badgeRect(right - bw, cy - bh / 2, bw, bh);
        p.setPen(Qt::NoPen);
        QColor fill = highlighted ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Mid);
        fill.setAlpha(highlighted ? 80 : 140);
        p.setBrush(fill);
        // A radius of half the height gives the badge round ends.
        p.drawRoundedRect(badgeRect, bh / 2.0, bh / 2.0);
        p.setFont(bf);
        p.setPen(textColor);
        p.drawText(badgeRect, Qt::AlignCenter, *m_item->badge());
        right -= bw + gap;
    }

    const QFontMetrics fm(font());
    // In a very narrow row the right edge can fall left of x, and the width is then held at 0.
    const QRect textRect(x, 0, std::max(0, right - x), r.height());
    p.setPen(textColor);
    if (m_item->subtitle().isEmpty()) {
        p.setFont(font());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(m_item->title(), Qt::ElideRight, textRect.width()));
    } else {
        const QFont sf = smallFont(font());
        const QFontMetrics sm(sf);
        // Centres the two lines as one block: with lines of 17 and 14 pixels sizeHint() asks for
        // 39, and (39 - 31) / 2 leaves 4 above.
        const int top = (r.height() - fm.height() - sm.height()) / 2;
        p.setFont(font());
        p.drawText(QRect(x, top, textRect.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(m_item->title(), Qt::ElideRight, textRect.width()));
        QColor sub = textColor;
        if (!highlighted && enabled)
            sub = secondaryColor(textColor, pal.color(QPalette::Window), 0.3);
        else if (!highlighted)
            sub.setAlphaF(0.6);
        p.setFont(sf);
        p.setPen(sub);
        p.drawText(QRect(x, top + fm.height(), textRect.width(), sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   sm.elidedText(m_item->subtitle(), Qt::ElideRight, textRect.width()));
    }
}

// The one source of the shortcut's text for measuring, painting and the accessible row, so the
// three agree. The item's own display text wins over the built one, but without a key neither is
// shown.
QString shownKeyEquivalent(const MenuItem& item)
{
    if (item.keyEquivalent().isEmpty())
        return {};
    if (!item.keyEquivalentDisplay().isEmpty())
        return item.keyEquivalentDisplay();
    return modifier::comboText(item.keyEquivalentModifierMask(), item.keyEquivalent().toUpper());
}

} // namespace velmora::platform::linux_
