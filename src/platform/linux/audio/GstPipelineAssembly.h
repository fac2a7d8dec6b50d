#pragma once

// The pipeline of one stream, and the code that puts it together.
//
// Threads: `beginPipeline`, `makeElement`, `makeSink`, `elementFactories` and
// `registerFormatPreferences` run on the main thread. Everything else here
// (the probes, the type finder, the choice and linking of the elements behind
// the source) runs on the source's streaming thread, when the reply's first
// body bytes arrive, or on whichever thread adds an element to the pipeline.
// That code touches only the stream's atomics, the fields marked for the
// streaming thread, and the pipeline through GStreamer's own thread-safe
// calls; it reaches the main thread only through messages on the bus.

#include "platform/MediaPlayer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QElapsedTimer>

#include <atomic>

#include <gst/gst.h>

namespace velmora::platform::linux_ {

class GstMediaPlayer;

// One started stream: its pipeline and what the streaming threads share with
// the main thread about it.
struct GstStream {
    GstMediaPlayer* player = nullptr;
    StreamId id = 0;
    bool observeTitles = false;
    QByteArray name; // for the sound server, UTF-8
    GstElement* pipeline = nullptr;
    GstElement* source = nullptr;
    GstElement* sink = nullptr;

    // Main thread only.
    QElapsedTimer age;
    QElapsedTimer sinceHead; // invalid until the head arrived
    bool rendering = false;

    // Shared with the source's streaming thread.
    std::atomic<bool> settled{false};  // its first body bytes arrived
    std::atomic<bool> retiring{false}; // no longer wanted: its data goes nowhere
    std::atomic<bool> settleNoticed{false};

    // The source's streaming thread only, once the first bytes arrived.
    GstCaps* format = nullptr;      // what icydemux is told the stream is
    GstElement* afterDemux = nullptr;
    bool demuxExposed = false;
};

// Application messages posted on a stream's bus from the streaming thread.
inline constexpr const char* titleMessage = "velmora-title";     // field "title": an ICY title
inline constexpr const char* settledMessage = "velmora-settled"; // a retiring stream got its first bytes

// Our decoder ranks and our type finder; once, after GStreamer started.
void registerFormatPreferences();

// A new element of `factory`; null and `error` set (unless already set) when
// it is not installed.
GstElement* makeElement(const char* factory, QString* error);
// The output: the `audioSink` setting's description as a bin, or
// `autoaudiosink` when it is empty; null and `error` set when it cannot be made.
GstElement* makeSink(QString* error);

// Puts the stream's source and sink into its pipeline, names the stream to
// the sound server, and sets the probe that completes the pipeline on the
// streaming thread once the reply's head is known.
void beginPipeline(GstStream* stream);

// The factory names of a bin's elements, the way the data flows (an element
// that is a bin is followed by its own).
QStringList elementFactories(GstBin* bin);

} // namespace velmora::platform::linux_
