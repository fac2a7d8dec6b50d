#pragma once

#include "platform/MediaPlayer.h"

#include <QObject>
#include <QString>

typedef struct _GstElement GstElement;
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;

namespace velmora::platform::linux_ {

// The audio player on GStreamer. Each `play` builds its own small pipeline
//
//   souphttpsrc ! decodebin ! audioconvert ! audioresample ! <sink>
//
// rather than `playbin`: we need no video, volume or seeking, and playbin's
// own machinery costs several times the CPU and memory of decoding. There is
// no queue between the network and the decoder: it doubled the CPU time (a
// thread hand-over for every small network read) and buys nothing against
// jitter that the socket's own buffer does not already give: what a live
// server sends ahead on connect waits there, so a stall shorter than that
// lead is not heard (tests/playback/JitterTest.cpp). The sink
// is the `audioSink` setting (a sink description) or, when that is empty,
// `autoaudiosink`. Each pipeline's bus is watched on the main loop (Qt's
// dispatcher is GLib's, so the watch runs there); the watch carries the
// stream's identity, so a message of a torn-down pipeline never counts for
// the next one.
//
// GStreamer itself is initialised at the first `play`, so a player that never
// played costs nothing.
class GstMediaPlayer final : public MediaPlayer {
public:
    GstMediaPlayer();
    ~GstMediaPlayer() override;

    StreamId play(const QUrl& url, bool observeTitles) override;
    void stop() override;
    StreamId currentStream() const override { return m_current; }
    bool isPlaying() const override { return m_current != 0; }
    bool isRendering() const override { return m_current != 0 && m_rendering; }

    // Initialises GStreamer once and sets our decoder preferences; false (and
    // a log line) when GStreamer cannot start.
    static bool ensureInitialised();

private:
    struct Watch;
    static int busMessage(GstBus* bus, GstMessage* message, void* data);
    void handle(StreamId id, bool observeTitles, GstMessage* message);
    GstElement* build(const QUrl& url, bool observeTitles, QString* error);
    void teardown();
    void failLater(StreamId id);
    void fail(StreamId id);

    QObject m_context; // receiver of queued reports; dies with the player
    GstElement* m_pipeline = nullptr;
    StreamId m_current = 0;
    StreamId m_generation = 0;
    bool m_rendering = false;
    // One broken stream posts a cascade of errors (the cause, then "internal
    // data stream error", then an end): the first counts as its failure.
    bool m_failed = false;
    // The current pipeline's last raw title: its sink re-posts the same title
    // with every bitrate update, and only a change is worth reporting.
    QString m_lastRawTitle;
};

class GstMediaPlayerService final : public MediaPlayerService {
public:
    std::unique_ptr<MediaPlayer> createPlayer() override;
};

} // namespace velmora::platform::linux_
