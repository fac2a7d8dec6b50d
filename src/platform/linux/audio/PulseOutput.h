// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Our own output to a PulseAudio server (also PipeWire's pipewire-pulse): a
// GStreamer sink that hands the sound server each batch of decoded audio from
// the server's own client thread, when the server asks for it.
//
// Why not pulsesink: it writes from the streaming thread, so every request of
// the server wakes the client thread twice (the request, then the write that
// the streaming thread hands it) and the streaming thread once, and it asks
// for timing updates the whole time. A radio does not need the clock that
// those updates feed (nothing is synchronised to it: the sound server's
// requests pace the stream). Written from the client thread, a request costs
// the streaming thread one wake-up and the client thread one (two into
// PulseAudio, which gives back the shared memory of each batch in a message
// of its own): 12 to 13 a second in all, where pulsesink took 15 to 20
// (bench/README.md has the figures).
//
// Properties, the same names and meanings as pulsesink's, so that the code
// that prepares an output treats both alike: "buffer-time" and "latency-time"
// (µs: how much the server holds, and how much it asks for at a time),
// "client-name" (before READY), "stream-properties" (a GstStructure of
// strings for the stream's property list, before the stream starts).
//
// It connects on the way to READY and refuses that state when no server
// answers (within a few seconds), so that the caller can choose another
// output. After that every loss of the server or the stream is an error
// message from the element.
//
// The element is a module of its own (PulseOutputElement.cpp), loaded at the
// first play into the default output: linked into the program, libpulse
// would bring its sound file library and a dozen codecs into a radio that
// sits idle in the tray. The module is looked for beside the program (the
// build tree), then in the library folder of the installation.

#include <gst/gst.h>

namespace velmora::platform::linux_ {

inline constexpr const char* pulseOutputFactory = "velmorapulseoutput";

// Whether `output` refused READY because the server it reached did not
// answer in time: a server is there, but hangs, so another output would
// only wait on it as well.
bool pulseOutputWentUnanswered(GstElement* output);

// Loads the module and registers the element under `pulseOutputFactory`;
// once, after GStreamer started, at the first play with no `audioSink`. Without the module (one log line) there is
// no such element, and the default output is autoaudiosink's choice.
void registerPulseOutput();

} // namespace velmora::platform::linux_
