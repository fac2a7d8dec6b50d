// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Cancellable.h"
#include "trackinfo/Song.h"

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// Between the end of one delivery and the start of the next fetch.
inline constexpr std::chrono::seconds pollInterval{30};

// The song that a now-playing record names: "data" must be an object whose
// "status" is a string; "interpret" and "track" are optional strings (missing
// or null). Only the status "onair" with both names present gives a song,
// its names cleaned (cleanedSongText), and only when some text is left
// (Song::hasNoText). Anything else, including a body that is not such JSON,
// gives absent.
std::optional<Song> songFromNowPlaying(const QByteArray& body);

// Fetches a now-playing record (whatever the status code) and decodes it.
// `onResult` is called exactly once, on the main thread and never from inside
// this call; absent on any failure (the session's 15-second deadline for the
// whole fetch included), and after cancel() on a later turn.
platform::Cancellable fetchNowPlaying(const QUrl& url, std::function<void(std::optional<Song>)> onResult);

// The now-playing poll of the playing station: one at a time, the first
// fetch at once, the next `pollInterval` after each delivery.
class PlaylistManager {
public:
    PlaylistManager();
    ~PlaylistManager(); // stops the poll
    PlaylistManager(const PlaylistManager&) = delete;
    PlaylistManager& operator=(const PlaylistManager&) = delete;

    // Replaces any running poll (even one for the same address). `onSong`
    // gets every fetch's result, absent ones included, on the main thread.
    void startPolling(const QUrl& url, std::function<void(std::optional<Song>)> onSong);
    // Once this returns, the stopped poll's `onSong` is never called again.
    void stopPolling();
    bool isPolling() const { return bool(task); }

private:
    struct Poll;
    std::shared_ptr<Poll> task;
};

} // namespace velmora
