// SPDX-License-Identifier: GPL-3.0-or-later
// Our sound server output, the element itself: a module of its own (see
// PulseOutput.h), loaded at the first play into the default output, that
// links libpulse and GStreamer and nothing of the program.
//
// The element lives on three threads: whoever changes its state (the main
// thread), the streaming thread (caps and render) and libpulse's client
// thread (every callback). What they share is under the client thread's lock
// (pa_threaded_mainloop_lock), and they wake each other with its signal.
#include <gst/audio/audio.h>
#include <gst/base/gstbasesink.h>
#include <pulse/pulseaudio.h>
#include <gmodule.h>

#include <algorithm>
#include <cstring>

namespace {

struct PulseOutput {
    GstBaseSink parent;

    // Properties (set before READY, or before the stream starts).
    gint64 bufferUs;
    gint64 periodUs;
    gchar* clientName;
    GstStructure* streamProperties;

    pa_threaded_mainloop* loop;
    pa_context* context;
    pa_stream* stream;
    pa_sample_spec samples;
    pa_channel_map map;

    // Under the loop's lock.
    const guint8* pending; // the buffer that render waits on, not yet written
    gsize pendingLeft;
    gsize ownWriteFloor;   // the least room for which the streaming thread writes itself
    gboolean interrupted;  // unlocked by the base class (a flush, a stop): render lets go at once
    gboolean paused;       // on the way from PLAYING to PAUSED, or in PAUSED after PLAYING
    gboolean failed;       // the server or the stream is gone; the error is posted
    gboolean deadlinePassed;
};

struct PulseOutputClass {
    GstBaseSinkClass parent;
};

GType pulse_output_get_type();
G_DEFINE_TYPE(PulseOutput, pulse_output, GST_TYPE_BASE_SINK)

enum { PROP_0, PROP_BUFFER_TIME, PROP_LATENCY_TIME, PROP_CLIENT_NAME, PROP_STREAM_PROPERTIES, PROP_UNANSWERED };

constexpr gint64 defaultBufferUs = 200000;
constexpr gint64 defaultPeriodUs = 10000;
// A server that accepts the connection and then says nothing must not hold
// the start of a stream for ever.
constexpr pa_usec_t connectDeadlineUs = 5 * PA_USEC_PER_SEC;

GstStaticPadTemplate sinkTemplate = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw, format = (string) { S16LE, S32LE, F32LE, S24_32LE, U8 }, "
                    "layout = (string) interleaved, rate = (int) [ 1, 384000 ], channels = (int) [ 1, 8 ]"));

PulseOutput* self(gpointer object)
{
    return reinterpret_cast<PulseOutput*>(object);
}

pa_sample_format_t sampleFormat(GstAudioFormat format)
{
    switch (format) {
    case GST_AUDIO_FORMAT_S16LE:
        return PA_SAMPLE_S16LE;
    case GST_AUDIO_FORMAT_S32LE:
        return PA_SAMPLE_S32LE;
    case GST_AUDIO_FORMAT_F32LE:
        return PA_SAMPLE_FLOAT32LE;
    case GST_AUDIO_FORMAT_S24_32LE:
        return PA_SAMPLE_S24_32LE;
    case GST_AUDIO_FORMAT_U8:
        return PA_SAMPLE_U8;
    default:
        return PA_SAMPLE_INVALID;
    }
}

pa_channel_position_t channelPosition(GstAudioChannelPosition position)
{
    switch (position) {
    case GST_AUDIO_CHANNEL_POSITION_MONO:
        return PA_CHANNEL_POSITION_MONO;
    case GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT:
        return PA_CHANNEL_POSITION_FRONT_LEFT;
    case GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT:
        return PA_CHANNEL_POSITION_FRONT_RIGHT;
    case GST_AUDIO_CHANNEL_POSITION_FRONT_CENTER:
        return PA_CHANNEL_POSITION_FRONT_CENTER;
    case GST_AUDIO_CHANNEL_POSITION_LFE1:
        return PA_CHANNEL_POSITION_LFE;
    case GST_AUDIO_CHANNEL_POSITION_REAR_LEFT:
        return PA_CHANNEL_POSITION_REAR_LEFT;
    case GST_AUDIO_CHANNEL_POSITION_REAR_RIGHT:
        return PA_CHANNEL_POSITION_REAR_RIGHT;
    case GST_AUDIO_CHANNEL_POSITION_REAR_CENTER:
        return PA_CHANNEL_POSITION_REAR_CENTER;
    case GST_AUDIO_CHANNEL_POSITION_SIDE_LEFT:
        return PA_CHANNEL_POSITION_SIDE_LEFT;
    case GST_AUDIO_CHANNEL_POSITION_SIDE_RIGHT:
        return PA_CHANNEL_POSITION_SIDE_RIGHT;
    case GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER:
        return PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER;
    case GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER:
        return PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER;
    default:
        return PA_CHANNEL_POSITION_INVALID;
    }
}

