// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MediaPlayer.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;

namespace velmora::platform::linux_ {

struct GstStream;

// The audio player on GStreamer. Each stream gets its own small pipeline,
// made for the format that the server's Content-Type names, with explicit caps
// and no type finding on the way to the decoder:
//
//   MP3 (audio/mpeg):       souphttpsrc ! [icydemux] ! mpegaudioparse ! mpg123audiodec ! [batch] ! [convert] ! <sink>
//   AAC (audio/aac, aacp):  souphttpsrc ! [icydemux] ! aacparse ! faad ! [batch] ! [convert] ! <sink>
//   anything else, or none: souphttpsrc ! [icydemux] ! decodebin (raw audio only) ! [convert] ! <sink>
//
// The pipeline starts as souphttpsrc and the sink; the rest is put in place on
// the source's streaming thread when the first body bytes arrive, because only
// then are the head's Content-Type and "icy-metaint" known. `icydemux` is there
// exactly when the server interleaves ICY metadata blocks; it is told the
// format instead of guessing it (its own type finding would try every type
// finder installed and load libav for it). [convert] is `audioconvert !
// audioresample`, only when the sink cannot take what the decoder gives.
// [batch] is `audiobuffersplit` making 250 ms buffers of the decoder's
// per-frame ones, in the same thread, so that the thread wakes and reads the
// socket a few times a second instead of once per frame (see batchMs). Only
// titles that leave `icydemux` count (an ID3 tag at a stream's start never
// does); other tags are dropped before the sink, so they cost the main loop
// nothing. No queue: it would hand every small network read over to another
// thread, which costs more than the decoding, and buys nothing against jitter
// that the socket's own buffer does not give (tests/playback/JitterTest.cpp).
//
// A start cannot stay silent: when no audio reached the sink `silenceBoundMs`
// after the head arrived (bytes that are no audio, a stall before the first
// frame), the stream fails like any other.
//
// Requests are taken up on a later turn of the main loop, so a burst of
// play/stop/switch requests collapses into the last one. A pipeline is torn
// down at once only once its head was taken in (souphttpsrc's "http-headers")
// or its first body bytes arrived: souphttpsrc torn down while libsoup takes
// in the reply's head crashes in libsoup's own thread (GStreamer 1.22,
// libsoup 3.2.3; tools/soup-churn). Until then, whether it was stopped,
// replaced or its player destroyed, it "retires": silenced (its data goes
// nowhere) and torn down at the event that ends the window (the head, the
// first bytes, an error or the end of its request), never by age. Retiring
// pipelines belong to the process; those still waiting at its end are left
// to the exit. At most `maxRetiring` wait at a time; a new stream starts once
// one is gone.
//
// A stream fails once (one report, one log line): on an error of any of its
// elements, its end, a refused start, no audio in time, or an output that is
// none (`autoaudiosink` found no sound server or device that would open and
// fell back to a fake sink; "no audio output: …"). A fake sink that the
// `audioSink` setting names is an output like any other.
//
// The sink is the `audioSink` setting (a sink description) or, when that is
// empty, `autoaudiosink`; whatever sound server element it picks gets the
// stream's name and the program's identity as stream properties. Each
// pipeline's bus is watched on the main loop (Qt's dispatcher is GLib's); the
// watch carries the stream, so a message of a replaced pipeline never counts
// for the next one. After the last pipeline is gone the allocator gives its
// free memory back to the system. GStreamer itself is initialised at the first
// `play`, so a player that never played costs nothing.
class GstMediaPlayer final : public MediaPlayer {
public:
    static constexpr int silenceBoundMs = 10000;
    static constexpr int maxRetiring = 3;

    GstMediaPlayer();
    ~GstMediaPlayer() override;

    StreamId play(const QUrl& url, bool observeTitles, const QString& name) override;
    void stop() override;
    StreamId currentStream() const override { return m_current; }
    bool isPlaying() const override { return m_current != 0; }
    bool isRendering() const override;

    // The factory names of the current stream's elements, source first (for
    // logs and tests); empty when no pipeline runs.
    QStringList pipelineElements() const;
    // Pipelines that exist now: the current one and those of the process
    // still retiring.
    int pipelineCount() const;

    // Initialises GStreamer once and sets our decoder preferences; false (and
    // a log line) when GStreamer cannot start.
    static bool ensureInitialised();

private:
    struct Request {
        StreamId id = 0;
        QUrl url;
        bool observeTitles = false;
        QString name;
    };

    class Retirement;

    static int busMessage(GstBus* bus, GstMessage* message, void* data);
    void handle(GstStream* stream, GstMessage* message);
    void applyLater();
    void apply();
    GstStream* start(const Request& request, QString* error);
    void retire(GstStream* stream);
    static void tearDown(GstStream* stream);
    void silenceBoundPassed();
    void failLater(StreamId id, const QString& reason);
    void fail(StreamId id, const QString& reason);

    QObject m_context; // receiver of queued work; dies with the player
    QTimer m_silence;  // the current stream's bound for its first audio
    std::optional<Request> m_wanted; // a stream asked for whose pipeline is not yet made
    bool m_applyQueued = false;
    GstStream* m_live = nullptr;
    StreamId m_current = 0;
    StreamId m_generation = 0;
    StreamId m_failed = 0; // the current stream, once it has been reported failed
};

class GstMediaPlayerService final : public MediaPlayerService {
public:
    std::unique_ptr<MediaPlayer> createPlayer() override;
};

} // namespace velmora::platform::linux_
