// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/bus/MprisPlayer.h"

#include "platform/Log.h"

#include "mprisplayeradaptor.h"
#include "mprisrootadaptor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

namespace velmora::platform::linux_ {
namespace {

const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// The placeholder that MPRIS reserves for "no current track".
const QString noTrackPath = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
// Track ids of our own live records; MPRIS keeps /org/mpris/ for itself.
const QString trackPathPrefix = QStringLiteral("/app/velmora/Velmora/track/");

} // namespace

const QString MprisPlayer::serviceName = QStringLiteral("org.mpris.MediaPlayer2.velmora");
const QString MprisPlayer::objectPath = QStringLiteral("/org/mpris/MediaPlayer2");

std::shared_ptr<MprisPlayer> MprisPlayer::shared()
{
    static std::weak_ptr<MprisPlayer> instance;
    std::shared_ptr<MprisPlayer> player = instance.lock();
    if (!player) {
        player.reset(new MprisPlayer);
        instance = player;
    }
    return player;
}

MprisPlayer::MprisPlayer()
{
    // The adaptors are children of this object; the bus finds them through it.
    new MediaPlayer2Adaptor(this);
    new MediaPlayer2PlayerAdaptor(this);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // The application reports a missing session bus once for all of its
        // D-Bus services; the player works on without one, unseen.
        return;
    }
    // The object first, so that a client woken by the new name finds it at once.
    if (!bus.registerObject(objectPath, this, QDBusConnection::ExportAdaptors)) {
        qCWarning(lcVelmora).noquote() << "Cannot export the MPRIS player at" << objectPath << "on the session bus";
        return;
    }
    if (!bus.registerService(serviceName)) {
        qCWarning(lcVelmora).noquote() << "Cannot own" << serviceName
                                       << "on the session bus:" << bus.lastError().message();
        bus.unregisterObject(objectPath);
        return;
    }
    m_registered = true;
}

MprisPlayer::~MprisPlayer()
{
    // After the application object is gone (static destruction at exit) the
    // bus connection goes with the process; touching it then is not safe.
    if (!m_registered || !QCoreApplication::instance())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(serviceName);
    bus.unregisterObject(objectPath);
}

QString MprisPlayer::identity() const { return QStringLiteral("Velmora"); }

QString MprisPlayer::desktopEntry() const { return QStringLiteral("velmora"); }

QString MprisPlayer::playbackStatus() const
{
    return m_state == PlaybackState::playing ? QStringLiteral("Playing") : QStringLiteral("Stopped");
}

QVariantMap MprisPlayer::metadata() const
{
    QVariantMap map;
    if (!m_hasRecord) {
        map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(noTrackPath)));
        return map;
    }
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(trackPathPrefix + QString::number(m_trackNumber))));
    map.insert(QStringLiteral("xesam:title"), m_title);
    map.insert(QStringLiteral("xesam:artist"), QStringList{m_artist});
    if (!m_artUrl.isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"), m_artUrl);
    return map;
}

void MprisPlayer::setRecord(const QString& title, const QString& artist, const QString& artUrl)
{
    if (m_hasRecord && title == m_title && artist == m_artist && artUrl == m_artUrl)
        return;
    m_hasRecord = true;
    m_title = title;
    m_artist = artist;
    m_artUrl = artUrl;
    // Another record is another track to the desktop, which may cache by id.
    ++m_trackNumber;
    announce(playerInterface, {{QStringLiteral("Metadata"), metadata()}});
}

void MprisPlayer::setPlaybackState(PlaybackState state)
{
    if (state == m_state)
        return;
    m_state = state;
    announce(playerInterface, {{QStringLiteral("PlaybackStatus"), playbackStatus()}});
}

void MprisPlayer::addHandler(Command command, RemoteCommandCenter::Handler handler)
{
    if (!handler)
        return;
    const QVariantMap before = capabilities();
    m_handlers[command].append(std::move(handler));
    announceCapabilities(before);
}

void MprisPlayer::setEnabled(Command command, bool enabled)
{
    const QVariantMap before = capabilities();
    m_disabled.removeAll(command);
    if (!enabled)
        m_disabled.append(command);
    announceCapabilities(before);
}

void MprisPlayer::removeCommands()
{
    const QVariantMap before = capabilities();
    m_handlers.clear();
    m_disabled.clear();
    announceCapabilities(before);
}

bool MprisPlayer::isOffered(Command command) const
{
    return !m_disabled.contains(command) && !m_handlers.value(command).isEmpty();
}

void MprisPlayer::run(Command command)
{
    if (m_disabled.contains(command))
        return;
    // A copy: a handler may add handlers while the list runs.
    const QList<RemoteCommandCenter::Handler> handlers = m_handlers.value(command);
    for (const RemoteCommandCenter::Handler& handler : handlers)
        handler();
}

QVariantMap MprisPlayer::capabilities() const
{
    return {{QStringLiteral("CanGoNext"), canGoNext()},
            {QStringLiteral("CanGoPrevious"), canGoPrevious()},
            {QStringLiteral("CanPlay"), canPlay()},
            {QStringLiteral("CanPause"), canPause()}};
}

void MprisPlayer::announceCapabilities(const QVariantMap& before)
{
    const QVariantMap after = capabilities();
    QVariantMap changed;
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (before.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    if (!changed.isEmpty())
        announce(playerInterface, changed);
}

void MprisPlayer::announce(const QString& interfaceName, const QVariantMap& changed)
{
    if (!m_registered)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << interfaceName << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

} // namespace velmora::platform::linux_
