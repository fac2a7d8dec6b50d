// SPDX-License-Identifier: GPL-3.0-or-later
// How the menu looks on the X server, measured in screenshots: its symbols in
// the text colour of their rows on a light and a dark palette and under the
// GTK platform theme with Adwaita's dark variant, its secondary texts readable
// on both palettes, the stop row's shortcut at its end, sharp symbols with
// nothing cut off at scale factors of 1.5 and 2, the tray icon whole in both states
// at every scale factor, and a menu taller than the screen scrolling inside
// it. The GTK theme and the scale factor are set before Qt starts, so those
// rounds run this test program again in a child process (on an X server of
// its own where the screen's size matters). Screenshots go to
// <build>/artifacts/.
#include "MenuOnDisplay.h"

#include "platform/linux/tray/PopupMenu.h"
#include "platform/linux/tray/SymbolIcons.h"
#include "platform/linux/tray/TrayStatusItem.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QWindow>

#include <cmath>

using namespace velmora;
using namespace velmora::test;
using platform::MenuItem;
using platform::linux_::MenuRowWidget;
using platform::linux_::PopupMenu;

namespace {

// Set in the child rounds: the name of the round (for the screenshots).
const char* const childRoundVariable = "VELMORA_MENU_LOOK_ROUND";

QString artifactsDir()
{
    const QString dir = QStringLiteral(VELMORA_BINARY_DIR "/artifacts");
    QDir().mkpath(dir);
    return dir;
}

double luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// WCAG's contrast ratio: 1 (none) to 21 (black on white).
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int colourDistance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// A part of the screen as it is drawn, in device pixels.
struct Shot {
    QImage image;
    QRect logical; // what it covers on the screen
    qreal ratio = 1;

    QRect toDevice(const QRect& global) const
    {
        const QRect r = global.translated(-logical.topLeft());
        return {qRound(r.x() * ratio), qRound(r.y() * ratio), qRound(r.width() * ratio), qRound(r.height() * ratio)};
    }
    QColor at(const QPoint& global) const
    {
        const QRect d = toDevice(QRect(global, QSize(1, 1)));
        return image.pixelColor(d.topLeft());
    }
};

Shot grab(const QRect& area)
{
    EXPECT_TRUE(paintShownWindows());
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap pixmap = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    return {pixmap.toImage().convertToFormat(QImage::Format_RGB32), area, pixmap.devicePixelRatio()};
}

Shot grabPopup(const PopupMenu& popup, const QString& name)
{
    Shot shot = grab(popup.frameGeometry());
    EXPECT_TRUE(shot.image.save(artifactsDir() + QLatin1Char('/') + name)) << name.toStdString();
    return shot;
}

// The ink of a drawing in `global` against the row's background: the pixel
// that stands out most, and how many stand out at all.
struct Ink {
    QColor background, strongest;
    int pixels = 0;
    double contrastRatio = 1;
};

Ink inkIn(const Shot& shot, const MenuRowWidget& row, const QRect& inRow)
{
    Ink ink;
    // Left of the mark column, inside the highlight: the row's own fill.
    ink.background = shot.at(row.mapToGlobal(QPoint(5, row.height() / 2)));
    ink.strongest = ink.background;
    const QRect device = shot.toDevice(QRect(row.mapToGlobal(inRow.topLeft()), inRow.size()));
    for (int y = device.top(); y <= device.bottom(); ++y) {
        for (int x = device.left(); x <= device.right(); ++x) {
            const QColor c = shot.image.pixelColor(x, y);
            if (colourDistance(c, ink.background) > 24)
                ++ink.pixels;
            if (contrast(c, ink.background) > contrast(ink.strongest, ink.background))
                ink.strongest = c;
        }
    }
    ink.contrastRatio = contrast(ink.strongest, ink.background);
    return ink;
}

MenuRowWidget* rowOf(const PopupMenu& popup, const MenuItem* item)
{
    for (MenuRowWidget* row : popup.rowWidgets())
        if (row->item() == item)
            return row;
    return nullptr;
}

MenuRowWidget* rowTitled(const PopupMenu& popup, const QString& title)
{
    for (MenuRowWidget* row : popup.rowWidgets())
        if (row->isVisible() && row->item()->title() == title)
            return row;
    return nullptr;
}

// The colour a row's text (and symbol) takes, as the rows draw it.
QColor textColourOf(const MenuRowWidget& row)
{
    const QPalette pal = row.palette();
    if (!row.item()->isEnabled())
        return pal.color(QPalette::Disabled, QPalette::WindowText);
    return row.isHighlighted() ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::WindowText);
}