void channelMap(const GstAudioInfo& info, pa_channel_map* map)
{
    pa_channel_map_init(map);
    map->channels = uint8_t(GST_AUDIO_INFO_CHANNELS(&info));
    bool known = !GST_AUDIO_INFO_IS_UNPOSITIONED(&info);
    for (int i = 0; known && i < GST_AUDIO_INFO_CHANNELS(&info); ++i) {
        map->map[i] = channelPosition(GST_AUDIO_INFO_POSITION(&info, i));
        known = map->map[i] != PA_CHANNEL_POSITION_INVALID;
    }
    if (!known)
        pa_channel_map_init_extend(map, unsigned(GST_AUDIO_INFO_CHANNELS(&info)), PA_CHANNEL_MAP_DEFAULT);
}

// On the client thread.
void contextChanged(pa_context* context, void* data)
{
    PulseOutput* output = self(data);
    const pa_context_state_t state = pa_context_get_state(context);
    if (!PA_CONTEXT_IS_GOOD(state) && output->stream && !output->failed) {
        // Connected once, so this is the server going away (our own
        // disconnect clears this callback first).
        output->failed = TRUE;
        GST_ELEMENT_ERROR(output, RESOURCE, WRITE, ("The sound server went away."),
                          ("%s", pa_strerror(pa_context_errno(context))));
    }
    pa_threaded_mainloop_signal(output->loop, 0);
}

void streamChanged(pa_stream* stream, void* data)
{
    PulseOutput* output = self(data);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (!PA_STREAM_IS_GOOD(state) && !output->failed && state != PA_STREAM_UNCONNECTED) {
        output->failed = TRUE;
        GST_ELEMENT_ERROR(output, RESOURCE, WRITE, ("The sound server ended the stream."),
                          ("%s", pa_strerror(pa_context_errno(output->context))));
    }
    pa_threaded_mainloop_signal(output->loop, 0);
}

void deadlinePassed(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data)
{
    PulseOutput* output = self(data);
    output->deadlinePassed = TRUE;
    pa_threaded_mainloop_signal(output->loop, 0);
}

