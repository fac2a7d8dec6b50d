// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MediaPlayer.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// Plays one network audio stream at a time and turns the platform player's
// reports into three plain events for its owner. Every report is tied to the
// stream that caused it: reports of a stream that has since been replaced or
// stopped are dropped.
//
// All callbacks come on the main thread, from the main loop, never from
// inside `play` or `stop`.
class Player : public QObject {
    Q_OBJECT
public:
    explicit Player(QObject* parent = nullptr);
    ~Player() override;

    // Each new, trimmed in-band title of the current stream, once.
    std::function<void(const QString&)> onStreamTitle;
    // The current stream failed or ended (possibly more than once).
    std::function<void()> onFailure;
    // Once per started stream, when its audio really begins.
    std::function<void()> onAudioStarted;

    // Starts `url`, replacing whatever played before. With `observeTitles`
    // false no title is ever reported for this stream. `name` names the
    // stream for the desktop's sound server (the station's name).
    void play(const QUrl& url, bool observeTitles, const QString& name = QString());
    // Stops playing and forgets the current stream.
    void stop();
    // True from `play` until `stop`, also before the audio began.
    bool isPlaying() const;

private:
    void removeItemObservers();
    void handleFailure(platform::StreamId item);
    void handleRendering(platform::StreamId item);
    void handleTitle(platform::StreamId item, const QString& text);
    void titleLoaded(platform::StreamId item, const QString& text);

    std::unique_ptr<platform::MediaPlayer> m_stream;
    std::optional<QString> m_lastStreamTitle;
    // The stream whose failure and end reports count; 0 when none is observed.
    platform::StreamId m_observedItem = 0;
    // The stream whose titles are asked for; 0 when none.
    platform::StreamId m_titleItem = 0;
    // The stream most recently started whose audio has not yet begun.
    platform::StreamId m_loadingItem = 0;
};

} // namespace velmora
