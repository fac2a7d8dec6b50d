/*
 * Plays one http(s) audio stream at a time through a GStreamer pipeline and reports rendering,
 * titles and failure through callbacks that carry the stream's id. play() tears down the previous
 * pipeline, takes a new id, builds source, decoder, converters and sink, and starts them.
 * Streaming threads only link the decoded pad; everything else arrives as bus messages, which
 * busMessage passes to handle() in the main loop. A failed stream keeps its pipeline until the
 * next play(), stop() or the destructor calls teardown().
 */
#include "platform/linux/GstMediaPlayer.h"

#include "platform/Log.h"
#include "platform/Settings.h"

#include <QMetaObject>

#include <gst/gst.h>

namespace velmora::platform {

std::unique_ptr<MediaPlayerService> MediaPlayerService::makeDefault()
{
    return std::make_unique<linux_::GstMediaPlayerService>();
}

namespace linux_ {

namespace {

// The decoders we prefer. By rank GStreamer would take libav's (avdec_mp3,
// avdec_aac), which cost several times the CPU and memory for the same sound.
void preferDecoders()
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
    // A decoder that is not installed is not in the registry and is skipped. Where both AAC
    // decoders exist, fdkaacdec at +20 wins over faad at +10.
    GstRegistry* registry = gst_registry_get();
    for (const Preference& preference : preferences) {
        if (GstPluginFeature* feature = gst_registry_lookup_feature(registry, preference.name)) {
            gst_plugin_feature_set_rank(feature, preference.rank);
            gst_object_unref(feature);
        }
    }
}

// decodebin's pads appear on a streaming thread; linking them is GStreamer's
// own business and touches none of our state, so it happens right there.
void linkDecodedPad(GstElement*, GstPad* pad, gpointer convert)
{
    // A pad has current caps only once a format is negotiated; before that, the query tells what
    // it could deliver. The size check keeps empty or ANY caps, which have no first structure,
    // from being read.
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const bool audio = caps && gst_caps_get_size(caps) > 0
        && g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/");
    if (caps)
        gst_caps_unref(caps);
    if (!audio)
        return;
    GstPad* sinkPad = gst_element_get_static_pad(GST_ELEMENT(convert), "sink");
    // A sink pad takes a single peer, so the first audio pad is used and further ones stay
    // unlinked.
    if (!gst_pad_is_linked(sinkPad))
        gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
}

GstElement* makeElement(const char* factory, QString* error)
{
    GstElement* element = gst_element_factory_make(factory, nullptr);
    // An error already stored is kept, so after several calls the text names the first element
    // that was missing.
    if (!element && error->isEmpty())
        *error = QStringLiteral("GStreamer element \"%1\" is not installed").arg(QLatin1String(factory));
    return element;
}

GstElement* makeSink(QString* error)
{
    const QString description = settings::audioSink().trimmed();
    if (description.isEmpty())
        return makeElement("autoaudiosink", error);
    GError* parseError = nullptr;
    // TRUE gives the bin ghost pads for its unlinked ends, so build() can link it like a single
    // element. The parser may return a bin together with an error; that bin is released below.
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

} // namespace

// Carries the stream's id and title setting to its bus messages. The bus watch owns it and deletes
// it when the watch is removed.
struct GstMediaPlayer::Watch {
    GstMediaPlayer* player;
    StreamId id;
    bool observeTitles;
};

GstMediaPlayer::GstMediaPlayer() = default;

GstMediaPlayer::~GstMediaPlayer()
{
    teardown();
}

bool GstMediaPlayer::ensureInitialised()
{
    // Runs once per process and remembers the result, so after a failed start each later play()
    // fails without trying again.
    static const bool initialised = [] {
        // The broadcasters' older titles are windows-1250, not UTF-8; without a
        // fallback icydemux would drop them.
        if (!qEnvironmentVariableIsSet("GST_ICY_TAG_ENCODING"))
            qputenv("GST_ICY_TAG_ENCODING", "windows-1250");
        GError* error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            qCWarning(lcVelmora, "GStreamer cannot start: %s", error ? error->message : "unknown error");
            if (error)
                g_error_free(error);
            return false;
        }
        preferDecoders();
        return true;
    }();
    return initialised;
}

StreamId GstMediaPlayer::play(const QUrl& url, bool observeTitles)
{
    teardown();
    const StreamId id = ++m_generation;
    m_current = id;
    m_rendering = false;
    m_failed = false;
    m_lastRawTitle.clear();

    QString error;
    if (!ensureInitialised()) {
        // The failure is queued rather than reported here, so the caller has the returned id
        // before onFailure(id) runs.
        failLater(id);
        return id;
    }
    m_pipeline = build(url, observeTitles, &error);
    if (!m_pipeline) {
        qCWarning(lcVelmora).noquote() << "stream" << id << "cannot start:" << error;
        failLater(id);
        return id;
    }

    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
    gst_bus_add_watch_full(bus, G_PRIORITY_DEFAULT, &GstMediaPlayer::busMessage,
                           new Watch{this, id, observeTitles},
                           [](gpointer data) { delete static_cast<Watch*>(data); });
    gst_object_unref(bus);

    // A network stream normally answers ASYNC here and reaches PLAYING later, which handle()
    // learns from the bus. Only an immediate refusal is dealt with at this point.
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        qCWarning(lcVelmora) << "stream" << id << "cannot start playing";
        failLater(id);
    }
    return id;
}

