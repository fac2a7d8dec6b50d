// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/NowPlayingCenter.h"
#include "platform/linux/bus/MprisPlayer.h"

#include <QString>

#include <memory>

namespace velmora::platform::linux_ {

// The now-playing centre as the MPRIS player's metadata and playback status.
// MPRIS carries artwork as an address, so the artwork's image is written once
// to a file in the user's cache folder and the record names that file.
class MprisNowPlayingCenter final : public NowPlayingCenter {
public:
    // `artworkPath` empty: $XDG_CACHE_HOME/velmora/artwork.png.
    explicit MprisNowPlayingCenter(QString artworkPath = {});

    void setNowPlayingInfo(const NowPlayingInfo& info) override;
    void setPlaybackState(PlaybackState state) override;

    const QString& artworkPath() const { return m_artworkPath; }

private:
    QString artUrlFor(const std::shared_ptr<const MediaArtwork>& artwork);

    std::shared_ptr<MprisPlayer> m_player;
    QString m_artworkPath;
    std::shared_ptr<const MediaArtwork> m_writtenArtwork;
    QString m_writtenUrl;
};

} // namespace velmora::platform::linux_
