// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/NowPlayingCenter.h"
#include "platform/RemoteCommandCenter.h"

#include <QDBusObjectPath>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace velmora::platform::linux_ {

// The application's MPRIS 2 player on the session bus: what the desktop's
// now-playing display shows and where its media keys arrive. The D-Bus glue
// (the two adaptors) is generated from the interface XML beside this file and
// reads the properties and calls the slots below by their D-Bus names.
//
// Qt never announces property changes on D-Bus by itself, so every change is
// sent here as org.freedesktop.DBus.Properties.PropertiesChanged.
class MprisPlayer : public QObject {
    Q_OBJECT

    // org.mpris.MediaPlayer2
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

    // org.mpris.MediaPlayer2.Player. Rate and Volume are writable on D-Bus but
    // not here: a live stream plays at its own rate, and the desktop's mixer
    // owns the volume, so writes change nothing.
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    using Command = RemoteCommandCenter::Command;

    static const QString serviceName; // org.mpris.MediaPlayer2.velmora
    static const QString objectPath;  // /org/mpris/MediaPlayer2

    // The one player of the process, shared by the now-playing centre and the
    // remote command centre: registered on the bus when first asked for, and
    // taken off it when neither centre needs it any more.
    static std::shared_ptr<MprisPlayer> shared();

    ~MprisPlayer() override;

    // Whether the bus name and the object are ours.
    bool isRegistered() const { return m_registered; }

    // Replaces the whole record; an empty art URL leaves artwork out.
    void setRecord(const QString& title, const QString& artist, const QString& artUrl);
    void setPlaybackState(PlaybackState state);

    void addHandler(Command command, RemoteCommandCenter::Handler handler);
    void setEnabled(Command command, bool enabled);
    // Every handler gone, every command enabled again.
    void removeCommands();

    bool canQuit() const { return false; }
    bool canRaise() const { return false; }
    bool hasTrackList() const { return false; }
    QString identity() const;
    QString desktopEntry() const;
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

    QString playbackStatus() const;
    double rate() const { return 1.0; }
    QVariantMap metadata() const;
    double volume() const { return 1.0; }
    qlonglong position() const { return 0; }
    bool canGoNext() const { return isOffered(Command::nextTrack); }
    bool canGoPrevious() const { return isOffered(Command::previousTrack); }
    bool canPlay() const { return isOffered(Command::play); }
    bool canPause() const { return isOffered(Command::pause); }
    bool canSeek() const { return false; }
    bool canControl() const { return true; }

public Q_SLOTS:
    // org.mpris.MediaPlayer2: the application has no window to raise, and
    // quitting is left to its own menu.
    void Raise() {}
    void Quit() {}

    // org.mpris.MediaPlayer2.Player
    void Next() { run(Command::nextTrack); }
    void Previous() { run(Command::previousTrack); }
    void Pause() { run(Command::pause); }
    void PlayPause() { run(Command::togglePlayPause); }
    void Stop() { run(Command::stop); }
    void Play() { run(Command::play); }
    // Nothing to seek in a live stream, and no address from outside is opened.
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

private:
    MprisPlayer();

    bool isOffered(Command command) const;
    void run(Command command);
    QVariantMap capabilities() const;
    void announceCapabilities(const QVariantMap& before);
    void announce(const QString& interfaceName, const QVariantMap& changed);

    bool m_registered = false;
    bool m_hasRecord = false;
    QString m_title;
    QString m_artist;
    QString m_artUrl;
    quint64 m_trackNumber = 0;
    PlaybackState m_state = PlaybackState::stopped;
    QHash<Command, QList<RemoteCommandCenter::Handler>> m_handlers;
    QList<Command> m_disabled;
};

} // namespace velmora::platform::linux_
