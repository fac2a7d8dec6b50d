// SPDX-License-Identifier: GPL-3.0-or-later
#include "manager/SongRow.h"

namespace velmora {

Label SongRow::label() const
{
    if (song)
        return Label::ofSong(*song);
    switch (phase) {
    case Phase::stopped:
        return Label::playRadio();
    case Phase::loading:
        return Label::loading();
    case Phase::playing:
        return Label::notAvailable();
    }
    return Label::playRadio();
}

void SongRow::enterLoading(const Station& station)
{
    // Starting the very station whose song is previewed keeps that song on the
    // row until the station's own first song replaces it.
    const bool keepPreview = phase == Phase::stopped && previewStation == station;
    if (!keepPreview)
        song.reset();
    previewStation.reset();
    lookupStation.reset();
    phase = Phase::loading;
}

void SongRow::enterStopped()
{
    phase = Phase::stopped;
    song.reset();
    previewStation.reset();
    lookupStation.reset();
}

void SongRow::setSong(const std::optional<Song>& newSong)
{
    // Late titles and polls that arrive after a stop never reach the row.
    if (phase == Phase::stopped)
        return;
    song = newSong;
}

void SongRow::markAudioStarted()
{
    if (phase == Phase::loading)
        phase = Phase::playing;
}

void SongRow::applyLookup(const std::optional<Song>& found, const Station& station)
{
    if (!lookupStation || !(*lookupStation == station))
        return; // stale result
    lookupStation.reset();
    if (found) {
        song = found;
        previewStation = station;
    }
}

void SongRow::endLookup()
{
    lookupStation.reset();
    if (phase == Phase::stopped) {
        song.reset();
        previewStation.reset();
    }
}

} // namespace velmora
