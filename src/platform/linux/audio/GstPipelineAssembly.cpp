// SPDX-License-Identifier: GPL-3.0-or-later
// The pipeline assembly. Apart from the functions that the header names for
// the main thread, all of this runs on GStreamer's streaming threads: the
// source's, when the first body bytes arrive (the head is known by then), and
// icydemux's and decodebin's, when they expose their pads. It never calls into
// the player; what the main thread must learn goes onto the stream's bus.
#include "platform/linux/audio/GstPipelineAssembly.h"
#include "platform/linux/audio/PulseOutput.h"

#include "platform/Log.h"
#include "platform/Settings.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace velmora::platform::linux_ {

namespace {

// icydemux always finds the type of what it carries, and GStreamer's type
// finding tries every type finder installed (loading libav for its own) until
// one is certain, which on a stream that starts mid-frame none is. We know the
// format from the head, so a type finder of ours, ranked above all others,
// answers with certainty for the one icydemux that asks on this thread, and
// nothing else is tried (it outranks the ID3 finder, which would otherwise
// name an MP3 stream that begins with a tag "application/x-id3"). It answers
// nothing for anyone else.
thread_local GstCaps* t_namedFormat = nullptr;

void nameFormat(GstCaps* caps)
{
    gst_caps_replace(&t_namedFormat, caps);
}

void namedFormatTypeFind(GstTypeFind* find, gpointer)
{
    if (!t_namedFormat)
        return;
    GstCaps* caps = t_namedFormat;
    t_namedFormat = nullptr;
    gst_type_find_suggest(find, GST_TYPE_FIND_MAXIMUM, caps);
    gst_caps_unref(caps);
}

enum class Format { mp3, aac, other };

Format formatOfContentType(QByteArray type)
{
    const qsizetype parameters = type.indexOf(';');
    if (parameters >= 0)
        type.truncate(parameters);
    type = type.trimmed().toLower();
    if (type == "audio/mpeg" || type == "audio/mp3" || type == "audio/mpeg3" || type == "audio/x-mpeg"
        || type == "audio/x-mp3")
        return Format::mp3;
    if (type == "audio/aac" || type == "audio/aacp" || type == "audio/x-aac" || type == "audio/x-aacp")
        return Format::aac;
    return Format::other;
}

// What icydemux is told it carries.
GstCaps* capsOf(Format format)
{
    return gst_caps_new_simple("audio/mpeg", "mpegversion", G_TYPE_INT, format == Format::mp3 ? 1 : 4, nullptr);
}

QByteArray stringField(const GstStructure* structure, const char* name)
{
    // Header names come as the server spelt them.
    for (int i = 0; i < gst_structure_n_fields(structure); ++i) {
        const gchar* field = gst_structure_nth_field_name(structure, guint(i));
        if (g_ascii_strcasecmp(field, name) != 0)
            continue;
        const GValue* value = gst_structure_get_value(structure, field);
        if (value && G_VALUE_HOLDS_STRING(value))
            return QByteArray(g_value_get_string(value));
    }
    return {};
}

// The reply's Content-Type, from the head that souphttpsrc sends downstream
// before the body (or, for an ICY stream, from its caps).
QByteArray contentTypeOf(GstPad* pad)
{
    for (guint i = 0;; ++i) {
        GstEvent* event = gst_pad_get_sticky_event(pad, GST_EVENT_CUSTOM_DOWNSTREAM_STICKY, i);
        if (!event)
            break;
        QByteArray type;
        const GstStructure* structure = gst_event_get_structure(event);
        if (structure && gst_structure_has_name(structure, "http-headers")) {
            const GValue* headers = gst_structure_get_value(structure, "response-headers");
            if (headers && GST_VALUE_HOLDS_STRUCTURE(headers))
                type = stringField(gst_value_get_structure(headers), "Content-Type");
        }
        gst_event_unref(event);
        if (!type.isEmpty())
            return type;
    }
    QByteArray type;
    if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
        if (!gst_caps_is_empty(caps))
            type = stringField(gst_caps_get_structure(caps, 0), "content-type");
        gst_caps_unref(caps);
    }
    return type;
}

