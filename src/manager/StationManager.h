// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "manager/SongRow.h"
#include "media/RemoteCommands.h"
#include "stations/Station.h"
#include "trackinfo/Song.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class Player;
class PlaylistManager;

// The one place that decides what the radio does. Every way of starting or
// stopping the radio ends in `playStation`, `toggleStation` or `stopRadio`.
// It owns the stream player, the now-playing poller, the current station and
// the song row, reports the playing station, the row's label and each new
// song upwards, and keeps the desktop's now-playing record current.
//
// Lives on the main thread; all callbacks are called there.
class StationManager : public QObject {
    Q_OBJECT
public:
    // Picks up the remembered station; plays and reports nothing.
    explicit StationManager(QObject* parent = nullptr);
    ~StationManager() override;

    // The station that now plays, or absent when the radio stops.
    std::function<void(const std::optional<Station>&)> onPlayingStationChange;
    // The song row's new label, whenever it changes.
    std::function<void(const Label&)> onSongRowChange;
    // Each new song that the row takes while the radio plays.
    std::function<void(const Song&)> onNewTrackID;

    // Starts `station`, whatever plays now (the playing station restarts).
    void playStation(const Station& station);
    // Stops when `station` is the current one and the radio plays; otherwise
    // starts it.
    void toggleStation(const Station& station);
    // Stops the radio; `currentStation` stays.
    void stopRadio();

    // The menu opened: while stopped, looks up what the current station plays
    // and shows it on the row.
    void startPreview();
    // The menu closed: ends the lookup on a later turn of the main loop.
    void endPreview();

    // Its operations for the desktop's media commands (installRemoteCommands),
    // reaching it without owning it: once it is gone they do nothing.
    RemoteCommandTarget remoteCommandTarget();

    // The station that plays, or that the next toggle would start.
    const Station& currentStation() const { return m_currentStation; }
    const SongRow& row() const { return m_row; }
    Player& player() { return *m_player; }
    const Player& player() const { return *m_player; }

private:
    void haltPlayback();
    void handleStreamTitle(const QString& text);
    void handleSong(const std::optional<Song>& song);
    void handleFailure();
    void handleAudioStarted();
    void updateRow(const std::function<void(SongRow&)>& mutation);
    void publishNowPlaying(bool isPlaying);
    void cancelPreviewTask();

    Station m_currentStation;
    SongRow m_row;
    std::unique_ptr<Player> m_player;
    std::unique_ptr<PlaylistManager> m_playlist;
    // The running song lookup; absent when none runs.
    struct PreviewTask;
    std::shared_ptr<PreviewTask> m_previewTask;
};

} // namespace velmora
