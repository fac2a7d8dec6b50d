// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/tray/StatusNotifierItem.h"

#include "platform/Log.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QImage>
#include <QtEndian>

#include <unistd.h>

namespace velmora::platform::linux_ {
namespace {

// Puts a tray item on the session bus and tracks whether a watcher has accepted it and a host
// displays it. Construction exports the object, claims a bus name and registers; a later change of
// the watcher's owner registers again or clears the state. Replies arrive asynchronously, and
// m_attempt decides whether one still counts before it reaches setState, which tells the owner
// through onShownChange. Icon and tooltip changes are stored and announced by signals, and clicks
// from a host come in as slots that end in onActivate.
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString itemPath = QStringLiteral("/StatusNotifierItem");
// A bus that does not answer must not keep the fallback icon away for long.
constexpr int callTimeoutMs = 3000;

// QtDBus can only send custom types whose marshalling is registered, so this has to run before the
// object is exported. The static initialiser does the work once per process, however many items
// are made.
void registerTypes()
{
    static const bool once = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        return true;
    }();
    (void)once;
}

QDBusMessage watcherCall(const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(watcherService, watcherPath, watcherInterface, method);
    // A watcher is the desktop's to start; asking must not start one.
    call.setAutoStartService(false);
    return call;
}

} // namespace

SniPixmaps sniPixmaps(const QIcon& icon)
{
    SniPixmaps out;
    if (icon.isNull())
        return out;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        // Ratio 1.0 makes the size plain pixels. An icon may give a smaller image than asked for,
        // so each entry records the image's own width and height.
        const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        // Four bytes per pixel, so 22 x 22 takes 1936 bytes. They can start uninitialised because
        // the loops below write every one.
        SniPixmap p{image.width(), image.height(), QByteArray(image.width() * image.height() * 4, Qt::Uninitialized)};
        auto* target = reinterpret_cast<quint32*>(p.bytes.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            // On a little-endian machine the pixel 0xFF102030 is swapped so that its bytes lie in
            // memory as FF 10 20 30.
            for (int x = 0; x < image.width(); ++x)
                *target++ = qToBigEndian(line[x]);
        }
        out << p;
    }
    return out;
}

SniToolTip sniToolTip(const QString& text, const QString& iconName, const SniPixmaps& pixmaps)
{
    SniToolTip tip{iconName, pixmaps, text, {}};
    // "Radio\nA\nB" breaks at index 5: the title is "Radio" and the rest starts at 6. Text without
    // a break stays whole as the title, with an empty description.
    if (const qsizetype lineBreak = text.indexOf(QLatin1Char('\n')); lineBreak >= 0) {
        tip.title = text.left(lineBreak);
        // Escaping must come before the line breaks are replaced, or the inserted break tags would
        // be escaped too.
        tip.description = text.mid(lineBreak + 1).toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    }
    return tip;
}

StatusNotifierItem::StatusNotifierItem(const QDBusConnection& bus) : m_bus(bus)
{
    registerTypes();
    if (!m_bus.isConnected()) {
        // Set directly instead of through setState: no onShownChange can be attached during
        // construction, so the owner reads isSettled() afterwards.
        m_settled = true;
        return;
    }
    // The name that StatusNotifierItem hosts expect of an item; the
    // last number is ours (Qt's own tray icons count from 1).
    const QString name = QStringLiteral("org.kde.StatusNotifierItem-%1-0").arg(::getpid());
    // The object goes up before the name, so a host that sees the name appear finds the item
    // already there.
    if (!m_bus.registerObject(itemPath, this,
                              QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSlots
                                  | QDBusConnection::ExportAllSignals)
        || !m_bus.registerService(name)) {
        qCWarning(lcVelmora) << "Could not put the status item on the session bus:" << m_bus.lastError().message();
        m_bus.unregisterObject(itemPath);
        m_settled = true;
        return;
    }
    // Set only once both object and name are in place; the destructor takes an empty name to mean
    // there is nothing to withdraw.
    m_serviceName = name;
    m_watcher = new QDBusServiceWatcher(watcherService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (newOwner.isEmpty()) {
                    qCInfo(lcVelmora) << "The StatusNotifierWatcher left the bus";
                    // Outdates any reply still pending from the watcher that left, which could
                    // otherwise mark the item as registered again.
                    ++m_attempt;
                    setState(false, false, true);
                } else {
                    registerWithWatcher();
                }
            });
    // Connected before registering, so that a host coming or going in the meantime is not missed.
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        m_bus.connect(watcherService, watcherPath, watcherInterface, QLatin1String(signal), this,
                      SLOT(readHostPresence()));
    registerWithWatcher();
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (!m_serviceName.isEmpty()) {
        m_bus.unregisterService(m_serviceName);
        m_bus.unregisterObject(itemPath);
    }
}