bool carriesIcyMetadata(GstPad* pad)
{
    GstCaps* caps = gst_pad_get_current_caps(pad);
    const bool icy = caps && !gst_caps_is_empty(caps)
        && gst_structure_has_name(gst_caps_get_structure(caps, 0), "application/x-icy");
    if (caps)
        gst_caps_unref(caps);
    return icy;
}

GstCaps* withoutFormat(const GstCaps* caps)
{
    GstCaps* copy = gst_caps_copy(caps);
    for (guint i = 0; i < gst_caps_get_size(copy); ++i)
        gst_structure_remove_field(gst_caps_get_structure(copy, i), "format");
    return copy;
}

// Whether the sink takes every rate and channel count that the decoder may
// give in one of the sample formats the decoder offers (it then picks that
// one): only otherwise are converters needed.
bool sinkTakesDecoded(GstElement* decoder, GstElement* sink)
{
    GstPad* decoded = gst_element_get_static_pad(decoder, "src");
    GstPad* input = gst_element_get_static_pad(sink, "sink");
    if (!decoded || !input) {
        if (decoded)
            gst_object_unref(decoded);
        if (input)
            gst_object_unref(input);
        return false;
    }
    GstCaps* offered = gst_pad_get_pad_template_caps(decoded);
    GstCaps* accepted = gst_pad_query_caps(input, nullptr);
    GstCaps* common = gst_caps_intersect(offered, accepted);
    GstCaps* anyOffered = withoutFormat(offered);
    GstCaps* anyCommon = withoutFormat(common);
    const bool takes = !gst_caps_is_empty(common) && gst_caps_is_subset(anyOffered, anyCommon);
    for (GstCaps* caps : {offered, accepted, common, anyOffered, anyCommon})
        gst_caps_unref(caps);
    gst_object_unref(decoded);
    gst_object_unref(input);
    return takes;
}

void postError(GstStream* stream, const QString& text)
{
    GError* error = g_error_new_literal(GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN, text.toUtf8().constData());
    gst_element_post_message(stream->source, gst_message_new_error(GST_OBJECT(stream->source), error, nullptr));
    g_error_free(error);
}

// What reaches the sink: every tag event is replaced by one whose only tag
// is the station's name as the title. A sound server's sink names its stream
// by that title, for the mixer (the song and the bitrate are no business of
// the mixer's), and titles are taken behind icydemux anyway.
GstPadProbeReturn nameTheStream(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_TAG)
        return GST_PAD_PROBE_OK;
    const QByteArray& name = static_cast<GstStream*>(data)->name;
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) =
        gst_event_new_tag(gst_tag_list_new(GST_TAG_TITLE, name.isEmpty() ? "Velmora" : name.constData(), nullptr));
    return GST_PAD_PROBE_OK;
}

// The ICY titles: the tags that leave icydemux (its StreamTitle), handed to
// the main loop through the bus.
GstPadProbeReturn forwardTitles(GstPad* pad, GstPadProbeInfo* info, gpointer)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_TAG)
        return GST_PAD_PROBE_OK;
    GstTagList* tags = nullptr;
    gst_event_parse_tag(event, &tags);
    const gchar* title = nullptr;
    if (tags && gst_tag_list_peek_string_index(tags, GST_TAG_TITLE, 0, &title) && title) {
        GstElement* demux = GST_ELEMENT(GST_PAD_PARENT(pad));
        gst_element_post_message(
            demux, gst_message_new_application(GST_OBJECT(demux),
                                               gst_structure_new(titleMessage, "title", G_TYPE_STRING, title, nullptr)));
    }
    return GST_PAD_PROBE_OK;
}

// Before each buffer icydemux takes while it still looks for the type: the
// answer our type finder gives it.
GstPadProbeReturn tellDemuxTheFormat(GstPad*, GstPadProbeInfo*, gpointer data)
{
    auto* stream = static_cast<GstStream*>(data);
    if (stream->demuxExposed)
        return GST_PAD_PROBE_REMOVE;
    nameFormat(stream->format);
    return GST_PAD_PROBE_OK;
}