// Every symbolic image in the shown rows is drawn in its row's text colour and
// stands out from the row; full-colour ones are left to themselves.
void expectSymbolsContrast(const Shot& shot, const PopupMenu& popup, const char* what)
{
    int measured = 0;
    for (MenuRowWidget* row : popup.rowWidgets()) {
        if (!row->isVisible() || row->item()->kind() != MenuItem::Kind::normal)
            continue;
        const struct {
            QString symbol;
            QRect rect;
        } images[] = {{row->item()->image(), row->imageRect()},
                      {row->item()->state() ? row->item()->onStateImage() : QString(), row->markRect()}};
        for (const auto& image : images) {
            if (image.symbol.isEmpty() || !platform::linux_::symbolImage(image.symbol).symbolic)
                continue;
            SCOPED_TRACE(std::string(what) + ": " + row->item()->title().toStdString() + " / "
                         + image.symbol.toStdString());
            const Ink ink = inkIn(shot, *row, image.rect);
            EXPECT_GE(ink.pixels, 8) << "the symbol is drawn";
            // Disabled text is meant to be faint; the others must read clearly.
            EXPECT_GE(ink.contrastRatio, row->item()->isEnabled() ? 3.0 : 1.4)
                << "symbol " << ink.strongest.name().toStdString() << " on " << ink.background.name().toStdString();
            EXPECT_LE(colourDistance(ink.strongest, textColourOf(*row)), 40)
                << "symbol " << ink.strongest.name().toStdString() << ", text colour "
                << textColourOf(*row).name().toStdString();
            ++measured;
        }
    }
    EXPECT_GT(measured, 0) << what;
}

// The flags of the section headers are full-colour images and stay so.
void expectFlagsInColour(const Shot& shot, const PopupMenu& popup)
{
    int headers = 0;
    for (MenuRowWidget* row : popup.rowWidgets()) {
        if (!row->isVisible() || row->item()->kind() != MenuItem::Kind::sectionHeader)
            continue;
        ++headers;
        const QRect device = shot.toDevice(QRect(row->mapToGlobal(QPoint(0, 0)), QSize(40, row->height())));
        int coloured = 0;
        for (int y = device.top(); y <= device.bottom(); ++y)
            for (int x = device.left(); x <= device.right(); ++x)
                if (const QColor c = shot.image.pixelColor(x, y); c.hsvSaturationF() > 0.5 && c.valueF() > 0.3)
                    ++coloured;
        EXPECT_GE(coloured, 10) << row->item()->title().toStdString();
    }
    EXPECT_EQ(headers, 2);
}

// The contrast of a text drawn in `inRow` of a row: its strongest grey pixel
// (colour emoji such as the headers' flags left out) against the row's fill.
double textContrast(const Shot& shot, const MenuRowWidget& row, const QRect& inRow)
{
    const QColor background = shot.at(row.mapToGlobal(QPoint(2, row.height() / 2)));
    double best = 1;
    const QRect device = shot.toDevice(QRect(row.mapToGlobal(inRow.topLeft()), inRow.size()));
    for (int y = device.top(); y <= device.bottom(); ++y)
        for (int x = device.left(); x <= device.right(); ++x)
            if (const QColor c = shot.image.pixelColor(x, y); c.hsvSaturationF() < 0.2)
                best = std::max(best, contrast(c, background));
    return best;
}

// The section headers (the station groups, "Stream quality"), the song's
// artist line and the stop row's shortcut read at 4.5:1 at least.
void expectSecondaryTextsReadable(const Shot& shot, const PopupMenu& popup, int wantedHeaders)
{
    int headers = 0;
    for (MenuRowWidget* row : popup.rowWidgets()) {
        if (!row->isVisible())
            continue;
        SCOPED_TRACE(row->item()->title().toStdString());
        if (row->item()->kind() == MenuItem::Kind::sectionHeader) {
            ++headers;
            EXPECT_GE(textContrast(shot, *row, row->rect().adjusted(4, 2, -4, -2)), 4.5);
        } else if (row->item()->kind() == MenuItem::Kind::normal && row->item()->isEnabled()
                   && !row->isHighlighted() && !row->item()->subtitle().isEmpty()) {
            // The lower half of the row: the subtitle's line.
            const QRect lower(row->imageRect().right() + 4, row->height() / 2 + 2, row->width() / 2,
                              row->height() / 2 - 4);
            EXPECT_GE(textContrast(shot, *row, lower), 4.5);
        } else if (!platform::linux_::shownKeyEquivalent(*row->item()).isEmpty() && !row->isHighlighted()) {
            const QString keys = platform::linux_::shownKeyEquivalent(*row->item());
            const int kw = QFontMetrics(row->font()).horizontalAdvance(keys);
            EXPECT_GE(textContrast(shot, *row, QRect(row->width() - 8 - kw, 2, kw, row->height() - 4)), 4.5);
        }
    }
    EXPECT_EQ(headers, wantedHeaders);
}

