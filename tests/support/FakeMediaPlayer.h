// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MediaPlayer.h"

#include <QList>
#include <QUrl>

namespace velmora::test {

// A platform player that plays nothing: it records what it was asked and lets
// a test deliver its reports, for the current stream or for any earlier one.
class FakeMediaPlayer final : public platform::MediaPlayer {
public:
    struct Start {
        QUrl url;
        bool observeTitles = false;
        platform::StreamId id = 0;
        QString name;
    };

    platform::StreamId play(const QUrl& url, bool observeTitles, const QString& name) override;
    void stop() override;
    platform::StreamId currentStream() const override { return current; }
    bool isPlaying() const override { return current != 0; }
    bool isRendering() const override { return current != 0 && rendering; }

    // Reports, as the platform would deliver them from the main loop. An id of
    // 0 means the current stream.
    void startRendering(platform::StreamId id = 0);
    void stall();
    void title(const QString& text, platform::StreamId id = 0);
    void fail(platform::StreamId id = 0);

    QList<Start> starts;
    int stops = 0;
    platform::StreamId current = 0;
    bool rendering = false;

private:
    platform::StreamId pick(platform::StreamId id) const { return id ? id : current; }
    platform::StreamId m_generation = 0;
};

// Installs itself as the media-player service while it lives; `last()` is the
// player most recently made.
class FakeMediaPlayerService final : public platform::MediaPlayerService {
public:
    FakeMediaPlayerService() { install(this); }
    ~FakeMediaPlayerService() override { install(nullptr); }

    std::unique_ptr<platform::MediaPlayer> createPlayer() override;
    FakeMediaPlayer& last() const { return *players.back(); }

    QList<FakeMediaPlayer*> players; // not owned: each belongs to its Player
};

} // namespace velmora::test