void linkDemuxedPad(GstElement*, GstPad* pad, gpointer data)
{
    auto* stream = static_cast<GstStream*>(data);
    stream->demuxExposed = true;
    nameFormat(nullptr);
    GstPad* next = gst_element_get_static_pad(stream->afterDemux, "sink");
    if (!gst_pad_is_linked(next) && gst_pad_link(pad, next) != GST_PAD_LINK_OK)
        postError(stream, QStringLiteral("icydemux cannot be linked to its decoder"));
    gst_object_unref(next);
    if (stream->observeTitles)
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, forwardTitles, nullptr, nullptr);
}

// decodebin's pads (a stream of another format): the first raw audio pad goes
// to the sink, through converters when the sink cannot take it as it is.
void linkDecodedPad(GstElement*, GstPad* pad, gpointer data)
{
    auto* stream = static_cast<GstStream*>(data);
    const std::lock_guard<std::mutex> lock(stream->assembly);
    if (stream->retiring.load())
        return;
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const bool audio = caps && !gst_caps_is_empty(caps)
        && gst_structure_has_name(gst_caps_get_structure(caps, 0), "audio/x-raw");
    GstPad* input = gst_element_get_static_pad(stream->sink, "sink");
    if (audio && !gst_pad_is_linked(input)) {
        if (gst_pad_query_accept_caps(input, caps)) {
            gst_pad_link(pad, input);
        } else {
            QString error;
            GstElement* convert = makeElement("audioconvert", &error);
            GstElement* resample = makeElement("audioresample", &error);
            bool linked = false;
            if (convert && resample) {
                gst_bin_add_many(GST_BIN(stream->pipeline), convert, resample, nullptr);
                linked = gst_element_link_many(convert, resample, stream->sink, nullptr);
                gst_element_sync_state_with_parent(resample);
                gst_element_sync_state_with_parent(convert);
                GstPad* converted = gst_element_get_static_pad(convert, "sink");
                linked = linked && gst_pad_link(pad, converted) == GST_PAD_LINK_OK;
                gst_object_unref(converted);
            } else {
                for (GstElement* element : {convert, resample})
                    if (element)
                        gst_object_unref(element);
            }
            if (!linked)
                postError(stream, error.isEmpty() ? QStringLiteral("the decoded audio cannot be linked") : error);
        }
    }
    gst_object_unref(input);
    if (caps)
        gst_caps_unref(caps);
}

// The decoders give one buffer per frame (26 ms of MP3, 23 ms of AAC), and
// every buffer costs the streaming thread a clock wait in the sink, a wake-up
// and a short socket read, which cost more than the decoding itself. Handing
// the sink a quarter of a second at a time in the same thread (no queue) lets
// the socket gather as much between reads (bench/README.md has the figures).
// The stream's head arrives as a burst of seconds, so the first buffer is not
// later by the wait.
constexpr int batchMs = 250;

// The decoded audio in `batchMs` buffers; none (and a log line) when the
// element is missing: the stream plays as well, only dearer.
GstElement* makeBatcher()
{
    GstElement* batch = gst_element_factory_make("audiobuffersplit", nullptr);
    if (!batch) {
        static std::atomic<bool> told{false}; // streaming threads of several pipelines
        if (!told.exchange(true))
            qCInfo(lcVelmora, "audiobuffersplit is not installed: decoded audio goes to the sink frame by frame");
        return nullptr;
    }
    const QByteArray duration = QByteArray::number(batchMs) + "/1000";
    gst_util_set_object_arg(G_OBJECT(batch), "output-buffer-duration", duration.constData());
    return batch;
}

