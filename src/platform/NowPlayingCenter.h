// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PlatformService.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace velmora::platform {

// An image for the desktop's now-playing display. The display asks for the
// size it wants; the provider may answer with any size and the display scales.
class MediaArtwork {
public:
    using Provider = std::function<QImage(QSize requested)>;

    MediaArtwork(QSize bounds, Provider provider)
        : m_bounds(bounds), m_provider(std::move(provider))
    {
    }

    QSize bounds() const { return m_bounds; }
    QImage imageForSize(QSize requested) const { return m_provider ? m_provider(requested) : QImage(); }

private:
    QSize m_bounds;
    Provider m_provider;
};

// The record that the desktop shows for the application. There is no duration,
// position or rate: the streams are live.
struct NowPlayingInfo {
    QString title;
    QString artist; // the second line
    // Absent when the application has no artwork. Shared and immutable, so the
    // centre can tell the same artwork from a new one by its address.
    std::shared_ptr<const MediaArtwork> artwork;

    friend bool operator==(const NowPlayingInfo&, const NowPlayingInfo&) = default;
};

enum class PlaybackState { playing, stopped };

// The desktop's now-playing centre: one record and one playback state for the
// whole application. Each record replaces the previous one whole.
class NowPlayingCenter : public PlatformService<NowPlayingCenter> {
public:
    static std::unique_ptr<NowPlayingCenter> makeDefault();

    virtual void setNowPlayingInfo(const NowPlayingInfo& info) = 0;
    virtual void setPlaybackState(PlaybackState state) = 0;
};

} // namespace velmora::platform
