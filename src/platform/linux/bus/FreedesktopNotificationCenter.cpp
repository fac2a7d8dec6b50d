// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/bus/FreedesktopNotificationCenter.h"

#include "platform/linux/system/DesktopSettings.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace velmora::platform {

// Shows, replaces and withdraws desktop notifications through asynchronous D-Bus calls. An add
// passes through send, which waits until the server's markup support is known or the query has
// failed, issues Notify and stores the returned id in the identifier's entry. What arrives for an
// entry while its request is running is parked there and carried out by the reply callback. When
// the server closes a notification or changes owner, stored ids go back to 0, and a generation
// counter keeps late replies from the previous owner out of the state.
std::unique_ptr<NotificationCenter> NotificationCenter::makeDefault()
{
    return std::make_unique<linux_::FreedesktopNotificationCenter>();
}

namespace linux_ {
namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

// What the server shows as the sender.
const QString appName = QStringLiteral("Velmora");
// Used both as the theme icon name and as the desktop-entry hint, which names the .desktop file
// without its suffix, so it has to match both installed names.
const QString desktopEntry = QStringLiteral("velmora");

// The application's icon: the installed theme icon, otherwise the bundled
// "AppIcon" written once as a PNG for the server to read; empty when neither
// exists.
QString appIcon()
{
    // Worked out on the first call and kept for the life of the process, an empty result included,
    // so a failed write is not tried again.
    static const QString icon = []() -> QString {
        // Icon themes need a QGuiApplication; under a plain QCoreApplication the bundled image is
        // used.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QIcon::hasThemeIcon(desktopEntry))
            return desktopEntry;
        const QDir images(QStringLiteral(":/images"));
        QStringList found = images.entryList({QStringLiteral("AppIcon.*")}, QDir::Files, QDir::Name);
        // PNG files move to the front and the name order is otherwise kept: AppIcon.icns and
        // AppIcon.png give AppIcon.png.
        std::stable_partition(found.begin(), found.end(),
                              [](const QString& f) { return f.endsWith(QLatin1String(".png"), Qt::CaseInsensitive); });
        if (found.isEmpty())
            return {};
        QImage image(images.filePath(found.first()));
        if (image.isNull())
            return {};
        // Only shrinks, keeping the proportions: 1024x512 becomes 256x128, while 64x64 stays as it
        // is.
        if (image.width() > 256 || image.height() > 256)
            image = image.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/velmora");
        const QString path = folder + QStringLiteral("/notification-icon.png");
        QSaveFile file(path);
        // The folder must exist before the file opens, and QSaveFile puts the finished file in
        // place only on commit, so the server does not read a half-written PNG.
        if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
            return {};
        return QUrl::fromLocalFile(path).toString();
    }();
    return icon;
}

QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

// Only these three characters start markup in the servers' body format.
QString escapedMarkup(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // One pass over the source text, so the ampersands of inserted entities are not escaped again:
    // "<b>" becomes "&lt;b&gt;".
    for (const QChar c : text) {
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'>')
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

} // namespace

FreedesktopNotificationCenter::FreedesktopNotificationCenter(const QDBusConnection& bus) : m_bus(bus)
{
    // Naming the service makes the bus deliver only the server's own signals.
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
    // Reports the server going away as well as a new one taking the name.
    auto* watcher = new QDBusServiceWatcher(service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &FreedesktopNotificationCenter::onServerChanged);
}

FreedesktopNotificationCenter::~FreedesktopNotificationCenter() = default;

// Counts the call for isBusy and runs onFinished once it is answered, with a value or an error.
// The watcher is a child of this object, so no callback runs after destruction.
void FreedesktopNotificationCenter::watch(const QDBusPendingCall& pending,
                                          std::function<void(const QDBusPendingCall&)> onFinished)
{
    ++m_pendingCalls;
    auto* watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, onFinished = std::move(onFinished)](QDBusPendingCallWatcher* w) {
                --m_pendingCalls;
                // Deletion waits for the event loop, so the watcher is still valid when onFinished
                // reads it.
                w->deleteLater();
                onFinished(*w);
            });
}

void FreedesktopNotificationCenter::requestAuthorization(std::function<void(bool)> onAnswer)
{
    // A server that answers shows notifications; there is no consent to ask for.
    m_askingCapabilities = true;
    const quint64 generation = m_serverGeneration;
    watch(m_bus.asyncCall(call(QStringLiteral("GetCapabilities"))),
          [this, generation, onAnswer = std::move(onAnswer)](const QDBusPendingCall& pending) {
              const QDBusPendingReply<QStringList> reply = pending;
              m_askingCapabilities = false;
              std::optional<bool> markup;
              if (reply.isValid())
                  markup = reply.value().contains(QLatin1String("body-markup"));
              // An answer from a server that has since been replaced is not remembered; neither is
              // a failed one, so the next send asks again.
              if (markup && generation == m_serverGeneration)
                  m_bodyMarkup = markup;
              // Unsure whether markup is rendered: escape, so nothing is taken as markup.
              const bool escape = markup.value_or(true);
              // The list is detached first, because a waiting callback can lead to another send
              // that appends to it.
              for (const auto& waiting : std::exchange(m_waitingForCapabilities, {}))
                  waiting(escape);
              if (onAnswer)
                  onAnswer(reply.isValid());
          });
}