// Puts the rest of the pipeline in place behind the source, now that the
// reply's head is known. On the source's streaming thread, before the first
// buffer goes on.
bool assemble(GstStream* stream, GstPad* sourcePad, QString* error)
{
    nameFormat(nullptr); // nothing left over from another stream on this thread
    const bool icy = carriesIcyMetadata(sourcePad);
    const Format format = formatOfContentType(contentTypeOf(sourcePad));

    std::vector<GstElement*> chain;
    GstElement* demux = nullptr;
    if (icy) {
        demux = makeElement("icydemux", error);
        if (!demux)
            return false;
        gst_bin_add(GST_BIN(stream->pipeline), demux);
        if (!gst_element_link(stream->source, demux)) {
            *error = QStringLiteral("icydemux cannot be linked");
            return false;
        }
    }

    if (format == Format::other) {
        GstElement* decoder = makeElement("decodebin", error);
        if (!decoder)
            return false;
        GstCaps* raw = gst_caps_new_empty_simple("audio/x-raw");
        g_object_set(decoder, "caps", raw, "expose-all-streams", FALSE, nullptr);
        gst_caps_unref(raw);
        g_signal_connect(decoder, "pad-added", G_CALLBACK(linkDecodedPad), stream);
        chain.push_back(decoder);
    } else {
        // Without ICY metadata souphttpsrc sets no caps; the parser needs none
        // (it finds the frames, which start mid-stream, and names its own
        // caps from them), and a caps filter could not fix them for it.
        GstElement* parser = makeElement(format == Format::mp3 ? "mpegaudioparse" : "aacparse", error);
        GstElement* decoder = makeElement(format == Format::mp3 ? "mpg123audiodec" : "faad", error);
        if (!parser || !decoder) {
            if (parser)
                gst_object_unref(parser);
            if (decoder)
                gst_object_unref(decoder);
            return false;
        }
        chain.push_back(parser);
        chain.push_back(decoder);
        if (GstElement* batch = makeBatcher())
            chain.push_back(batch);
        if (!sinkTakesDecoded(decoder, stream->sink)) {
            GstElement* convert = makeElement("audioconvert", error);
            GstElement* resample = makeElement("audioresample", error);
            if (!convert || !resample) {
                for (GstElement* element : {convert, resample})
                    if (element)
                        gst_object_unref(element);
                for (GstElement* element : chain)
                    gst_object_unref(element);
                return false;
            }
            chain.push_back(convert);
            chain.push_back(resample);
        }
        chain.push_back(stream->sink);
    }

    if (demux) {
        stream->afterDemux = chain.front();
        if (format != Format::other) {
            stream->format = capsOf(format);
            GstPad* demuxInput = gst_element_get_static_pad(demux, "sink");
            gst_pad_add_probe(demuxInput, GST_PAD_PROBE_TYPE_BUFFER, tellDemuxTheFormat, stream, nullptr);
            gst_object_unref(demuxInput);
        }
        g_signal_connect(demux, "pad-added", G_CALLBACK(linkDemuxedPad), stream);
    }
    // The sink is already in the pipeline; the rest joins it.
    std::vector<GstElement*> added(chain.begin(), chain.end());
    if (added.back() == stream->sink)
        added.pop_back();
    for (GstElement* element : added)
        gst_bin_add(GST_BIN(stream->pipeline), element);
    for (size_t i = 1; i < chain.size(); ++i) {
        if (!gst_element_link(chain[i - 1], chain[i])) {
            *error = QStringLiteral("the audio pipeline cannot be linked");
            return false;
        }
    }
    if (!demux && !gst_element_link(stream->source, chain.front())) {
        *error = QStringLiteral("the source cannot be linked");
        return false;
    }
    for (auto it = added.rbegin(); it != added.rend(); ++it)
        gst_element_sync_state_with_parent(*it);
    if (demux)
        gst_element_sync_state_with_parent(demux);
    return true;
}

void noteSettled(GstStream* stream)
{
    if (!stream->settleNoticed.exchange(true)) {
        gst_element_post_message(stream->source, gst_message_new_application(GST_OBJECT(stream->source),
                                                                             gst_structure_new_empty(settledMessage)));
    }
}

// The source's first body bytes: a wanted stream gets the rest of its
// pipeline; a retiring one is torn down by the main loop once it learns of
// them, and its data goes nowhere meanwhile. `settled` is set only once the
// assembly is over, so that a teardown never meets it half done.
GstPadProbeReturn firstBytes(GstPad* pad, GstPadProbeInfo*, gpointer data)
{
    auto* stream = static_cast<GstStream*>(data);
    const std::lock_guard<std::mutex> lock(stream->assembly);
    if (stream->retiring.load()) {
        stream->settled.store(true);
        noteSettled(stream);
        return GST_PAD_PROBE_DROP;
    }
    if (stream->settled.load())
        return GST_PAD_PROBE_DROP; // the pipeline could not be made: wait for the teardown
    QString error;
    const bool assembled = assemble(stream, pad, &error);
    stream->settled.store(true);
    if (!assembled)
        postError(stream, error);
    // Retired meanwhile: the main loop may be waiting for this.
    if (stream->retiring.load()) {
        noteSettled(stream);
        return GST_PAD_PROBE_DROP;
    }
    return assembled ? GST_PAD_PROBE_REMOVE : GST_PAD_PROBE_DROP;
}

