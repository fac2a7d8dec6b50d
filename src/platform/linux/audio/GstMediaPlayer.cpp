// SPDX-License-Identifier: GPL-3.0-or-later
// The player's life: requests, teardown, failures and reports. All of it runs
// on the main thread, from the main loop (the bus watches included); it never
// waits for a streaming thread. What a pipeline's streaming threads do is in
// GstPipelineAssembly.cpp, and they speak to this side only through the
// stream's atomics and messages on its bus.
#include "platform/linux/audio/GstMediaPlayer.h"

#include "platform/Log.h"
#include "platform/linux/audio/GstPipelineAssembly.h"

#include <QMetaObject>

#include <gst/gst.h>

#include <malloc.h>

#include <mutex>
#include <utility>
#include <vector>

namespace velmora::platform {

std::unique_ptr<MediaPlayerService> MediaPlayerService::makeDefault()
{
    return std::make_unique<linux_::GstMediaPlayerService>();
}

namespace linux_ {

namespace {

// Pipelines that exist in the process (main thread only).
int pipelines = 0;

QString factoryName(GstObject* object)
{
    GstElementFactory* factory = GST_IS_ELEMENT(object) ? gst_element_get_factory(GST_ELEMENT(object)) : nullptr;
    return QString::fromUtf8(factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : GST_OBJECT_NAME(object));
}

} // namespace

// Pipelines that may not be torn down yet, whichever player started them: a
// souphttpsrc torn down while libsoup takes in the reply's head crashes in
// libsoup's own thread (libsoup 3.2, tools/soup-churn). Each is silenced (its
// data goes nowhere) and watched until an event of its own says that libsoup
// is past that window: the head taken in ("http-headers"), the first body
// bytes, or the request's end (an error: refused, timed out, closed). None is
// ever torn down by age. It lives as long as the process and is never
// destroyed, so a pipeline still in the window when the program ends is left
// to the process's exit instead of being torn down in it.
class GstMediaPlayer::Retirement {
public:
    static Retirement& instance()
    {
        static auto* retirement = new Retirement; // never destroyed (see above)
        return *retirement;
    }

    int count() const { return int(m_streams.size()); }

    void adopt(GstStream* stream)
    {
        m_streams.push_back(stream);
        GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(stream->pipeline));
        // The player's watch goes; what it had not yet seen stays queued for ours.
        gst_bus_remove_watch(bus);
        gst_bus_add_watch_full(bus, G_PRIORITY_DEFAULT, &Retirement::busMessage, stream, nullptr);
        gst_object_unref(bus);
    }

    void listen(GstMediaPlayer* player) { m_players.push_back(player); }
    void forget(GstMediaPlayer* player) { std::erase(m_players, player); }

private:
    static int busMessage(GstBus*, GstMessage* message, void* data)
    {
        auto* stream = static_cast<GstStream*>(data);
        if (pastTheHead(stream, message))
            instance().release(stream); // removes this watch: nothing of the stream is used afterwards
        return G_SOURCE_CONTINUE;
    }

    static bool pastTheHead(GstStream* stream, GstMessage* message)
    {
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
            return GST_MESSAGE_SRC(message) == GST_OBJECT(stream->source);
        case GST_MESSAGE_EOS:
            return true;
        case GST_MESSAGE_ELEMENT:
            return gst_message_has_name(message, "http-headers");
        case GST_MESSAGE_APPLICATION:
            return gst_message_has_name(message, settledMessage);
        default:
            return false;
        }
    }

    void release(GstStream* stream)
    {
        std::erase(m_streams, stream);
        tearDown(stream);
        // A player that waits for room may start its stream now.
        for (GstMediaPlayer* player : m_players)
            player->applyLater();
    }

    std::vector<GstStream*> m_streams;
    std::vector<GstMediaPlayer*> m_players;
};

GstMediaPlayer::GstMediaPlayer()
{
    m_silence.setSingleShot(true);
    m_silence.setInterval(silenceBoundMs);
    QObject::connect(&m_silence, &QTimer::timeout, &m_context, [this] { silenceBoundPassed(); });
    Retirement::instance().listen(this);
}

GstMediaPlayer::~GstMediaPlayer()
{
    Retirement::instance().forget(this);
    // As on a stop: a stream still taking in its head retires, also at the
    // program's end.
    if (GstStream* stream = std::exchange(m_live, nullptr))
        retire(stream);
}

bool GstMediaPlayer::ensureInitialised()
{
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
        registerFormatPreferences();
        return true;
    }();
    return initialised;
}

bool GstMediaPlayer::isRendering() const
{
    return m_current != 0 && m_live && m_live->id == m_current && m_live->rendering;
}