// Runs the callback at once when the answer is known, otherwise queues it; callers that arrive
// during a running query share its answer.
void FreedesktopNotificationCenter::whenCapabilitiesKnown(std::function<void(bool)> then)
{
    if (m_bodyMarkup) {
        then(*m_bodyMarkup);
        return;
    }
    m_waitingForCapabilities.append(std::move(then));
    if (!m_askingCapabilities)
        requestAuthorization(nullptr);
}

void FreedesktopNotificationCenter::add(const QString& identifier, const NotificationContent& content)
{
    Entry& entry = m_entries[identifier];
    // An add after a removal cancels the pending close, so the running notification is replaced
    // instead of withdrawn.
    entry.closeWhenAnswered = false;
    if (entry.sending) {
        // Only the latest content is kept: with A running, adding B and then C sends just C after
        // A.
        entry.next = content;
        return;
    }
    send(identifier, content);
}

void FreedesktopNotificationCenter::send(const QString& identifier, const NotificationContent& content)
{
    // Set before the capabilities are known, so an add during that wait is parked too.
    m_entries[identifier].sending = true;
    whenCapabilitiesKnown([this, identifier, content](bool bodyMarkup) {
        // Looked up anew, since insertions into the hash in the meantime may have invalidated
        // earlier references.
        Entry& entry = m_entries[identifier];
        if (entry.closeWhenAnswered) {
            // Removed before the request went out: nothing to show.
            entry.sending = false;
            entry.closeWhenAnswered = false;
            // An earlier notification may still be on screen: with id 7 shown, 7 is closed and no
            // Notify is sent.
            if (entry.id)
                close(std::exchange(entry.id, 0));
            if (auto next = std::exchange(entry.next, std::nullopt))
                send(identifier, *next);
            return;
        }
        QDBusMessage notify = call(QStringLiteral("Notify"));
        const QVariantMap hints{
            {QStringLiteral("desktop-entry"), desktopEntry},
            {QStringLiteral("suppress-sound"), true},
        };
        // The argument order and types are fixed by the Notify signature. Id 0 asks for a new
        // notification, and -1 leaves the expiry time to the server.
        notify << appName << entry.id << appIcon() << content.title << bodyText(content, bodyMarkup) << QStringList()
               << hints << -1;
        const quint64 generation = m_serverGeneration;
        watch(m_bus.asyncCall(notify), [this, identifier, generation](const QDBusPendingCall& pending) {
            const QDBusPendingReply<uint> reply = pending;
            Entry& entry = m_entries[identifier];
            entry.sending = false;
            // After an error the previous id stays, as that notification may still be showing.
            if (reply.isValid() && generation == m_serverGeneration)
                entry.id = reply.value();
            // A removal during the request had to wait until here, because the id to close comes
            // with the reply.
            if (entry.closeWhenAnswered) {
                entry.closeWhenAnswered = false;
                if (entry.id)
                    close(std::exchange(entry.id, 0));
            } else if (auto next = std::exchange(entry.next, std::nullopt)) {
                send(identifier, *next);
            }
        });
    });
}

void FreedesktopNotificationCenter::removeDeliveredNotifications(const QStringList& identifiers)
{
    for (const QString& identifier : identifiers) {
        // Unlike operator[], find creates no entry for an unknown identifier.
        const auto it = m_entries.find(identifier);
        if (it == m_entries.end())
            continue;
        it->next.reset();
        if (it->sending)
            it->closeWhenAnswered = true;
        else if (it->id)
            close(std::exchange(it->id, 0));
    }
}

void FreedesktopNotificationCenter::close(uint id)
{
    QDBusMessage message = call(QStringLiteral("CloseNotification"));
    message << id;
    // The outcome does not matter: a notification the server no longer has is gone anyway.
    watch(m_bus.asyncCall(message), [](const QDBusPendingCall&) {});
}

void FreedesktopNotificationCenter::openNotificationSettings()
{
    openDesktopSettings(SettingsPage::notifications);
}

// An unknown identifier yields a default Entry, hence 0, and is not inserted.
uint FreedesktopNotificationCenter::serverId(const QString& identifier) const
{
    return m_entries.value(identifier).id;
}

bool FreedesktopNotificationCenter::isBusy() const { return m_pendingCalls > 0; }

// Joins the non-empty parts, subtitle first, so a missing one leaves no blank line. With markup,
// "A & B" and "Live" become "A &amp; B", a newline and "Live".
QString FreedesktopNotificationCenter::bodyText(const NotificationContent& content, bool serverRendersMarkup)
{
    QStringList lines;
    for (const QString& line : {content.subtitle, content.body}) {
        if (!line.isEmpty())
            lines << (serverRendersMarkup ? escapedMarkup(line) : line);
    }
    return lines.join(u'\n');
}

void FreedesktopNotificationCenter::onNotificationClosed(uint id, uint)
{
    // Closed by the user or expired: the next request starts a new one.
    for (Entry& entry : m_entries) {
        // After a close requested here the entry already holds 0, so the signal that follows
        // leaves it alone.
        if (entry.id == id)
            entry.id = 0;
    }
}

// The sending flags stay set; the reply callbacks clear them whether or not the reply is valid.
void FreedesktopNotificationCenter::onServerChanged()
{
    // Another server knows neither our ids nor need it render markup alike.
    ++m_serverGeneration;
    m_bodyMarkup.reset();
    for (Entry& entry : m_entries)
        entry.id = 0;
}

} // namespace linux_
} // namespace velmora::platform
