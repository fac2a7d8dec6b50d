// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/tray/TrayStatusItem.h"

#include "platform/Log.h"
#include "platform/linux/tray/MenuAccessibility.h"
#include "platform/linux/tray/PopupMenu.h"
#include "platform/linux/tray/StatusNotifierItem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QScreen>

namespace velmora::platform {

std::unique_ptr<StatusBar> StatusBar::makeDefault() { return std::make_unique<linux_::TrayStatusBar>(); }

namespace linux_ {
namespace {

// The icon theme's names of the program's icon (packaging/ installs both into
// hicolor); hosts that do not find them show the pixmaps.
const QString playingIconName = QStringLiteral("velmora");
const QString stoppedIconName = QStringLiteral("velmora-stopped");

// Faded at the size and the device pixel ratio it is asked for, so that the
// drawing fills its slot and stays sharp at any scale factor.
class DimmedIconEngine final : public QIconEngine {
public:
    explicit DimmedIconEngine(const QIcon& base) : m_base(base) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, faded(m_base.pixmap(rect.size() * ratio, 1.0, mode, state)));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return faded(m_base.pixmap(size, 1.0, mode, state));
    }
    // Qt asks for `size` in device pixels here and sets the ratio itself.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        return pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_base.actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_base.availableSizes(mode, state);
    }
    QString key() const override { return QStringLiteral("velmora-dimmed"); }
    QIconEngine* clone() const override { return new DimmedIconEngine(m_base); }

private:
    static QPixmap faded(const QPixmap& source)
    {
        if (source.isNull())
            return source;
        QPixmap out(source.size());
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.setOpacity(0.4);
        p.drawPixmap(0, 0, source);
        return out;
    }

    QIcon m_base;
};

} // namespace

QIcon dimmedIcon(const QIcon& icon) { return icon.isNull() ? icon : QIcon(new DimmedIconEngine(icon)); }

std::optional<QPoint> pointFromHost(const QPoint& native)
{
    if (native.isNull())
        return std::nullopt;
    // Qt keeps each screen's top left corner in native pixels and scales
    // from there.
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        const QRect nativeArea(logical.topLeft(), logical.size() * ratio);
        if (nativeArea.contains(native))
            return logical.topLeft() + (native - logical.topLeft()) / ratio;
    }
    return std::nullopt;
}

TrayStatusItem::TrayStatusItem() : m_sni(std::make_unique<StatusNotifierItem>())
{
    // Before anything asks for the application's accessible interface, so
    // that the menus are found among its children.
    installMenuAccessibility();
    m_sni->onShownChange = [this] { updateTrayKind(); };
    m_sni->onActivate = [this](QPoint native) {
        if (const std::optional<QPoint> at = pointFromHost(native))
            m_hostPoint = at;
        togglePopup(QRect(m_hostPoint.value_or(QCursor::pos()), QSize(1, 1)));
    };
}

TrayStatusItem::~TrayStatusItem() = default;

void TrayStatusItem::setImage(const QIcon& image)
{
    m_image = image;
    refreshIcon();
}

void TrayStatusItem::setImageAccessibilityDescription(const QString& description)
{
    // The tray protocols carry no accessible text of their own; the tray
    // host reads the item's title, which is the application's name.
    m_accessibilityDescription = description;
}

void TrayStatusItem::setAppearsDisabled(bool dimmed)
{
    if (dimmed == m_dimmed)
        return;
    m_dimmed = dimmed;
    refreshIcon();
}

QIcon TrayStatusItem::shownImage() const { return m_dimmed ? dimmedIcon(m_image) : m_image; }

QString TrayStatusItem::shownIconName() const { return m_dimmed ? stoppedIconName : playingIconName; }

void TrayStatusItem::refreshIcon()
{
    const QIcon image = shownImage();
    m_sni->setIcon(shownIconName(), image);
    if (m_xembed)
        m_xembed->setIcon(image);
}

void TrayStatusItem::setToolTip(const QString& toolTip)
{
    m_toolTip = toolTip;
    m_sni->setToolTip(toolTip);
    // Qt's XEmbed tooltip reads rich text.
    if (m_xembed)
        m_xembed->setToolTip(plainToolTip(toolTip));
}

void TrayStatusItem::setMenu(Menu* menu)
{
    // The popup's widgets are made at the first click: an idle tray icon
    // costs no more than its icon.
    m_menu = menu;
    m_popup.reset();
}

void TrayStatusItem::setVisible(bool visible)
{
    m_visible = visible;
    updateTrayKind();
}

void TrayStatusItem::updateTrayKind()
{
    // The XEmbed icon waits for the first answer about a watcher: made while
    // one with a host is on the bus, Qt would make it a second
    // StatusNotifierItem of its own.
    const bool xembed = m_visible && m_sni->isSettled() && !m_sni->isShown();
    if (!xembed) {
        if (m_xembed)
            m_xembed->hide();
        return;
    }
    if (!m_xembed) {
        m_xembed = std::make_unique<QSystemTrayIcon>();
        m_xembed->setIcon(shownImage());
        m_xembed->setToolTip(plainToolTip(m_toolTip));
        connect(m_xembed.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason) { performClick(); });
    }
    if (!m_loggedNoTray && !QSystemTrayIcon::isSystemTrayAvailable()) {
        m_loggedNoTray = true;
        qCWarning(lcVelmora) << "No system tray on this desktop; the status item appears when one starts";
    }
    // Shown even without a tray: Qt puts the icon in as soon as an XEmbed
    // tray appears, and a StatusNotifierWatcher that appears takes the item.
    m_xembed->show();
}

PopupMenu* TrayStatusItem::popup()
{
    if (!m_popup && m_menu)
        m_popup = std::make_unique<PopupMenu>(m_menu);
    return m_popup.get();
}

void TrayStatusItem::togglePopup(const QRect& anchor)
{
    if (!popup())
        return;
    if (m_popup->isVisible()) {
        m_popup->closeAll();
        return;
    }
    m_popup->popup(anchor);
}

void TrayStatusItem::performClick()
{
    // Next to the tray icon where that is known: the XEmbed icon's place, or
    // the point of the host's last activation; else at the pointer.
    const QRect icon = m_xembed && m_xembed->isVisible() ? m_xembed->geometry() : QRect();
    if (icon.isValid() && !icon.isEmpty())
        togglePopup(icon);
    else
        togglePopup(QRect(m_sni->isShown() && m_hostPoint ? *m_hostPoint : QCursor::pos(), QSize(1, 1)));
}

} // namespace linux_
} // namespace velmora::platform