// Writes what the server has room for of the pending buffer, when that is at
// least `floor` bytes; under the lock.
void writePending(PulseOutput* output, size_t floor)
{
    if (!output->stream || output->failed || !output->pending || output->pendingLeft == 0)
        return;
    const size_t room = pa_stream_writable_size(output->stream);
    if (room == size_t(-1) || room == 0 || room < floor)
        return;
    const size_t size = std::min(room, output->pendingLeft);
    if (pa_stream_write(output->stream, output->pending, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
        output->failed = TRUE;
        GST_ELEMENT_ERROR(output, RESOURCE, WRITE, ("The sound server refused the audio."),
                          ("%s", pa_strerror(pa_context_errno(output->context))));
        return;
    }
    output->pending += size;
    output->pendingLeft -= size;
}

// The server asks for more: the client thread writes what render handed
// over, and wakes the streaming thread only once all of it is written.
void streamWantsMore(pa_stream*, size_t, void* data)
{
    PulseOutput* output = self(data);
    if (!output->pending)
        return;
    writePending(output, 1);
    if (output->pendingLeft == 0 || output->failed)
        pa_threaded_mainloop_signal(output->loop, 0);
}

// Waits, under the lock, until `done` or the element must let go; false when
// it must (the stream is torn down or paused, the server gone or silent too
// long).
template <typename Done>
bool waitFor(PulseOutput* output, Done done)
{
    while (!done()) {
        if (output->failed || output->interrupted || output->paused || output->deadlinePassed)
            return false;
        pa_threaded_mainloop_wait(output->loop);
    }
    return true;
}

void disconnectStream(PulseOutput* output)
{
    if (!output->stream)
        return;
    pa_stream_set_state_callback(output->stream, nullptr, nullptr);
    pa_stream_set_write_callback(output->stream, nullptr, nullptr);
    pa_stream_disconnect(output->stream);
    pa_stream_unref(output->stream);
    output->stream = nullptr;
}

void disconnectServer(PulseOutput* output)
{
    if (!output->loop)
        return;
    pa_threaded_mainloop_lock(output->loop);
    disconnectStream(output);
    if (output->context) {
        pa_context_set_state_callback(output->context, nullptr, nullptr);
        pa_context_disconnect(output->context);
        pa_context_unref(output->context);
        output->context = nullptr;
    }
    pa_threaded_mainloop_unlock(output->loop);
    pa_threaded_mainloop_stop(output->loop);
    pa_threaded_mainloop_free(output->loop);
    output->loop = nullptr;
}

// The strings of `properties`; only the application's own (application.*)
// when `applicationOnly`, for the client as a whole.
pa_proplist* propertyList(const GstStructure* properties, bool applicationOnly = false)
{
    pa_proplist* list = pa_proplist_new();
    if (!properties)
        return list;
    for (int i = 0; i < gst_structure_n_fields(properties); ++i) {
        const gchar* name = gst_structure_nth_field_name(properties, guint(i));
        if (applicationOnly && !g_str_has_prefix(name, "application."))
            continue;
        const GValue* value = gst_structure_get_value(properties, name);
        if (value && G_VALUE_HOLDS_STRING(value) && g_value_get_string(value))
            pa_proplist_sets(list, name, g_value_get_string(value));
    }
    return list;
}

// NULL to READY, on the thread that changes the state.
bool connectServer(PulseOutput* output)
{
    output->loop = pa_threaded_mainloop_new();
    if (!output->loop || pa_threaded_mainloop_start(output->loop) < 0) {
        if (output->loop)
            pa_threaded_mainloop_free(output->loop);
        output->loop = nullptr;
        GST_ELEMENT_ERROR(output, RESOURCE, FAILED, ("The sound server's client cannot start."), (nullptr));
        return false;
    }
    pa_threaded_mainloop_lock(output->loop);
    output->failed = FALSE;
    output->interrupted = FALSE;
    output->paused = FALSE;
    output->deadlinePassed = FALSE;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(output->loop);
    pa_proplist* list = propertyList(output->streamProperties, true);
    output->context = pa_context_new_with_proplist(
        api, output->clientName && *output->clientName ? output->clientName : g_get_prgname(), list);
    pa_proplist_free(list);
    bool ready = false;
    if (output->context) {
        pa_context_set_state_callback(output->context, contextChanged, output);
        pa_time_event* deadline
            = pa_context_rttime_new(output->context, pa_rtclock_now() + connectDeadlineUs, deadlinePassed, output);
        if (pa_context_connect(output->context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0) {
            waitFor(output, [output] {
                const pa_context_state_t state = pa_context_get_state(output->context);
                return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
            });
            ready = pa_context_get_state(output->context) == PA_CONTEXT_READY;
        }
        if (deadline)
            api->time_free(deadline);
    }
    const char* why = output->deadlinePassed ? "no answer within 5 s (a hanging server?)"
        : output->context                    ? pa_strerror(pa_context_errno(output->context))
                                             : "no context";
    if (!ready)
        GST_ELEMENT_ERROR(output, RESOURCE, OPEN_WRITE, ("No sound server answers."), ("%s", why));
    pa_threaded_mainloop_unlock(output->loop);
    if (!ready)
        disconnectServer(output);
    return ready;
}

// On the streaming thread: the stream, made for the format of the audio.
gboolean setCaps(GstBaseSink* sink, GstCaps* caps)
{
    PulseOutput* output = self(sink);
    GstAudioInfo info;
    if (!gst_audio_info_from_caps(&info, caps))
        return FALSE;
    pa_sample_spec samples;
    samples.format = sampleFormat(GST_AUDIO_INFO_FORMAT(&info));
    samples.rate = uint32_t(GST_AUDIO_INFO_RATE(&info));
    samples.channels = uint8_t(GST_AUDIO_INFO_CHANNELS(&info));
    pa_channel_map map;
    channelMap(info, &map);
    if (!pa_sample_spec_valid(&samples) || !pa_channel_map_valid(&map) || !output->loop)
        return FALSE;

    pa_threaded_mainloop_lock(output->loop);
    if (output->stream && pa_sample_spec_equal(&samples, &output->samples) && pa_channel_map_equal(&map, &output->map)) {
        pa_threaded_mainloop_unlock(output->loop);
        return TRUE;
    }
    disconnectStream(output);
    output->samples = samples;
    output->map = map;
    pa_proplist* list = propertyList(output->streamProperties);
    const char* name = pa_proplist_gets(list, PA_PROP_MEDIA_NAME);
    output->stream = pa_stream_new_with_proplist(output->context, name ? name : "Playback", &samples, &map, list);
    pa_proplist_free(list);
    bool ready = false;
    if (output->stream) {
        pa_stream_set_state_callback(output->stream, streamChanged, output);
        pa_stream_set_write_callback(output->stream, streamWantsMore, output);
        pa_buffer_attr attributes;
        attributes.maxlength = uint32_t(-1);
        attributes.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(output->bufferUs), &samples));
        attributes.prebuf = uint32_t(-1);
        attributes.minreq = uint32_t(pa_usec_to_bytes(pa_usec_t(output->periodUs), &samples));
        attributes.fragsize = uint32_t(-1);
        // Room of less than half a period is left for the client thread to
        // fill at the server's next request, so that in the steady state the
        // streaming thread never writes (each of its writes wakes the client
        // thread); it writes itself only into a room that nobody fills: at
        // the start, and after the server ran dry.
        output->ownWriteFloor = std::max<size_t>(attributes.minreq / 2, 1);
        if (pa_stream_connect_playback(output->stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY, nullptr,
                                       nullptr)
            >= 0) {
            waitFor(output, [output] {
                const pa_stream_state_t state = pa_stream_get_state(output->stream);
                return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
            });
            ready = pa_stream_get_state(output->stream) == PA_STREAM_READY;
        }
    }
    if (!ready && !output->failed && !output->interrupted) {
        output->failed = TRUE;
        GST_ELEMENT_ERROR(output, RESOURCE, OPEN_WRITE, ("The sound server refused the stream."),
                          ("%s", pa_strerror(pa_context_errno(output->context))));
    }
    pa_threaded_mainloop_unlock(output->loop);
    return ready;
}