// Whatever sound server element the output is (ours, or pulsesink or
// pipewiresink that a setting or autoaudiosink chose) learns which program
// plays what, for the desktop's mixer. It also gets a buffer as deep as a
// radio can afford instead of the usual 10 ms periods: the sound server asks
// for more once a period, and each request wakes this process (with our
// output three times into PulseAudio, which also gives back the shared memory
// of each batch, and twice into PipeWire; four times with pulsesink). Half a
// second of latency costs a radio nothing; a stop or a switch is not delayed
// by it, since the pipeline is torn down, not drained.
// Deeper is not better: PulseAudio keeps at least two periods buffered, and
// PipeWire drops what a stream holds when it moves it to another device, so
// a live stream is silent there for as long. The period matches `batchMs`,
// so one batch fills one period.
constexpr gint64 outputBufferUs = 500000;
constexpr gint64 outputPeriodUs = gint64(batchMs) * 1000;

void prepareOutput(GstElement* element, const QByteArray& name)
{
    GObjectClass* type = G_OBJECT_GET_CLASS(element);
    GParamSpec* bufferTime = g_object_class_find_property(type, "buffer-time");
    GParamSpec* latencyTime = g_object_class_find_property(type, "latency-time");
    if (bufferTime && latencyTime && bufferTime->value_type == G_TYPE_INT64 && latencyTime->value_type == G_TYPE_INT64)
        g_object_set(element, "buffer-time", outputBufferUs, "latency-time", outputPeriodUs, nullptr);
    GParamSpec* streamProperties = g_object_class_find_property(type, "stream-properties");
    if (streamProperties && streamProperties->value_type == GST_TYPE_STRUCTURE) {
        GstStructure* properties = gst_structure_new(
            "properties", "application.name", G_TYPE_STRING, "Velmora", "application.icon_name", G_TYPE_STRING,
            "velmora", "application.id", G_TYPE_STRING, "app.velmora.Velmora", "media.role", G_TYPE_STRING, "music",
            "media.name", G_TYPE_STRING, name.isEmpty() ? "Velmora" : name.constData(), nullptr);
        g_object_set(element, "stream-properties", properties, nullptr);
        gst_structure_free(properties);
    }
    GParamSpec* clientName = g_object_class_find_property(type, "client-name");
    if (clientName && clientName->value_type == G_TYPE_STRING)
        g_object_set(element, "client-name", "Velmora", nullptr);
}

void elementAdded(GstBin*, GstBin*, GstElement* element, gpointer data)
{
    prepareOutput(element, static_cast<GstStream*>(data)->name);
}

} // namespace

// The decoders we prefer when decodebin chooses (a stream of another format).
// By rank GStreamer would take libav's (avdec_mp3, avdec_aac), which cost
// several times the CPU and memory for the same sound.
static void preferDecoders()
{
    struct Preference {
        const char* name;
        guint rank;
    };
    const Preference preferences[] = {
        {"mpg123audiodec", GST_RANK_PRIMARY + 10},
        {"fdkaacdec", GST_RANK_PRIMARY + 20},
        {"faad", GST_RANK_PRIMARY + 10},
    };
    GstRegistry* registry = gst_registry_get();
    for (const Preference& preference : preferences) {
        if (GstPluginFeature* feature = gst_registry_lookup_feature(registry, preference.name)) {
            gst_plugin_feature_set_rank(feature, preference.rank);
            gst_object_unref(feature);
        }
    }
}

void registerFormatPreferences()
{
    preferDecoders();
    gst_type_find_register(nullptr, "velmoranamedformat", GST_RANK_PRIMARY + 1000, namedFormatTypeFind, nullptr,
                           nullptr, nullptr, nullptr);
}

GstElement* makeElement(const char* factory, QString* error)
{
    GstElement* element = gst_element_factory_make(factory, nullptr);
    if (!element && error->isEmpty())
        *error = QStringLiteral("GStreamer element \"%1\" is not installed").arg(QLatin1String(factory));
    return element;
}

