// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/NowPlaying.h"

#include <QDir>
#include <QImageReader>

namespace velmora {

// Builds the record for the desktop's now-playing display and publishes it. publishNowPlaying
// sends the record from nowPlayingInfo to the shared centre, then the matching playback state. The
// record starts with the station's name and a placeholder line, and a song replaces both only
// while playing. The artwork is found through imageResourcePath and loaded through makeArtwork a
// single time, so later records share one object.
platform::NowPlayingInfo nowPlayingInfo(const Station& currentStation, const std::optional<Song>& song,
                                        bool isPlaying)
{
    platform::NowPlayingInfo info;
    info.title = currentStation.name;
    // Stopped, the display invites the user to start the very station it names.
    if (isPlaying) {
        info.artist = playlistNotAvailableText();
    } else {
        //: Tap to play
        //% "Tap to play"
        info.artist = qtTrId("touchbar.tap.to.play");
    }
    // With a station "Jazz" and a song without an artist, the title is the song and the second
    // line "Jazz".
    if (isPlaying && song) {
        info.title = song->titleWithVersion();
        info.artist = song->artist.isEmpty() ? currentStation.name : song->artist;
    }
    info.artwork = applicationArtwork();
    return info;
}

void publishNowPlaying(const Station& currentStation, const std::optional<Song>& song, bool isPlaying)
{
    auto& center = platform::NowPlayingCenter::shared();
    center.setNowPlayingInfo(nowPlayingInfo(currentStation, song, isPlaying));
    center.setPlaybackState(isPlaying ? platform::PlaybackState::playing : platform::PlaybackState::stopped);
}

std::shared_ptr<const platform::MediaArtwork> applicationArtwork()
{
    static const std::shared_ptr<const platform::MediaArtwork> artwork = [] {
        const QString path = imageResourcePath(QStringLiteral("AppIcon"));
        return path.isEmpty() ? nullptr : makeArtwork(path);
    }();
    return artwork;
}

std::shared_ptr<const platform::MediaArtwork> makeArtwork(const QString& path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    // The lambda keeps its own QImage, so the pixels outlive the reader and this call.
    return std::make_shared<const platform::MediaArtwork>(image.size(), [image](QSize) { return image; });
}

QString imageResourcePath(const QString& name)
{
    const QDir images(QStringLiteral(":/images"));
    // Sorting by name makes the fallback predictable: of AppIcon.jpg and AppIcon.svg, the first is
    // returned.
    const QStringList found = images.entryList({name + QStringLiteral(".*")}, QDir::Files, QDir::Name);
    if (found.isEmpty())
        return {};
    // A raster image needs no renderer; prefer it to a scalable one.
    for (const QString& file : found) {
        if (file.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
            return images.filePath(file);
    }
    return images.filePath(found.first());
}

} // namespace velmora