// On the streaming thread: blocks until the server has taken all of the
// buffer, which is what paces the stream. Interrupted (a pause, a flush), it
// waits where the base class wants it to, and goes on with the rest of the
// buffer once the element plays again.
GstFlowReturn render(GstBaseSink* sink, GstBuffer* buffer)
{
    PulseOutput* output = self(sink);
    GstMapInfo mapped;
    if (!output->loop || !gst_buffer_map(buffer, &mapped, GST_MAP_READ))
        return GST_FLOW_ERROR;
    pa_threaded_mainloop_lock(output->loop);
    output->pending = mapped.data;
    output->pendingLeft = mapped.size;
    GstFlowReturn result = GST_FLOW_OK;
    for (;;) {
        const bool written = waitFor(output, [output] {
            writePending(output, output->ownWriteFloor);
            return output->pendingLeft == 0;
        });
        if (written)
            break;
        if (output->failed || !output->stream) {
            result = GST_FLOW_ERROR;
            break;
        }
        // The client thread writes nothing meanwhile: it is kept from the
        // buffer, which the base class may give up.
        const guint8* rest = output->pending;
        const gsize left = output->pendingLeft;
        output->pending = nullptr;
        output->pendingLeft = 0;
        pa_threaded_mainloop_unlock(output->loop);
        result = gst_base_sink_wait_preroll(sink);
        pa_threaded_mainloop_lock(output->loop);
        if (result != GST_FLOW_OK)
            break;
        output->pending = rest;
        output->pendingLeft = left;
    }
    output->pending = nullptr;
    output->pendingLeft = 0;
    const bool noStream = !output->stream;
    pa_threaded_mainloop_unlock(output->loop);
    gst_buffer_unmap(buffer, &mapped);
    if (result == GST_FLOW_ERROR && noStream)
        GST_ELEMENT_ERROR(output, CORE, NEGOTIATION, ("No stream to play into."), (nullptr));
    return result;
}