GstElement* makeSink(const QByteArray& name, QString* error)
{
    const QString description = settings::audioSink().trimmed();
    if (description.isEmpty()) {
        // Our own sound server output where a server answers; otherwise
        // whatever autoaudiosink finds (an ALSA device, or nothing). The module
        // is loaded here, at the first play into the default output, so that
        // a program told to play elsewhere never maps the sound server's
        // client library.
        registerPulseOutput();
        if (GstElement* output = gst_element_factory_make(pulseOutputFactory, nullptr)) {
            prepareOutput(output, name);
            if (gst_element_set_state(output, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS)
                return output;
            const bool unanswered = pulseOutputWentUnanswered(output);
            gst_element_set_state(output, GST_STATE_NULL);
            gst_object_unref(output);
            if (unanswered) {
                *error = QStringLiteral("no audio output: %1: the sound server did not answer within 5 s")
                             .arg(QLatin1String(pulseOutputFactory));
                return nullptr;
            }
        }
        return makeElement("autoaudiosink", error);
    }
    GError* parseError = nullptr;
    GstElement* sink = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &parseError);
    if (parseError) {
        *error = QStringLiteral("audio sink \"%1\" cannot be made: %2")
                     .arg(description, QString::fromUtf8(parseError->message));
        g_error_free(parseError);
        if (sink)
            gst_object_unref(sink);
        return nullptr;
    }
    return sink;
}

QString missingOutput(GstElement* sink)
{
    QString missing;
    auto lookAt = [&missing](GstElement* element) {
        GstElementFactory* factory = gst_element_get_factory(element);
        if (!factory || g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "autoaudiosink") != 0)
            return;
        GstIterator* children = gst_bin_iterate_elements(GST_BIN(element));
        GValue item = G_VALUE_INIT;
        while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
            GstElementFactory* chosen = gst_element_get_factory(GST_ELEMENT(g_value_get_object(&item)));
            if (chosen && g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(chosen)), "fakesink") == 0)
                missing = QStringLiteral("autoaudiosink found no sound server or audio device that would open");
            g_value_reset(&item);
        }
        g_value_unset(&item);
        gst_iterator_free(children);
    };
    lookAt(sink);
    if (GST_IS_BIN(sink) && missing.isEmpty()) {
        GstIterator* it = gst_bin_iterate_recurse(GST_BIN(sink));
        GValue item = G_VALUE_INIT;
        while (missing.isEmpty() && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
            GstElement* element = GST_ELEMENT(g_value_get_object(&item));
            if (GST_IS_BIN(element))
                lookAt(element);
            g_value_reset(&item);
        }
        g_value_unset(&item);
        gst_iterator_free(it);
    }
    return missing;
}

bool isWithin(GstObject* object, GstElement* element)
{
    for (GstObject* o = object; o; o = GST_OBJECT_PARENT(o))
        if (o == GST_OBJECT(element))
            return true;
    return false;
}

void beginPipeline(GstStream* stream)
{
    g_signal_connect(stream->pipeline, "deep-element-added", G_CALLBACK(elementAdded), stream);
    prepareOutput(stream->sink, stream->name);
    gst_bin_add_many(GST_BIN(stream->pipeline), stream->source, stream->sink, nullptr);

    GstPad* output = gst_element_get_static_pad(stream->source, "src");
    gst_pad_add_probe(output, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST), firstBytes,
                      stream, nullptr);
    gst_object_unref(output);
    if (GstPad* input = gst_element_get_static_pad(stream->sink, "sink")) {
        gst_pad_add_probe(input, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, nameTheStream, stream, nullptr);
        gst_object_unref(input);
    }
}

QStringList elementFactories(GstBin* bin)
{
    QList<QStringList> groups;
    GstIterator* it = gst_bin_iterate_sorted(bin);
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        GstElement* element = GST_ELEMENT(g_value_get_object(&item));
        QStringList group;
        if (GstElementFactory* factory = gst_element_get_factory(element))
            group.append(QString::fromUtf8(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory))));
        if (GST_IS_BIN(element))
            group.append(elementFactories(GST_BIN(element)));
        groups.prepend(group); // sorted means sinks first
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    QStringList names;
    for (const QStringList& group : groups)
        names.append(group);
    return names;
}

} // namespace velmora::platform::linux_