class MenuLook : public MenuOnDisplay {
protected:
    MenuLook() : MenuOnDisplay({200, 40}) {}

    // One round on the palette in force: the menu plain, with the stop row
    // highlighted, with nothing playing (the song row disabled) and the
    // Settings submenu. Screenshots are named after the round.
    void symbolsFollowThePalette(const QString& round)
    {
        Menubar menubar;
        menubar.setPlayingStation(station("radiozurnal"));
        menubar.setSongRow(Label::ofSong(song("Vivoz", "Hello")));
        menubar.stopItem().setKeyEquivalent(QStringLiteral("p"));
        menubar.stopItem().setKeyEquivalentModifierMask(platform::modifier::control | platform::modifier::option);
        menubar.stopItem().setKeyEquivalentDisplay(QStringLiteral("Ctrl+Alt+P"));
        PopupMenu& popup = openTrayMenu(menubar);
        const Shot plain = grabPopup(popup, "menu-" + round + ".png");
        expectSymbolsContrast(plain, popup, "plain");
        expectFlagsInColour(plain, popup);
        expectSecondaryTextsReadable(plain, popup, 2);

        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down")}));
        ASSERT_TRUE(waitUntil([&] { return popup.currentRow() && popup.currentRow()->item() == &menubar.stopItem(); }));
        expectSymbolsContrast(grabPopup(popup, "menu-" + round + "-highlighted.png"), popup, "highlighted");

        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"),
                             QStringLiteral("Right")}));
        ASSERT_TRUE(waitUntil([&] { return popup.openSubmenu() && popup.openSubmenu()->isVisible(); }));
        PopupMenu& settings = *popup.openSubmenu();
        ASSERT_TRUE(waitUntil([&] { return settings.windowHandle()->isExposed(); }));
        const Shot settingsShot = grabPopup(settings, "menu-" + round + "-settings.png");
        expectSymbolsContrast(settingsShot, settings, "settings");
        expectSecondaryTextsReadable(settingsShot, settings, 1);
        popup.closeAll();

        menubar.setPlayingStation(std::nullopt);
        menubar.setSongRow(Label::playRadio());
        PopupMenu& stopped = openTrayMenu(menubar);
        ASSERT_FALSE(menubar.songItem().isEnabled());
        expectSymbolsContrast(grabPopup(stopped, "menu-" + round + "-stopped.png"), stopped, "stopped");
        stopped.closeAll();
    }
};

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2a, 0x2a, 0x2e));
    p.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xec));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x22));
    p.setColor(QPalette::Text, QColor(0xee, 0xee, 0xec));
    p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x3a));
    p.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xec));
    p.setColor(QPalette::Mid, QColor(0x50, 0x50, 0x55));
    p.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x8a, 0x8a, 0x8e));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x8a, 0x8a, 0x8e));
    return p;
}

// Runs this program again with `environment` on top of ours, for one round of
// the child test; its failures are ours.
void runChildRound(const QString& round, const QProcessEnvironment& extra)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extra);
    env.insert(QString::fromLatin1(childRoundVariable), round);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=MenuLookRound.*")});
    ASSERT_TRUE(child.waitForStarted(10000));
    const bool finished = child.waitForFinished(240000);
    const QString output = QString::fromUtf8(child.readAll());
    if (!finished)
        child.kill();
    EXPECT_TRUE(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        << round.toStdString() << " round:\n" << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

// An X server of its own for a child round.
class ScratchDisplay {
public:
    explicit ScratchDisplay(const QString& screen)
    {
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                 QStringLiteral("-screen"), QStringLiteral("0"), screen,
                                                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_server.waitForStarted(10000))
            return;
        while (m_display.isEmpty() && m_server.waitForReadyRead(10000))
            m_display = QString::fromLatin1(m_server.readAllStandardOutput()).trimmed();
    }
    ~ScratchDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
    }
    QString display() const { return m_display.isEmpty() ? QString() : QStringLiteral(":") + m_display; }