// The base class's unlock and unlock_stop: render lets go at once, or may
// wait again.
gboolean setInterrupted(GstBaseSink* sink, gboolean interrupted)
{
    PulseOutput* output = self(sink);
    if (!output->loop)
        return TRUE;
    pa_threaded_mainloop_lock(output->loop);
    output->interrupted = interrupted;
    pa_threaded_mainloop_signal(output->loop, 0);
    pa_threaded_mainloop_unlock(output->loop);
    return TRUE;
}

gboolean unlock(GstBaseSink* sink)
{
    return setInterrupted(sink, TRUE);
}

gboolean unlockStop(GstBaseSink* sink)
{
    return setInterrupted(sink, FALSE);
}

gboolean event(GstBaseSink* sink, GstEvent* event)
{
    PulseOutput* output = self(sink);
    if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP && output->loop) {
        pa_threaded_mainloop_lock(output->loop);
        if (output->stream)
            if (pa_operation* flush = pa_stream_flush(output->stream, nullptr, nullptr))
                pa_operation_unref(flush);
        pa_threaded_mainloop_unlock(output->loop);
    }
    return GST_BASE_SINK_CLASS(pulse_output_parent_class)->event(sink, event);
}

// PAUSED to READY, once the streaming thread has stopped.
gboolean stop(GstBaseSink* sink)
{
    PulseOutput* output = self(sink);
    if (output->loop) {
        pa_threaded_mainloop_lock(output->loop);
        disconnectStream(output);
        pa_threaded_mainloop_unlock(output->loop);
    }
    return TRUE;
}

// Corks or uncorks the stream, and lets render go on or makes it let go.
void setPaused(PulseOutput* output, bool paused)
{
    if (!output->loop)
        return;
    pa_threaded_mainloop_lock(output->loop);
    output->paused = paused;
    if (output->stream)
        if (pa_operation* operation = pa_stream_cork(output->stream, paused ? 1 : 0, nullptr, nullptr))
            pa_operation_unref(operation);
    pa_threaded_mainloop_signal(output->loop, 0);
    pa_threaded_mainloop_unlock(output->loop);
}

GstStateChangeReturn changeState(GstElement* element, GstStateChange transition)
{
    PulseOutput* output = self(element);
    switch (transition) {
    case GST_STATE_CHANGE_NULL_TO_READY:
        if (!connectServer(output))
            return GST_STATE_CHANGE_FAILURE;
        break;
    case GST_STATE_CHANGE_PAUSED_TO_PLAYING:
        setPaused(output, false);
        break;
    case GST_STATE_CHANGE_PLAYING_TO_PAUSED:
        // Before the base class waits for render to return: a corked stream
        // asks for nothing, so render must not wait on it.
        setPaused(output, true);
        break;
    default:
        break;
    }
    const GstStateChangeReturn result
        = GST_ELEMENT_CLASS(pulse_output_parent_class)->change_state(element, transition);
    switch (transition) {
    case GST_STATE_CHANGE_PAUSED_TO_READY:
        if (output->loop) {
            pa_threaded_mainloop_lock(output->loop);
            output->paused = FALSE;
            pa_threaded_mainloop_unlock(output->loop);
        }
        break;
    case GST_STATE_CHANGE_READY_TO_NULL:
        disconnectServer(output);
        break;
    default:
        break;
    }
    if (result == GST_STATE_CHANGE_FAILURE && transition == GST_STATE_CHANGE_NULL_TO_READY)
        disconnectServer(output);
    return result;
}

void setProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec)
{
    PulseOutput* output = self(object);
    switch (id) {
    case PROP_BUFFER_TIME:
        output->bufferUs = g_value_get_int64(value);
        break;
    case PROP_LATENCY_TIME:
        output->periodUs = g_value_get_int64(value);
        break;
    case PROP_CLIENT_NAME:
        g_free(output->clientName);
        output->clientName = g_value_dup_string(value);
        break;
    case PROP_STREAM_PROPERTIES:
        if (output->streamProperties)
            gst_structure_free(output->streamProperties);
        output->streamProperties = static_cast<GstStructure*>(g_value_dup_boxed(value));
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

void getProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec)
{
    PulseOutput* output = self(object);
    switch (id) {
    case PROP_BUFFER_TIME:
        g_value_set_int64(value, output->bufferUs);
        break;
    case PROP_LATENCY_TIME:
        g_value_set_int64(value, output->periodUs);
        break;
    case PROP_CLIENT_NAME:
        g_value_set_string(value, output->clientName);
        break;
    case PROP_STREAM_PROPERTIES:
        g_value_set_boxed(value, output->streamProperties);
        break;
    case PROP_UNANSWERED:
        g_value_set_boolean(value, output->deadlinePassed);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

void finalize(GObject* object)
{
    PulseOutput* output = self(object);
    disconnectServer(output);
    g_free(output->clientName);
    if (output->streamProperties)
        gst_structure_free(output->streamProperties);
    G_OBJECT_CLASS(pulse_output_parent_class)->finalize(object);
}

void pulse_output_init(PulseOutput* output)
{
    output->bufferUs = defaultBufferUs;
    output->periodUs = defaultPeriodUs;
    // The server's requests pace the stream; there is no clock to follow,
    // and nothing is kept of a buffer once it is written.
    gst_base_sink_set_sync(GST_BASE_SINK(output), FALSE);
    gst_base_sink_set_last_sample_enabled(GST_BASE_SINK(output), FALSE);
}

void pulse_output_class_init(PulseOutputClass* type)
{
    GObjectClass* object = G_OBJECT_CLASS(type);
    object->set_property = setProperty;
    object->get_property = getProperty;
    object->finalize = finalize;
    const auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
    g_object_class_install_property(object, PROP_BUFFER_TIME,
                                    g_param_spec_int64("buffer-time", "Buffer time",
                                                       "How much audio the server holds, in microseconds", 1000,
                                                       10 * G_USEC_PER_SEC, defaultBufferUs, flags));
    g_object_class_install_property(object, PROP_LATENCY_TIME,
                                    g_param_spec_int64("latency-time", "Latency time",
                                                       "How much audio the server asks for at a time, in microseconds",
                                                       1000, 10 * G_USEC_PER_SEC, defaultPeriodUs, flags));
    g_object_class_install_property(
        object, PROP_CLIENT_NAME,
        g_param_spec_string("client-name", "Client name", "The program's name for the sound server", nullptr, flags));
    g_object_class_install_property(object, PROP_STREAM_PROPERTIES,
                                    g_param_spec_boxed("stream-properties", "Stream properties",
                                                       "Strings for the stream's property list", GST_TYPE_STRUCTURE,
                                                       flags));
    g_object_class_install_property(
        object, PROP_UNANSWERED,
        g_param_spec_boolean("unanswered", "Unanswered",
                             "READY was refused because the server took the connection and did not answer in time",
                             FALSE, GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));

    GstElementClass* element = GST_ELEMENT_CLASS(type);
    element->change_state = changeState;
    gst_element_class_add_static_pad_template(element, &sinkTemplate);
    gst_element_class_set_static_metadata(element, "Velmora's sound server output", "Sink/Audio",
                                          "Plays audio into a PulseAudio server from its client thread", "Velmora");

    GstBaseSinkClass* sink = GST_BASE_SINK_CLASS(type);
    sink->set_caps = setCaps;
    sink->render = render;
    sink->unlock = unlock;
    sink->unlock_stop = unlockStop;
    sink->event = event;
    sink->stop = stop;
}

} // namespace

// The module's one entry point.
extern "C" G_MODULE_EXPORT gboolean velmora_register_pulse_output(const char* name)
{
    return gst_element_register(nullptr, name, GST_RANK_NONE, pulse_output_get_type());
}