void GstMediaPlayer::stop()
{
    teardown();
    m_current = 0;
    m_rendering = false;
    m_lastRawTitle.clear();
}

GstElement* GstMediaPlayer::build(const QUrl& url, bool observeTitles, QString* error)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
        *error = QStringLiteral("not an http(s) address: %1").arg(url.toDisplayString());
        return nullptr;
    }

    GstElement* source = makeElement("souphttpsrc", error);
    GstElement* decoder = makeElement("decodebin", error);
    GstElement* convert = makeElement("audioconvert", error);
    GstElement* resample = makeElement("audioresample", error);
    // The sink is made only when the other four elements exist, so a bad sink description never
    // hides a missing element.
    GstElement* sink = error->isEmpty() ? makeSink(error) : nullptr;
    GstElement* elements[] = {source, decoder, convert, resample, sink};
    if (!error->isEmpty()) {
        // The elements are in no bin yet, so each one that was made has to be released by itself.
        for (GstElement* element : elements) {
            if (element)
                gst_object_unref(element);
        }
        return nullptr;
    }

    // No retries: a stream that breaks is over, and the owner decides what
    // follows. Without iradio-mode the server is not asked for titles at all.
    const QByteArray location = url.toString(QUrl::FullyEncoded).toUtf8();
    g_object_set(source, "location", location.constData(), "iradio-mode", gboolean(observeTitles), "retries", 0,
                 nullptr);
    // decodebin has no source pads until it has recognised the data, so its link to convert is
    // made in the signal handler, and the static links below leave that gap.
    g_signal_connect(decoder, "pad-added", G_CALLBACK(linkDecodedPad), convert);

    GstElement* pipeline = gst_pipeline_new(nullptr);
    // The bin takes over the elements, so from here releasing the pipeline releases them all.
    gst_bin_add_many(GST_BIN(pipeline), source, decoder, convert, resample, sink, nullptr);
    if (!gst_element_link(source, decoder) || !gst_element_link_many(convert, resample, sink, nullptr)) {
        *error = QStringLiteral("the audio pipeline cannot be linked");
        gst_object_unref(pipeline);
        return nullptr;
    }
    return pipeline;
}

void GstMediaPlayer::teardown()
{
    if (!m_pipeline)
        return;
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
    // Removing the watch and flushing the bus come first, so no message of the old stream reaches
    // handle() after this, even one already queued.
    gst_bus_remove_watch(bus);
    gst_bus_set_flushing(bus, TRUE);
    gst_object_unref(bus);
    // An element must be in the NULL state before its last reference goes. The change also waits
    // for the streaming threads to stop, so linkDecodedPad cannot run afterwards.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
}

void GstMediaPlayer::failLater(StreamId id)
{
    QMetaObject::invokeMethod(
        &m_context,
        [this, id] {
            if (onFailure)
                onFailure(id);
        },
        Qt::QueuedConnection);
}