private:
    QProcess m_server;
    QString m_display;
};

TEST_F(MenuLook, SymbolsFollowALightAndADarkPalette)
{
    symbolsFollowThePalette(QStringLiteral("light"));
    const QPalette before = QApplication::palette();
    QApplication::setPalette(darkPalette());
    symbolsFollowThePalette(QStringLiteral("dark"));
    QApplication::setPalette(before);
}

TEST_F(MenuLook, SymbolsFollowTheGtkThemeInItsDarkVariant)
{
    QProcessEnvironment gtk;
    gtk.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
    gtk.insert(QStringLiteral("GTK_THEME"), QStringLiteral("Adwaita:dark"));
    // GTK would start the session's accessibility bus, which the accessibility
    // tests of this program start themselves.
    gtk.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    runChildRound(QStringLiteral("gtk3-adwaita-dark"), gtk);
}

// The stop row shows the toggle shortcut at its end, in the window's symbols;
// without a shortcut that end stays empty.
TEST_F(MenuLook, StopRowShowsItsShortcutAtItsEnd)
{
    Menubar menubar;
    menubar.setPlayingStation(station("jazz"));
    MenuItem& stop = menubar.stopItem();
    stop.setKeyEquivalent(QStringLiteral("p"));
    stop.setKeyEquivalentModifierMask(platform::modifier::control | platform::modifier::option);
    stop.setKeyEquivalentDisplay(QStringLiteral("Ctrl+Alt+P"));
    PopupMenu& popup = openTrayMenu(menubar);
    MenuRowWidget* row = rowOf(popup, &stop);
    ASSERT_TRUE(row && row->isVisible());
    EXPECT_EQ(platform::linux_::shownKeyEquivalent(stop), QStringLiteral("Ctrl+Alt+P"));

    // The row's end: past the title ("Stop" is short), before the padding.
    const QFontMetrics fm(row->font());
    const QRect end(row->width() - 8 - fm.horizontalAdvance(QStringLiteral("Ctrl+Alt+P")), 0,
                    fm.horizontalAdvance(QStringLiteral("Ctrl+Alt+P")), row->height());
    const Shot with = grabPopup(popup, QStringLiteral("menu-stop-shortcut.png"));
    const Ink drawn = inkIn(with, *row, end);
    EXPECT_GE(drawn.pixels, 20) << "the shortcut is drawn at the row's end";
    EXPECT_GE(drawn.contrastRatio, 2.5);

    // Without a text of the application's, the row spells the mask and the key the same way.
    stop.setKeyEquivalentDisplay(QString());
    EXPECT_EQ(platform::linux_::shownKeyEquivalent(stop), QStringLiteral("Ctrl+Alt+P"));
    stop.setKeyEquivalentModifierMask(platform::modifier::command | platform::modifier::shift);
    EXPECT_EQ(platform::linux_::shownKeyEquivalent(stop), QStringLiteral("Shift+Super+P"));

    stop.setKeyEquivalent(QString());
    const Ink none = inkIn(grab(popup.frameGeometry()), *row, end);
    EXPECT_EQ(none.pixels, 0) << "nothing there without a shortcut";
    popup.closeAll();
}

TEST_F(MenuLook, SharpAndWholeAtScaleFactorsOneAndAHalfAndTwo)
{
    for (const char* factor : {"1.5", "2"}) {
        SCOPED_TRACE(factor);
        // At twice the size the menu needs twice the test screen to fit.
        ScratchDisplay big(QStringLiteral("2560x1600x24"));
        ASSERT_FALSE(big.display().isEmpty()) << "no second X server";
        QProcessEnvironment scaled;
        scaled.insert(QStringLiteral("DISPLAY"), big.display());
        scaled.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(factor));
        runChildRound(QStringLiteral("scale") + QString::fromLatin1(factor), scaled);
    }
    // The same menu at scale 1, for comparison.
    Menubar menubar;
    menubar.setPlayingStation(station("radiozurnal"));
    menubar.setSongRow(Label::ofSong(song("Vivoz", "Hello", QStringLiteral("Live"))));
    PopupMenu& popup = openTrayMenu(menubar);
    grabPopup(popup, QStringLiteral("menu-scale1.png"));
    popup.closeAll();
}