void StatusNotifierItem::registerWithWatcher()
{
    // If the watcher restarts while attempt 1 is pending, attempt 2 begins; the late reply to 1
    // then finds 1 != 2 and is dropped.
    const int attempt = ++m_attempt;
    QDBusMessage call = watcherCall(QStringLiteral("RegisterStatusNotifierItem"));
    call << m_serviceName;
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call, callTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, attempt](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (attempt != m_attempt)
            return;
        const QDBusPendingReply<> reply = *w;
        if (reply.isError()) {
            // No watcher yet (the usual answer at start without one): the
            // service watcher calls again when one appears.
            const QDBusError::ErrorType error = reply.error().type();
            // Both names mean that nobody owns the watcher's name, so they pass without a warning.
            // Other errors, a timeout included, are logged.
            if (error != QDBusError::ServiceUnknown && reply.error().name() != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
                qCWarning(lcVelmora) << "The StatusNotifierWatcher refused the status item:" << reply.error().message();
            setState(false, false, true);
            return;
        }
        qCInfo(lcVelmora) << "Status item registered with the StatusNotifierWatcher";
        // Set here because readHostPresence returns early without it. isShown() does not change
        // yet: whenever m_registered is false, m_hostPresent is false too.
        m_registered = true;
        readHostPresence();
    });
}

void StatusNotifierItem::readHostPresence()
{
    if (!m_registered)
        return;
    // Copied without counting up: a host query belongs to the current registration and lapses with
    // it.
    const int attempt = m_attempt;
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get.setAutoStartService(false);
    get << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(get, callTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, attempt](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (attempt != m_attempt)
            return;
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // A watcher that does not say counts as one with a host.
        const bool host = reply.isError() || reply.value().variant().toBool();
        setState(true, host, true);
    });
}

void StatusNotifierItem::setState(bool registered, bool hostPresent, bool settled)
{
    const bool wasShown = isShown();
    const bool wasSettled = m_settled;
    m_registered = registered;
    m_hostPresent = hostPresent;
    m_settled = settled;
    // The callback runs after all three fields are stored, so it can read the new state. A
    // repeated identical answer does not call it.
    if ((wasShown != isShown() || wasSettled != m_settled) && onShownChange)
        onShownChange();
}

void StatusNotifierItem::setIcon(const QString& iconName, const QIcon& image)
{
    m_iconName = iconName;
    m_pixmaps = sniPixmaps(image);
    Q_EMIT NewIcon();
    // The tooltip carries the icon name and images as well, so a new icon changes it too.
    Q_EMIT NewToolTip();
}

void StatusNotifierItem::setToolTip(const QString& text)
{
    if (text == m_toolTip)
        return;
    m_toolTip = text;
    Q_EMIT NewToolTip();
}

void StatusNotifierItem::Activate(int x, int y)
{
    if (onActivate)
        onActivate(QPoint(x, y));
}

void StatusNotifierItem::SecondaryActivate(int x, int y) { Activate(x, y); }

void StatusNotifierItem::ContextMenu(int x, int y) { Activate(x, y); }

// Does nothing, but as an exported slot it still gives a host that sends scroll events a normal
// reply.
void StatusNotifierItem::Scroll(int, const QString&) {}

// The order of the fields is the wire format, (iiay), and the reader below must match it.
QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}

// Travels as (sa(iiay)ss), with the title before the description; the two strings have the same
// type, so swapping them would go unnoticed by the signature.
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

} // namespace velmora::platform::linux_
