// The player's life: requests, teardown, failures and reports. All of it runs
// on the main thread, from the main loop (the bus watches included); it never
// waits for a streaming thread. What a pipeline's streaming threads do is in
// GstPipelineAssembly.cpp, and they speak to this side only through the
// stream's atomics and messages on its bus.
#include "platform/linux/audio/GstMediaPlayer.h"

#include "platform/Log.h"
#include "platform/linux/audio/GstPipelineAssembly.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include <gst/gst.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <utility>

namespace velmora::platform {

std::unique_ptr<MediaPlayerService> MediaPlayerService::makeDefault()
{
    return std::make_unique<linux_::GstMediaPlayerService>();
}

namespace linux_ {

namespace {

// A retiring pipeline that never got its first bytes is torn down once its
// request has been out this long, or its head arrived this long ago: by then
// libsoup is done with the reply's head.
constexpr qint64 quietBeforeHeadMs = 1000;
constexpr qint64 quietAfterHeadMs = 500;
constexpr int reapIntervalMs = 100;

} // namespace

GstMediaPlayer::GstMediaPlayer()
{
    m_silence.setSingleShot(true);
    m_silence.setInterval(silenceBoundMs);
    QObject::connect(&m_silence, &QTimer::timeout, &m_context, [this] { silenceBoundPassed(); });
    m_reaper.setInterval(reapIntervalMs);
    QObject::connect(&m_reaper, &QTimer::timeout, &m_context, [this] { reap(); });
}

GstMediaPlayer::~GstMediaPlayer()
{
    // At the program's end nothing is left to race with: all goes now.
    if (m_live)
        destroy(m_live);
    for (GstStream* stream : m_retiring)
        destroy(stream);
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
    m_failed = false;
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
    return int(m_retiring.size()) + (m_live ? 1 : 0);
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
    if (!m_wanted || m_live || int(m_retiring.size()) >= maxRetiring)
        return;
    const Request request = *m_wanted;
    m_wanted.reset();
    if (!ensureInitialised()) {
        failLater(request.id);
        return;
    }
    QString error;
    m_live = start(request, &error);
    if (!m_live) {
        qCWarning(lcVelmora).noquote() << "stream" << request.id << "cannot start:" << error;
        failLater(request.id);
    }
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
    GstElement* sink = source ? makeSink(error) : nullptr;
    if (!sink) {
        if (source)
            gst_object_unref(source);
        return nullptr;
    }

    auto* stream = new GstStream;
    stream->player = this;
    stream->id = request.id;
    stream->observeTitles = request.observeTitles;
    stream->name = request.name.toUtf8();
    stream->pipeline = gst_pipeline_new(nullptr);
    stream->source = source;
    stream->sink = sink;
    stream->age.start();

    // No retries: a stream that breaks is over, and the owner decides what
    // follows. Without iradio-mode the server is not asked for titles at all.
    const QByteArray location = url.toString(QUrl::FullyEncoded).toUtf8();
    g_object_set(source, "location", location.constData(), "iradio-mode", gboolean(request.observeTitles), "retries",
                 0, nullptr);
    beginPipeline(stream);

    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(stream->pipeline));
    gst_bus_add_watch_full(bus, G_PRIORITY_DEFAULT, &GstMediaPlayer::busMessage, stream, nullptr);
    gst_object_unref(bus);

    if (gst_element_set_state(stream->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        qCWarning(lcVelmora) << "stream" << request.id << "cannot start playing";
        failLater(request.id);
    }
    return stream;
}

void GstMediaPlayer::retire(GstStream* stream)
{
    stream->retiring.store(true);
    if (stream->settled.load()) {
        destroy(stream);
        return;
    }
    m_retiring.push_back(stream);
    if (!m_reaper.isActive())
        m_reaper.start();
}

void GstMediaPlayer::reap()
{
    for (auto it = m_retiring.begin(); it != m_retiring.end();) {
        GstStream* stream = *it;
        const bool quiet = stream->sinceHead.isValid() ? stream->sinceHead.elapsed() >= quietAfterHeadMs
                                                       : stream->age.elapsed() >= quietBeforeHeadMs;
        if (stream->settled.load() || quiet) {
            it = m_retiring.erase(it);
            destroy(stream);
        } else {
            ++it;
        }
    }
    if (m_retiring.empty())
        m_reaper.stop();
    apply();
}

void GstMediaPlayer::destroy(GstStream* stream)
{
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(stream->pipeline));
    gst_bus_remove_watch(bus);
    gst_bus_set_flushing(bus, TRUE);
    gst_object_unref(bus);
    gst_element_set_state(stream->pipeline, GST_STATE_NULL);
    gst_object_unref(stream->pipeline);
    if (stream->format)
        gst_caps_unref(stream->format);
    delete stream;
    if (!m_live && m_retiring.empty() && !m_wanted) {
        // A pipeline leaves many small blocks behind; give the free pages back
        // so that a stopped radio costs what it did before it played.
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                if (!m_live && m_retiring.empty())
                    malloc_trim(0);
            },
            Qt::QueuedConnection);
    }
}

void GstMediaPlayer::silenceBoundPassed()
{
    if (!m_live || m_live->id != m_current || m_live->rendering || m_failed)
        return;
    qCWarning(lcVelmora, "stream %llu failed: no audio %d s after the head arrived",
              static_cast<unsigned long long>(m_current), silenceBoundMs / 1000);
    fail(m_current);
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
    if (m_live && m_live->id == id)
        m_live->rendering = false;
    m_silence.stop();
    if (m_failed)
        return;
    m_failed = true;
    if (onFailure)
        onFailure(id);
}

int GstMediaPlayer::busMessage(GstBus*, GstMessage* message, void* data)
{
    auto* stream = static_cast<GstStream*>(data);
    GstMediaPlayer* player = stream->player;
    // The handler may stop or replace the stream, which removes this watch and
    // frees the stream: nothing of it is used afterwards.
    if (stream->retiring.load())
        player->handleRetiring(stream, message);
    else
        player->handle(stream, message);
    return G_SOURCE_CONTINUE;
}

void GstMediaPlayer::handleRetiring(GstStream* stream, GstMessage* message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ELEMENT:
        if (gst_message_has_name(message, "http-headers"))
            stream->sinceHead.start();
        return;
    case GST_MESSAGE_APPLICATION:
        if (gst_message_has_name(message, settledMessage))
            reap();
        return;
    default:
        return;
    }
}

void GstMediaPlayer::handle(GstStream* stream, GstMessage* message)
{
    const StreamId id = stream->id;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        if (!m_failed) {
            qCWarning(lcVelmora, "stream %llu failed: %s (%s)", static_cast<unsigned long long>(id),
                      error ? error->message : "unknown error", debug ? debug : "");
        }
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
    case GST_MESSAGE_ELEMENT:
        if (gst_message_has_name(message, "http-headers") && !stream->sinceHead.isValid()) {
            stream->sinceHead.start();
            // From the head on, audio has `silenceBoundMs` to reach the sink.
            if (!stream->rendering && !m_failed)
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
            if (m_failed)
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
