// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PlatformService.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace velmora::platform {

// The identity of one started stream. Every `play` gets a new one; 0 names no
// stream. Reports carry the identity of the stream that caused them, so that a
// late report of a replaced stream can be told apart from one of the current.
using StreamId = quint64;

// One platform audio player: plays one network stream at a time into the
// configured audio output.
//
// Its reports come on the main thread, from the main loop, never from inside
// `play` or `stop`. A report may arrive for a stream that has since been
// replaced or stopped; the receiver compares the identity.
class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;

    // Starts `url`, replacing whatever played before, and returns the new
    // stream's identity. With `observeTitles` false the stream's in-band
    // titles are neither asked for nor reported. `name` is what the desktop's
    // sound server shows for the stream (the station's name); empty: the
    // program's name.
    virtual StreamId play(const QUrl& url, bool observeTitles, const QString& name) = 0;
    // Stops playing and forgets the current stream.
    virtual void stop() = 0;

    // The stream started by the last `play`, until `stop`; 0 otherwise. A
    // stream that failed stays current until the next `play` or `stop`.
    virtual StreamId currentStream() const = 0;
    // The play rate is non-zero: true from `play` until `stop`, also before the
    // audio begins and after a failure.
    virtual bool isPlaying() const = 0;
    // The current stream's audio is reaching the output now.
    virtual bool isRendering() const = 0;

    // The stream's audio began to reach the output (may repeat after a stall).
    std::function<void(StreamId)> onRendering;
    // The stream announced an in-band title (raw text, as decoded; a title
    // the stream repeats is reported again).
    std::function<void(StreamId, const QString&)> onTitle;
    // The stream failed or ended (may come more than once).
    std::function<void(StreamId)> onFailure;
};

// Makes the platform's audio players.
class MediaPlayerService : public PlatformService<MediaPlayerService> {
public:
    static std::unique_ptr<MediaPlayerService> makeDefault();

    virtual std::unique_ptr<MediaPlayer> createPlayer() = 0;
};

} // namespace velmora::platform