// The tray icon in an XEmbed tray at every scale factor: the stopped (faded)
// icon covers the same pixels of its slot as the playing one.
TEST_F(MenuLook, TrayIconWholeInBothStatesAtEveryScaleFactor)
{
    for (const char* factor : {"1", "1.25", "1.5", "2"}) {
        SCOPED_TRACE(factor);
        ScratchDisplay display(QStringLiteral("1280x800x24"));
        ASSERT_FALSE(display.display().isEmpty()) << "no second X server";
        QProcessEnvironment scaled;
        scaled.insert(QStringLiteral("DISPLAY"), display.display());
        scaled.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(factor));
        runChildRound(QStringLiteral("tray-icon-scale") + QString::fromLatin1(factor), scaled);
    }
}

// A screen shorter than the menu (a small one, and 1280×800 at scale 2): the
// menu stays on the screen above the tray, scrolls, and every row can be
// reached from the keyboard.
TEST_F(MenuLook, MenuTallerThanTheScreenScrolls)
{
    const struct {
        const char* round;
        const char* screen;
        const char* factor;
    } cases[] = {{"short-screen", "1024x420x24", "1"}, {"short-screen-scale2", "1280x800x24", "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.round);
        ScratchDisplay display(QString::fromLatin1(c.screen));
        ASSERT_FALSE(display.display().isEmpty()) << "no second X server";
        QProcessEnvironment env;
        env.insert(QStringLiteral("DISPLAY"), display.display());
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(c.factor));
        runChildRound(QString::fromLatin1(c.round), env);
    }
}

// Every row's texts fit (nothing elided or cut) and the menu is on screen.
void expectNothingClipped(const PopupMenu& popup)
{
    const QRect screen = popup.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(popup.frameGeometry())) << "the menu is on the screen";
    for (MenuRowWidget* row : popup.rowWidgets()) {
        if (!row->isVisible())
            continue;
        SCOPED_TRACE(row->item()->title().toStdString());
        EXPECT_GE(row->width(), row->sizeHint().width());
        EXPECT_GE(row->height(), row->sizeHint().height());
        if (row->item()->kind() != MenuItem::Kind::separator) {
            EXPECT_GE(row->height(), QFontMetrics(row->font()).height());
        }
    }
}

// A symbol drawn from the screen's own pixels, not a small image blown up:
// the screenshot is closer to the symbol rendered at twice the size than to
// the one rendered at its nominal size and scaled up.
void expectSharpSymbol(const Shot& shot, const MenuRowWidget& row)
{
    const QString symbol = row.item()->image();
    const QRect device = shot.toDevice(QRect(row.mapToGlobal(row.imageRect().topLeft()), row.imageRect().size()));
    const QImage drawn = shot.image.copy(device);
    const QColor background = shot.at(row.mapToGlobal(QPoint(5, row.height() / 2)));
    const QColor ink = textColourOf(row);
    auto over = [&](const QPixmap& pixmap, bool smoothly) {
        QImage image(device.size(), QImage::Format_RGB32);
        image.fill(background);
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform, smoothly);
        p.drawPixmap(QRect(QPoint(0, 0), device.size()), pixmap);
        return image;
    };
    // The references are made here from the icon itself, in the ink colour.
    auto rendered = [&](int pixels) {
        QPixmap pixmap = platform::linux_::symbolImage(symbol).icon.pixmap(QSize(pixels, pixels), 1.0);
        QPainter p(&pixmap);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pixmap.rect(), ink);
        return pixmap;
    };
    const QImage sharp = over(rendered(device.width()), true);
    // Blown up smoothly or pixel by pixel, as a painter may do either.
    const QImage smooth = over(rendered(row.imageRect().width()), true);
    const QImage blocky = over(rendered(row.imageRect().width()), false);
    auto difference = [&](const QImage& other) {
        double sum = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                sum += colourDistance(drawn.pixelColor(x, y), other.pixelColor(x, y));
        return sum / (drawn.width() * drawn.height());
    };
    const double toSharp = difference(sharp);
    EXPECT_LT(toSharp, difference(smooth)) << symbol.toStdString();
    EXPECT_LT(toSharp, difference(blocky)) << symbol.toStdString();
}

