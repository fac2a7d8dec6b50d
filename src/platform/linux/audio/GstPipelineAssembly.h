// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pipeline of one stream, and the code that puts it together.
//
// Threads: the functions declared here run on the main thread. Everything else here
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

#include <atomic>
#include <mutex>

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
    bool headArrived = false; // souphttpsrc's "http-headers" message was seen
    bool requestOver = false; // the source's error or the stream's end was seen: libsoup is done with it
    bool rendering = false;

    // Shared with the streaming threads.
    std::atomic<bool> settled{false};  // its first body bytes arrived, and the pipeline was assembled (or failed to be)
    std::atomic<bool> retiring{false}; // no longer wanted: its data goes nowhere, nothing is added to it
    std::atomic<bool> settleNoticed{false};
    // Held while elements are added on a streaming thread; the teardown takes
    // it once, after `retiring` is set, so that it never races an assembly.
    std::mutex assembly;

    // The source's streaming thread only, once the first bytes arrived.
    GstCaps* format = nullptr;      // what icydemux is told the stream is
    GstElement* afterDemux = nullptr;
    bool demuxExposed = false;
};

// Application messages posted on a stream's bus from the streaming thread.
inline constexpr const char* titleMessage = "velmora-title";     // field "title": an ICY title
inline constexpr const char* settledMessage = "velmora-settled"; // a retiring stream got its first bytes
// Posted by the main thread after a refused start, behind the refusing element's own error.
inline constexpr const char* startFailedMessage = "velmora-start-failed";

// Our decoder ranks and our type finder; once, after GStreamer started.
void registerFormatPreferences();

// A new element of `factory`; null and `error` set (unless already set) when
// it is not installed.
GstElement* makeElement(const char* factory, QString* error);
// The output: the `audioSink` setting's description as a bin; when it is
// empty, our own sound server output, already in READY, where a server
// answers, else `autoaudiosink`. Null and `error` set when it cannot be
// made. `name` names the stream to the sound server.
GstElement* makeSink(const QByteArray& name, QString* error);

// What is missing when the output reached no real sound server or device:
// `autoaudiosink` (the sink, or inside a sink bin of the setting) fell back
// to a fake sink because none of the outputs it tried would open. Empty when
// the output is real, or a fake sink that the setting names. Once the sink is
// in READY (it chooses on the way there).
QString missingOutput(GstElement* sink);
// Whether `object` is `element` or inside it.
bool isWithin(GstObject* object, GstElement* element);

// Puts the stream's source and sink into its pipeline, names the stream to
// the sound server, and sets the probe that completes the pipeline on the
// streaming thread once the reply's head is known.
void beginPipeline(GstStream* stream);

// The factory names of a bin's elements, the way the data flows (an element
// that is a bin is followed by its own).
QStringList elementFactories(GstBin* bin);

} // namespace velmora::platform::linux_
