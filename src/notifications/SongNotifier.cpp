// SPDX-License-Identifier: GPL-3.0-or-later
#include "notifications/SongNotifier.h"

#include "platform/Preferences.h"

#include <QPointer>

namespace velmora {

// Posts song notifications while the stored preference is on, and changes that preference. Both
// ways of switching end in one closure that stores the result, cleans up and reports it.
SongNotifier::SongNotifier(QObject* parent) : QObject(parent), m_center(platform::NotificationCenter::shared()) {}

bool SongNotifier::isOn() { return platform::Preferences::shared().boolean(preferenceKey).value_or(false); }

platform::NotificationContent SongNotifier::content(const Song& song, const std::optional<Station>& station)
{
    platform::NotificationContent c;
    c.title = song.titleWithVersion();
    // With artist "Ana" and station "Jazz", the subtitle is "Ana" and the body "Jazz"; without an
    // artist, "Jazz" moves up to the subtitle and the body stays empty.
    if (!song.artist.isEmpty()) {
        c.subtitle = song.artist;
        if (station)
            c.body = station->name;
    } else if (station) {
        c.subtitle = station->name;
    }
    return c;
}

void SongNotifier::postSongNotification(const Song& song, const std::optional<Station>& station)
{
    if (!isOn())
        return;
    m_center.add(identifier, content(song, station));
}

void SongNotifier::setSongNotifications(bool wanted, std::function<void(bool)> onResult)
{
    const QPointer<SongNotifier> self(this);
    auto finish = [self, wanted, onResult = std::move(onResult)](bool granted) {
        // If the notifier is gone when the answer comes, nothing is stored and onResult is not
        // called.
        if (!self)
            return;
        // Stored before onResult runs, so a callback that reads isOn() sees the new state.
        platform::Preferences::shared().setBoolean(preferenceKey, granted);
        if (wanted && !granted)
            self->openNotificationSettings();
        if (!granted)
            self->m_center.removeDeliveredNotifications({identifier});
        if (onResult)
            onResult(granted);
    };
    if (wanted)
        m_center.requestAuthorization(std::move(finish));
    else
        finish(false);
}

void SongNotifier::openNotificationSettings() { m_center.openNotificationSettings(); }

} // namespace velmora
