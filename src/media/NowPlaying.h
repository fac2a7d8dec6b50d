// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/NowPlayingCenter.h"
#include "stations/Station.h"
#include "trackinfo/Song.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmora {

// The record that the desktop's now-playing display shows for the radio's
// state: the station (or the song on air) and a second line that says what
// the play control would do. `song` counts only while `isPlaying`.
platform::NowPlayingInfo nowPlayingInfo(const Station& currentStation, const std::optional<Song>& song,
                                        bool isPlaying);

// Replaces the whole record and the playback state of the shared now-playing
// centre. The station manager calls it after every start, stop and new song.
void publishNowPlaying(const Station& currentStation, const std::optional<Song>& song, bool isPlaying);

// The application icon "AppIcon" as now-playing artwork: made on first use and
// kept for the life of the program; null when the image does not exist, and
// then never looked for again.
std::shared_ptr<const platform::MediaArtwork> applicationArtwork();

// Artwork of the image at `path` (a file or a Qt resource), with the image's
// own size as its bounds and that same image for every requested size; null
// when there is no readable image there.
std::shared_ptr<const platform::MediaArtwork> makeArtwork(const QString& path);

// The resource path of the image named `name` among the application's images
// (":/images/<name>.png", ".svg", ...); empty when there is none.
QString imageResourcePath(const QString& name);

} // namespace velmora
