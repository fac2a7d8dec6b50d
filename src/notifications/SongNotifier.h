// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/NotificationCenter.h"
#include "stations/Station.h"
#include "trackinfo/Song.h"

#include <QObject>

#include <functional>
#include <optional>

namespace velmora {

// Shows each new song of the playing station as a user notification when the
// user has switched that on ("notifySongs"). Every song notification has the
// identifier "song", so each one replaces the one before.
class SongNotifier : public QObject {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("song");
    static inline const QString preferenceKey = QStringLiteral("notifySongs");

    // Takes the shared notification centre, once.
    explicit SongNotifier(QObject* parent = nullptr);

    platform::NotificationCenter& center() const { return m_center; }

    // "notifySongs"; absent reads as off.
    static bool isOn();

    // Posts the song (with the station that plays, if any) when notifications
    // are on. Deciding that a song is new is the caller's business.
    void postSongNotification(const Song& song, const std::optional<Station>& station);

    // Switches notifications on (only with the centre's permission) or off,
    // writes "notifySongs", and calls `onResult` with the state now in force.
    // Switching on waits for the centre's answer; switching off answers at
    // once. A refusal opens the notification settings; whenever the result is
    // off, the song notification is removed.
    void setSongNotifications(bool wanted, std::function<void(bool isOn)> onResult);

    void openNotificationSettings();

    // The title, subtitle and body of a song's notification.
    static platform::NotificationContent content(const Song& song, const std::optional<Station>& station);

private:
    platform::NotificationCenter& m_center;
};

} // namespace velmora
