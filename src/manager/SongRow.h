// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stations/Station.h"
#include "trackinfo/Song.h"

#include <optional>

namespace velmora {

// Where playback stands.
enum class Phase {
    stopped,
    loading, // a stream was started, its audio has not begun
    playing, // its audio has begun
};

// What the menu's song row shows.
class Label {
public:
    enum class Kind {
        song,         // this song is on air
        playRadio,    // nothing plays and no song is known
        loading,      // a station was started, neither audio nor a song arrived yet
        notAvailable, // the station plays but no song is known
    };

    static Label ofSong(Song song) { return Label(Kind::song, std::move(song)); }
    static Label playRadio() { return Label(Kind::playRadio); }
    static Label loading() { return Label(Kind::loading); }
    static Label notAvailable() { return Label(Kind::notAvailable); }

    Kind kind() const { return m_kind; }
    // Present exactly for a `song` label.
    const std::optional<Song>& song() const { return m_song; }

    friend bool operator==(const Label& a, const Label& b) { return a.m_kind == b.m_kind && a.m_song == b.m_song; }

private:
    explicit Label(Kind kind, std::optional<Song> song = std::nullopt) : m_kind(kind), m_song(std::move(song)) {}

    Kind m_kind;
    std::optional<Song> m_song;
};

// The state behind the song row, a plain value. It changes only through the
// mutations below; the owner compares `label()` before and after each one.
struct SongRow {
    Phase phase = Phase::stopped;
    std::optional<Song> song;
    // The station whose song a finished lookup put into `song` while stopped.
    std::optional<Station> previewStation;
    // The station whose lookup is running.
    std::optional<Station> lookupStation;

    Label label() const;

    // A station starts.
    void enterLoading(const Station& station);
    // The radio stops.
    void enterStopped();
    // A song, or the news that none is known, arrived for the playing station.
    void setSong(const std::optional<Song>& newSong);
    // The started stream's audio began.
    void markAudioStarted();
    // A lookup for `station` finished with an optional song.
    void applyLookup(const std::optional<Song>& found, const Station& station);
    // The lookup is over.
    void endLookup();

    friend bool operator==(const SongRow&, const SongRow&) = default;
};

} // namespace velmora