StreamId GstMediaPlayer::play(const QUrl& url, bool observeTitles, const QString& name)
{
    if (GstStream* replaced = std::exchange(m_live, nullptr))
        retire(replaced);
    m_silence.stop();
    const StreamId id = ++m_generation;
    m_current = id;
    m_wanted = Request{id, url, observeTitles, name};
    applyLater();
    return id;
}

void GstMediaPlayer::stop()
{
    m_wanted.reset();
    m_silence.stop();
    if (GstStream* replaced = std::exchange(m_live, nullptr))
        retire(replaced);
    m_current = 0;
}

QStringList GstMediaPlayer::pipelineElements() const
{
    return m_live ? elementFactories(GST_BIN(m_live->pipeline)) : QStringList();
}

int GstMediaPlayer::pipelineCount() const
{
    return Retirement::instance().count() + (m_live ? 1 : 0);
}

void GstMediaPlayer::applyLater()
{
    if (m_applyQueued)
        return;
    m_applyQueued = true;
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            m_applyQueued = false;
            apply();
        },
        Qt::QueuedConnection);
}

void GstMediaPlayer::apply()
{
    if (!m_wanted || m_live || Retirement::instance().count() >= maxRetiring)
        return;
    const Request request = *m_wanted;
    m_wanted.reset();
    if (!ensureInitialised()) {
        failLater(request.id, QStringLiteral("GStreamer cannot start"));
        return;
    }
    QString error;
    m_live = start(request, &error);
    if (!m_live)
        failLater(request.id, QStringLiteral("cannot start: ") + error);
}

GstStream* GstMediaPlayer::start(const Request& request, QString* error)
{
    const QUrl& url = request.url;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
        *error = QStringLiteral("not an http(s) address: %1").arg(url.toDisplayString());
        return nullptr;
    }
    GstElement* source = makeElement("souphttpsrc", error);
    GstElement* sink = source ? makeSink(request.name.toUtf8(), error) : nullptr;
    if (!sink) {
        if (source)
            gst_object_unref(source);
        return nullptr;
    }

    auto* stream = new GstStream;
    ++pipelines;
    stream->player = this;
    stream->id = request.id;
    stream->observeTitles = request.observeTitles;
    stream->name = request.name.toUtf8();
    stream->pipeline = gst_pipeline_new(nullptr);
    stream->source = source;
    stream->sink = sink;

    // No retries: a stream that breaks is over, and the owner decides what
    // follows. Without iradio-mode the server is not asked for titles at all.
    const QByteArray location = url.toString(QUrl::FullyEncoded).toUtf8();
    g_object_set(source, "location", location.constData(), "iradio-mode", gboolean(request.observeTitles), "retries",
                 0, nullptr);
    beginPipeline(stream);

    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(stream->pipeline));
    gst_bus_add_watch_full(bus, G_PRIORITY_DEFAULT, &GstMediaPlayer::busMessage, stream, nullptr);
    gst_object_unref(bus);

    // The sinks open their outputs on the way to READY, within this call.
    const GstStateChangeReturn started = gst_element_set_state(stream->pipeline, GST_STATE_PLAYING);
    const QString missing = missingOutput(sink);
    if (!missing.isEmpty()) {
        failLater(request.id, QStringLiteral("no audio output: ") + missing);
    } else if (started == GST_STATE_CHANGE_FAILURE) {
        // The element that refused has posted its error, which names the
        // cause; this comes after it on the same bus, for an element that
        // posted none.
        gst_element_post_message(stream->pipeline,
                                 gst_message_new_application(GST_OBJECT(stream->pipeline),
                                                             gst_structure_new_empty(startFailedMessage)));
    }
    return stream;
}

void GstMediaPlayer::retire(GstStream* stream)
{
    stream->retiring.store(true);
    // The head taken in, the request over, or the first bytes with the
    // pipeline assembled: libsoup is past the dangerous window.
    if (stream->headArrived || stream->requestOver || stream->settled.load()) {
        tearDown(stream);
        return;
    }
    Retirement::instance().adopt(stream);
}

void GstMediaPlayer::tearDown(GstStream* stream)
{
    // No assembly may be under way on a streaming thread while the pipeline
    // goes down; one that starts later sees `retiring` and adds nothing.
    stream->retiring.store(true);
    { const std::lock_guard<std::mutex> waitForAssembly(stream->assembly); }
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(stream->pipeline));
    gst_bus_remove_watch(bus);
    gst_bus_set_flushing(bus, TRUE);
    gst_object_unref(bus);
    gst_element_set_state(stream->pipeline, GST_STATE_NULL);
    gst_object_unref(stream->pipeline);
    if (stream->format)
        gst_caps_unref(stream->format);
    delete stream;
    if (--pipelines == 0) {
        // A pipeline leaves many small blocks behind; give the free pages back
        // so that a stopped radio costs what it did before it played.
        QTimer::singleShot(0, [] {
            if (pipelines == 0)
                malloc_trim(0);
        });
    }
}