// trayer, an XEmbed tray, at the bottom of this round's screen.
class Trayer {
public:
    Trayer()
    {
        m_process.start(QStringLiteral("trayer"),
                        {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                         QStringLiteral("left"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                         QStringLiteral("--width"), QStringLiteral("200"), QStringLiteral("--height"),
                         QStringLiteral("32"), QStringLiteral("--SetPartialStrut"), QStringLiteral("true")});
    }
    ~Trayer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    bool started() { return m_process.waitForStarted(5000); }

private:
    QProcess m_process;
};

// The tray's icon once it sits in the tray: its place on the screen.
QRect embeddedIcon(Menubar& menubar)
{
    auto& tray = dynamic_cast<platform::linux_::TrayStatusItem&>(menubar.statusItem());
    QRect icon;
    EXPECT_TRUE(waitUntil(
        [&] {
            if (tray.trayIcon())
                icon = tray.trayIcon()->geometry();
            return icon.isValid() && !icon.isEmpty() && icon.top() > 0;
        },
        15000))
        << "the icon never went into the tray";
    return icon;
}

// The device pixels of `shot` that stand out from its top left corner (the
// tray's background behind the icon's transparent corner).
QRect inkExtent(const Shot& shot)
{
    const QColor background = shot.image.pixelColor(0, 0);
    QRect extent;
    for (int y = 0; y < shot.image.height(); ++y)
        for (int x = 0; x < shot.image.width(); ++x)
            if (colourDistance(shot.image.pixelColor(x, y), background) > 10)
                extent |= QRect(x, y, 1, 1);
    return extent;
}

void trayIconRound(const QString& round)
{
    Trayer trayer;
    ASSERT_TRUE(trayer.started());
    Menubar menubar;
    menubar.setPlayingStation(station("radiozurnal"));
    const QRect icon = embeddedIcon(menubar);
    ASSERT_FALSE(icon.isEmpty());
    const Shot playing = grab(icon);
    EXPECT_TRUE(playing.image.save(artifactsDir() + "/" + round + "-playing.png"));
    menubar.setPlayingStation(std::nullopt);
    ASSERT_TRUE(paintShownWindows());
    const Shot stopped = grab(icon);
    EXPECT_TRUE(stopped.image.save(artifactsDir() + "/" + round + "-stopped.png"));
    const QRect drawn = inkExtent(playing);
    const QRect faded = inkExtent(stopped);
    // Most of the slot's square: not a small image in a corner of it.
    const int side = std::min(playing.image.width(), playing.image.height());
    EXPECT_GE(std::max(drawn.width(), drawn.height()), side * 2 / 3) << drawn.width() << "x" << drawn.height();
    EXPECT_NEAR(faded.left(), drawn.left(), 1);
    EXPECT_NEAR(faded.top(), drawn.top(), 1);
    EXPECT_NEAR(faded.right(), drawn.right(), 1);
    EXPECT_NEAR(faded.bottom(), drawn.bottom(), 1);
    EXPECT_NE(playing.image, stopped.image) << "the stopped icon is drawn differently";
}

// The highlighted row lies in the part of the menu that shows rows.
bool currentRowInView(const PopupMenu& popup)
{
    const MenuRowWidget* row = popup.currentRow();
    return row && popup.viewport().contains(QRect(row->pos(), row->size()));
}

void shortScreenRound(const QString& round)
{
    Trayer trayer;
    ASSERT_TRUE(trayer.started());
    Menubar menubar;
    menubar.setPlayingStation(station("radiozurnal"));
    menubar.setSongRow(Label::ofSong(song("Vivoz", "Hello")));
    const QRect icon = embeddedIcon(menubar);
    ASSERT_FALSE(icon.isEmpty());
    PopupMenu& popup = openTrayMenu(menubar);
    const QRect screen = popup.screen()->availableGeometry();
    const QRect menu = popup.frameGeometry();
    grabPopup(popup, round + ".png");
    EXPECT_TRUE(popup.isScrollable()) << "the screen is meant to be shorter than the menu";
    EXPECT_TRUE(screen.contains(menu)) << "menu " << menu.y() << "+" << menu.height() << ", screen " << screen.y()
                                       << "+" << screen.height();
    EXPECT_LE(menu.bottom(), icon.top()) << "the menu stays above the tray at the bottom";

    // The keyboard reaches the last row (Up from nothing lands there) and
    // every row on the way back up, each scrolled into view.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Up")}));
    ASSERT_TRUE(waitUntil([&] { return popup.currentRow() != nullptr; }));
    EXPECT_EQ(popup.currentRow()->item()->title(), text("quit"));
    EXPECT_TRUE(currentRowInView(popup));
    EXPECT_GT(popup.scrollOffset(), 0);
    grabPopup(popup, round + "-last-row.png");
    for (int i = 0; i < 40 && popup.scrollOffset() > 0; ++i) {
        const auto* before = popup.currentRow();
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Up")}));
        ASSERT_TRUE(waitUntil([&] { return popup.currentRow() != before; }, 5000));
        EXPECT_TRUE(currentRowInView(popup)) << popup.currentRow()->item()->title().toStdString();
    }
    EXPECT_EQ(popup.scrollOffset(), 0) << "the keyboard went back to the top";

    // The pointer resting on the bottom arrow scrolls down, and stops
    // scrolling when it leaves; the wheel scrolls back up.
    // xdotool speaks the screen's device pixels.
    auto pointerTo = [&](const QPoint& global) {
        const QPoint native = global * popup.devicePixelRatioF();
        return xdotool({QStringLiteral("mousemove"), QString::number(native.x()), QString::number(native.y())});
    };
    const QPoint bottomArrow = popup.mapToGlobal(QPoint(popup.width() / 2, popup.viewport().bottom() + 8));
    ASSERT_TRUE(pointerTo(bottomArrow));
    EXPECT_TRUE(waitUntil([&] { return popup.scrollOffset() > 40; }, 5000));
    ASSERT_TRUE(pointerTo(popup.frameGeometry().center()));
    // The arrow scrolls on a 25-ms timer of real time: 200 ms for the move to
    // land, then eight of its ticks, are what "it stopped" is measured over.
    spin(200);
    const int rested = popup.scrollOffset();
    spin(200);
    EXPECT_EQ(popup.scrollOffset(), rested) << "no scrolling once the pointer left the arrow";
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("4")}));
    EXPECT_TRUE(waitUntil([&] { return popup.scrollOffset() < rested; }, 5000));
    popup.closeAll();
}

