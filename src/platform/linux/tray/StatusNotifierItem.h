// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class QDBusArgument;
class QDBusServiceWatcher;

namespace velmora::platform::linux_ {

// One image of a StatusNotifierItem: ARGB32 in network byte order.
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray bytes;
};
using SniPixmaps = QList<SniPixmap>;

struct SniToolTip {
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString description;
};

// The images of `icon` at the sizes that panels ask for, in device pixels.
SniPixmaps sniPixmaps(const QIcon& icon);
// The tooltip text split as hosts show it: the first line as the title, the
// rest as the description (escaped, since hosts read it as markup).
SniToolTip sniToolTip(const QString& text, const QString& iconName, const SniPixmaps& pixmaps);

// Our status item as a StatusNotifierItem (org.kde.StatusNotifierItem at
// /StatusNotifierItem). It registers with the StatusNotifierWatcher whenever
// one is on the bus: at start, when one appears later, and again after it
// restarts. Without a session bus it stays off the bus.
class StatusNotifierItem final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(velmora::platform::linux_::SniPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyName)
    Q_PROPERTY(velmora::platform::linux_::SniPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyName)
    Q_PROPERTY(velmora::platform::linux_::SniPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyName)
    Q_PROPERTY(velmora::platform::linux_::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
public:
    explicit StatusNotifierItem(const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~StatusNotifierItem() override;

    // Where hosts find the item: our bus name, empty when off the bus.
    QString serviceName() const { return m_serviceName; }
    // A watcher took the registration and a host shows its items.
    bool isShown() const { return m_registered && m_hostPresent; }
    // The first answer about a watcher has come (or there is no bus).
    bool isSettled() const { return m_settled; }

    void setIcon(const QString& iconName, const QIcon& image);
    void setToolTip(const QString& text);

    // A host asked for the item's menu, at this point in the screen's device
    // pixels ((0, 0) when the host does not know it).
    std::function<void(QPoint)> onActivate;
    // isShown() or isSettled() changed.
    std::function<void()> onShownChange;

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QStringLiteral("velmora"); }
    QString title() const { return QStringLiteral("Velmora"); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString iconThemePath() const { return {}; }
    QString iconName() const { return m_iconName; }
    SniPixmaps iconPixmap() const { return m_pixmaps; }
    QString emptyName() const { return {}; }
    SniPixmaps noPixmaps() const { return {}; }
    SniToolTip toolTip() const { return sniToolTip(m_toolTip, m_iconName, m_pixmaps); }
    bool itemIsMenu() const { return false; }
    // No exported menu: the hosts ask for ours through ContextMenu.
    QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }

public Q_SLOTS:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private Q_SLOTS:
    void readHostPresence();

private:
    void registerWithWatcher();
    void setState(bool registered, bool hostPresent, bool settled);

    QDBusConnection m_bus;
    QString m_serviceName;
    QDBusServiceWatcher* m_watcher = nullptr;
    QString m_iconName;
    SniPixmaps m_pixmaps;
    QString m_toolTip;
    bool m_registered = false;
    bool m_hostPresent = false;
    bool m_settled = false;
    // Counts registrations, so that the answer to an older one is ignored.
    int m_attempt = 0;
};

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& toolTip);

} // namespace velmora::platform::linux_

Q_DECLARE_METATYPE(velmora::platform::linux_::SniPixmap)
Q_DECLARE_METATYPE(velmora::platform::linux_::SniToolTip)