void GstMediaPlayer::silenceBoundPassed()
{
    if (!m_live || m_live->id != m_current || m_live->rendering)
        return;
    fail(m_current, QStringLiteral("no audio %1 s after the head arrived").arg(silenceBoundMs / 1000));
}

void GstMediaPlayer::failLater(StreamId id, const QString& reason)
{
    QMetaObject::invokeMethod(
        &m_context, [this, id, reason] { fail(id, reason); }, Qt::QueuedConnection);
}

void GstMediaPlayer::fail(StreamId id, const QString& reason)
{
    // One broken stream posts a cascade (the cause, then "internal data
    // stream error", then an end): the first counts, once per stream.
    if (id == 0 || id != m_current || id == m_failed)
        return;
    m_failed = id;
    if (m_live && m_live->id == id)
        m_live->rendering = false;
    m_silence.stop();
    qCWarning(lcVelmora).noquote() << "stream" << id << "failed:" << reason;
    if (onFailure)
        onFailure(id);
}

int GstMediaPlayer::busMessage(GstBus*, GstMessage* message, void* data)
{
    auto* stream = static_cast<GstStream*>(data);
    // The handler may stop or replace the stream, which removes this watch and
    // frees the stream: nothing of it is used afterwards.
    stream->player->handle(stream, message);
    return G_SOURCE_CONTINUE;
}

void GstMediaPlayer::handle(GstStream* stream, GstMessage* message)
{
    const StreamId id = stream->id;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        QString reason = QString::fromUtf8(error ? error->message : "unknown error");
        if (debug && *debug)
            reason += QStringLiteral(" (%1)").arg(QString::fromUtf8(debug));
        if (error)
            g_error_free(error);
        g_free(debug);
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(stream->source))
            stream->requestOver = true;
        // The output's own failure (the sound server gone, the device lost)
        // says which output is missing.
        if (isWithin(GST_MESSAGE_SRC(message), stream->sink))
            reason = QStringLiteral("no audio output: %1: %2").arg(factoryName(GST_MESSAGE_SRC(message)), reason);
        fail(id, reason);
        return;
    }
    case GST_MESSAGE_EOS:
        stream->requestOver = true;
        fail(id, QStringLiteral("the stream ended"));
        return;
    case GST_MESSAGE_ELEMENT:
        if (gst_message_has_name(message, "http-headers") && !stream->headArrived) {
            stream->headArrived = true;
            // From the head on, audio has `silenceBoundMs` to reach the sink.
            if (!stream->rendering && m_failed != id)
                m_silence.start();
        }
        return;
    case GST_MESSAGE_STATE_CHANGED: {
        if (GST_MESSAGE_SRC(message) != GST_OBJECT(stream->pipeline))
            return;
        GstState oldState, newState;
        gst_message_parse_state_changed(message, &oldState, &newState, nullptr);
        if (newState == GST_STATE_PLAYING) {
            // The pipeline reaches PLAYING only after the sink has pre-rolled
            // its first buffer, which it now renders.
            if (m_failed == id)
                return;
            stream->rendering = true;
            m_silence.stop();
            if (lcVelmora().isDebugEnabled()) {
                qCDebug(lcVelmora).noquote() << "stream" << id << "plays through"
                                             << elementFactories(GST_BIN(stream->pipeline)).join(QLatin1String(" ! "));
            }
            if (onRendering)
                onRendering(id);
        } else if (oldState == GST_STATE_PLAYING) {
            stream->rendering = false;
        }
        return;
    }
    case GST_MESSAGE_APPLICATION: {
        if (gst_message_has_name(message, startFailedMessage)) {
            fail(id, QStringLiteral("cannot start playing"));
            return;
        }
        if (!gst_message_has_name(message, titleMessage) || !stream->observeTitles)
            return;
        // Every announcement goes on; Player drops the repeats.
        const QString text = QString::fromUtf8(gst_structure_get_string(gst_message_get_structure(message), "title"));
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
        gst_bin_recalculate_latency(GST_BIN(stream->pipeline));
        return;
    case GST_MESSAGE_CLOCK_LOST:
        gst_element_set_state(stream->pipeline, GST_STATE_PAUSED);
        gst_element_set_state(stream->pipeline, GST_STATE_PLAYING);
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
