#include "platform/linux/tray/TrayStatusItem.h"

#include "platform/Log.h"
#include "platform/linux/tray/MenuAccessibility.h"
#include "platform/linux/tray/PopupMenu.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QPainter>

namespace velmora::platform {

std::unique_ptr<StatusBar> StatusBar::makeDefault() { return std::make_unique<linux_::TrayStatusBar>(); }

namespace linux_ {
namespace {

// Qt shows a StatusNotifierItem when a watcher runs on the session bus, and an
// XEmbed icon with Qt's own (rich-text) tooltip otherwise.
bool statusNotifierTray()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
}

} // namespace

QIcon dimmedIcon(const QIcon& icon)
{
    QIcon out;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        const QPixmap source = icon.pixmap(size, size);
        if (source.isNull())
            continue;
        QPixmap faded(source.size());
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        p.setOpacity(0.4);
        p.drawPixmap(0, 0, source);
        p.end();
        out.addPixmap(faded);
    }
    return out;
}

TrayStatusItem::TrayStatusItem()
{
    // Before anything asks for the application's accessible interface, so
    // that the menus are found among its children.
    installMenuAccessibility();
    connect(&m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason) {
        performClick();
    });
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
    // host reads the icon's title, which is the application's name.
    m_accessibilityDescription = description;
}

void TrayStatusItem::setAppearsDisabled(bool dimmed)
{
    if (dimmed == m_dimmed)
        return;
    m_dimmed = dimmed;
    refreshIcon();
}

void TrayStatusItem::refreshIcon()
{
    m_tray.setIcon(m_dimmed && !m_image.isNull() ? dimmedIcon(m_image) : m_image);
}

void TrayStatusItem::setToolTip(const QString& toolTip)
{
    m_tray.setToolTip(statusNotifierTray() ? toolTip : plainToolTip(toolTip));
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
    if (visible && !QSystemTrayIcon::isSystemTrayAvailable())
        qCWarning(lcVelmora) << "No system tray on this desktop; the status item appears when one starts";
    // Shown even without a tray: Qt puts the icon in as soon as a tray appears.
    m_tray.setVisible(visible);
}

PopupMenu* TrayStatusItem::popup()
{
    if (!m_popup && m_menu)
        m_popup = std::make_unique<PopupMenu>(m_menu);
    return m_popup.get();
}

void TrayStatusItem::performClick()
{
    if (!popup())
        return;
    if (m_popup->isVisible()) {
        m_popup->closeAll();
        return;
    }
    const QRect icon = m_tray.geometry();
    m_popup->popup(icon.isValid() && !icon.isEmpty() ? icon : QRect(QCursor::pos(), QSize(1, 1)));
}

} // namespace linux_
} // namespace velmora::platform
