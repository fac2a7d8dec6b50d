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
// of its own): 12 a second in all, where pulsesink took 17 to 20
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

#include <gst/gst.h>

namespace velmora::platform::linux_ {

inline constexpr const char* pulseOutputFactory = "velmorapulseoutput";

// Whether `output` refused READY because the server it reached did not
// answer in time: a server is there, but hangs, so another output would
// only wait on it as well.
bool pulseOutputWentUnanswered(GstElement* output);

// Registers the element under `pulseOutputFactory`; once, after GStreamer started.
void registerPulseOutput();

} // namespace velmora::platform::linux_