void GstMediaPlayer::fail(StreamId id)
{
    m_rendering = false;
    // A broken stream may post several errors and then an end of stream; only the first calls
    // onFailure, until play() clears the flag.
    if (m_failed)
        return;
    m_failed = true;
    if (onFailure)
        onFailure(id);
}

int GstMediaPlayer::busMessage(GstBus*, GstMessage* message, void* data)
{
    const Watch watch = *static_cast<Watch*>(data);
    // The handler may stop or replace the stream, which removes this watch and
    // frees `data`: nothing of it is used afterwards.
    watch.player->handle(watch.id, watch.observeTitles, message);
    return G_SOURCE_CONTINUE;
}

void GstMediaPlayer::handle(StreamId id, bool observeTitles, GstMessage* message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        if (!m_failed) {
            qCWarning(lcVelmora, "stream %llu failed: %s (%s)", static_cast<unsigned long long>(id),
                      error ? error->message : "unknown error", debug ? debug : "");
        }
        // The parsed error and debug text are copies that belong to this code. They are freed
        // before fail(), whose callback may replace the stream.
        if (error)
            g_error_free(error);
        g_free(debug);
        fail(id);
        return;
    }
    case GST_MESSAGE_EOS:
        if (!m_failed)
            qCInfo(lcVelmora, "stream %llu ended", static_cast<unsigned long long>(id));
        fail(id);
        return;
    case GST_MESSAGE_STATE_CHANGED: {
        // Each element in the pipeline posts its own state changes; only the pipeline's own says
        // that the whole stream plays.
        if (GST_MESSAGE_SRC(message) != GST_OBJECT(m_pipeline))
            return;
        GstState oldState, newState;
        gst_message_parse_state_changed(message, &oldState, &newState, nullptr);
        if (newState == GST_STATE_PLAYING) {
            // The pipeline reaches PLAYING only after the sink has pre-rolled
            // its first buffer, which it now renders.
            m_rendering = true;
            if (onRendering)
                onRendering(id);
        } else if (oldState == GST_STATE_PLAYING) {
            // Leaving PLAYING is not a failure. After a lost clock the stream passes through
            // PAUSED, and onRendering is called again when it returns.
            m_rendering = false;
        }
        return;
    }
    case GST_MESSAGE_TAG: {
        if (!observeTitles)
            return;
        GstTagList* tags = nullptr;
        gst_message_parse_tag(message, &tags);
        const gchar* title = nullptr;
        QString text;
        // The peeked string belongs to the tag list, so it is copied into text before the list is
        // released.
        const bool found = gst_tag_list_peek_string_index(tags, GST_TAG_TITLE, 0, &title) && title;
        if (found)
            text = QString::fromUtf8(title);
        gst_tag_list_unref(tags);
        if (!found || text == m_lastRawTitle)
            return;
        // Stored before the callback, which may call stop() or play() and clear it. Titles A, A, B
        // give two onTitle calls, for A and B.
        m_lastRawTitle = text;
        if (onTitle)
            onTitle(id, text);
        return;
    }
    case GST_MESSAGE_WARNING: {
        // A warning (no sound device, so a fake output) is not a failure.
        GError* error = nullptr;
        gst_message_parse_warning(message, &error, nullptr);
        qCDebug(lcVelmora, "stream %llu: %s", static_cast<unsigned long long>(id), error ? error->message : "warning");
        if (error)
            g_error_free(error);
        return;
    }
    case GST_MESSAGE_LATENCY:
        // An element's delay has changed, so the pipeline works out the total again to keep the
        // sink in time.
        gst_bin_recalculate_latency(GST_BIN(m_pipeline));
        return;
    case GST_MESSAGE_CLOCK_LOST:
        // Going through PAUSED makes the pipeline choose a new clock on its way back to PLAYING.
        gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
        return;
    default:
        return;
    }
}

std::unique_ptr<MediaPlayer> GstMediaPlayerService::createPlayer()
{
    return std::make_unique<GstMediaPlayer>();
}

} // namespace linux_
} // namespace velmora::platform