// The child rounds (run by the tests above, skipped otherwise).
class MenuLookRound : public MenuLook {};

TEST_F(MenuLookRound, InThisEnvironment)
{
    const QString round = qEnvironmentVariable(childRoundVariable);
    if (round.isEmpty())
        GTEST_SKIP() << "run as a child round by MenuLook";
    if (round.startsWith(QLatin1String("tray-icon"))) {
        trayIconRound(round);
        return;
    }
    if (round.startsWith(QLatin1String("short-screen"))) {
        shortScreenRound(round);
        return;
    }
    if (round.startsWith(QLatin1String("scale"))) {
        const qreal factor = round.mid(5).toDouble();
        Menubar menubar;
        menubar.setPlayingStation(station("radiozurnal"));
        menubar.setSongRow(Label::ofSong(song("Vivoz", "Hello", QStringLiteral("Live"))));
        menubar.stopItem().setKeyEquivalent(QStringLiteral("p"));
        menubar.stopItem().setKeyEquivalentModifierMask(platform::modifier::control | platform::modifier::option);
        menubar.stopItem().setKeyEquivalentDisplay(QStringLiteral("Ctrl+Alt+P"));
        PopupMenu& popup = openTrayMenu(menubar);
        ASSERT_EQ(popup.devicePixelRatioF(), factor);
        const Shot shot = grabPopup(popup, "menu-" + round + ".png");
        ASSERT_EQ(shot.ratio, factor);
        expectNothingClipped(popup);
        for (const QString& title : {QStringLiteral("Hello (Live)"), text("stop"), text("settings"), text("quit")}) {
            const MenuRowWidget* row = rowTitled(popup, title);
            ASSERT_NE(row, nullptr) << title.toStdString();
            expectSharpSymbol(shot, *row);
        }
        expectSymbolsContrast(shot, popup, qPrintable(round));
        expectSecondaryTextsReadable(shot, popup, 2);
        popup.closeAll();
        return;
    }
    // The GTK theme round: the dark variant must really be in force.
    ASSERT_LT(QApplication::palette().color(QPalette::Window).lightnessF(), 0.35)
        << "the GTK theme's dark palette is not in use";
    symbolsFollowThePalette(round);
}

} // namespace
