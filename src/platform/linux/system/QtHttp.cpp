#include "platform/linux/system/QtHttp.h"

#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <algorithm>
#include <array>

namespace velmora::platform {

std::unique_ptr<Http> Http::makeDefault() { return std::make_unique<linux_::QtHttp>(); }

namespace linux_ {
namespace {

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// Errors that Qt derives from the status code of a complete HTTP response.
// They are answers, not failures: the body came and is the caller's to judge.
bool isStatusError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError: // 400
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false; // transport and protocol failures, time-outs, cancellation
    }
}

// One transfer. It owns its reply; every path out (finish, cancel) drops the
// reply's connections before anything else, so no callback can follow.
class Transfer : public std::enable_shared_from_this<Transfer> {
public:
    explicit Transfer(HttpStreamCallbacks callbacks) : m_callbacks(std::move(callbacks)) {}

    // Until it finishes or is cancelled the transfer keeps itself alive, so a
    // caller may drop its handle and still get its callbacks.
    void hold() { m_self = shared_from_this(); }

    void start(QNetworkReply* reply, std::chrono::milliseconds deadline)
    {
        hold();
        m_reply = reply;
        auto weak = weak_from_this();
        // Qt's own time-out only notices silence; a server that trickles bytes
        // (a stream whose first metadata block never comes, a record at one
        // byte a second) is cut off here.
        m_deadline = Scheduler::shared().callAfter(deadline, [weak] {
            if (auto self = weak.lock())
                self->expire();
        });
        m_connections = {
            QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                             [weak] {
                                 if (auto self = weak.lock())
                                     self->deliverHead(false);
                             }),
            QObject::connect(reply, &QNetworkReply::readyRead, reply,
                             [weak] {
                                 if (auto self = weak.lock())
                                     self->deliverBody();
                             }),
            QObject::connect(reply, &QNetworkReply::finished, reply,
                             [weak] {
                                 if (auto self = weak.lock())
                                     self->finish();
                             }),
        };
    }

    void fail(const QString& message)
    {
        if (m_done)
            return;
        finishWith(HttpError{false, message});
    }

    void cancel()
    {
        if (m_done)
            return;
        auto keep = shared_from_this();
        m_done = true;
        m_callbacks = {};
        dropDeadline();
        dropReply(true);
        m_self.reset();
    }

private:
    void expire()
    {
        m_deadline = 0;
        if (m_done)
            return;
        finishWith(HttpError{true, QStringLiteral("the transfer passed its deadline")}, ReplyEnd::abort);
    }

    void dropDeadline()
    {
        if (m_deadline)
            Scheduler::shared().cancel(std::exchange(m_deadline, 0));
    }

    void dropReply(bool abort)
    {
        if (!m_reply)
            return;
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        // Only our own connections: Qt's internal ones carry the abort to the
        // connection itself, which must close.
        for (const auto& connection : m_connections)
            QObject::disconnect(connection);
        if (abort)
            reply->abort();
        reply->deleteLater();
    }

    void deliverHead(bool final)
    {
        if (m_done || m_headDelivered || !m_reply)
            return;
        const QVariant statusValue = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!statusValue.isValid())
            return; // no HTTP head yet (or none at all)
        const int status = statusValue.toInt();
        if (!final && isRedirect(status) && m_reply->hasRawHeader("Location"))
            return; // Qt follows it; the head that counts comes next
        m_headDelivered = true;
        HttpHead head;
        head.statusCode = status;
        head.headers = m_reply->rawHeaderPairs();
        auto keep = shared_from_this();
        // A copy: the callback may cancel, which drops the stored callbacks.
        if (auto onHead = m_callbacks.onHead)
            onHead(head);
    }

    void deliverBody()
    {
        deliverHead(false);
        auto keep = shared_from_this();
        while (!m_done && m_reply && m_headDelivered && m_reply->bytesAvailable() > 0) {
            const QByteArray data = m_reply->read(m_reply->bytesAvailable());
            if (data.isEmpty())
                break;
            if (auto onData = m_callbacks.onData)
                onData(data);
        }
    }

    void finish()
    {
        if (m_done || !m_reply)
            return;
        auto keep = shared_from_this();
        const QNetworkReply::NetworkError error = m_reply->error();
        const bool answered = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (error == QNetworkReply::NoError || (answered && isStatusError(error))) {
            deliverHead(true);
            deliverBody();
            if (m_done)
                return;
            if (m_headDelivered) {
                finishWith(std::nullopt);
                return;
            }
        }
        HttpError failure;
        failure.timedOut = error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError;
        failure.message = m_reply->errorString();
        finishWith(failure);
    }

    enum class ReplyEnd { finished, abort };

    void finishWith(const std::optional<HttpError>& error, ReplyEnd reply = ReplyEnd::finished)
    {
        // Alive until the callback returns: m_self may be the last owner.
        auto keep = shared_from_this();
        m_done = true;
        auto onFinish = std::move(m_callbacks.onFinish);
        m_callbacks = {};
        dropDeadline();
        dropReply(reply == ReplyEnd::abort);
        m_self.reset();
        if (onFinish)
            onFinish(error);
    }

    HttpStreamCallbacks m_callbacks;
    QNetworkReply* m_reply = nullptr;
    bool m_headDelivered = false;
    bool m_done = false;
    std::shared_ptr<Transfer> m_self;
    std::array<QMetaObject::Connection, 3> m_connections;
    Scheduler::Token m_deadline = 0;
};

} // namespace

QtHttp::QtHttp() : m_context(std::make_unique<QObject>()) {}

QtHttp::~QtHttp() { delete m_session.data(); }

QNetworkAccessManager& QtHttp::session()
{
    if (!m_session) {
        // Owned by the application object, so that it goes before Qt's own
        // teardown rather than at static destruction after it.
        m_session = new QNetworkAccessManager(QCoreApplication::instance());
        // Nothing is kept between runs: Qt's cookie jar lives in memory only,
        // and without a cache object nothing is written to disk.
        m_session->setCache(nullptr);
        m_session->setTransferTimeout(int(sessionTimeout.count()));
        m_session->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return *m_session;
}

Cancellable QtHttp::stream(const HttpRequest& request, HttpStreamCallbacks callbacks)
{
    auto transfer = std::make_shared<Transfer>(std::move(callbacks));
    const QString scheme = request.url.scheme();
    if (!request.url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || request.url.host().isEmpty()) {
        // Never from inside this call: the caller may not have its handle yet.
        transfer->hold();
        std::weak_ptr<Transfer> weak = transfer;
        const QString text = request.url.toString();
        QMetaObject::invokeMethod(
            m_context.get(),
            [weak, text] {
                if (auto self = weak.lock())
                    self->fail(QStringLiteral("not an http(s) address: ") + text);
            },
            Qt::QueuedConnection);
        return Cancellable([transfer] { transfer->cancel(); });
    }

    QNetworkRequest qrequest(request.url);
    for (const auto& [name, value] : request.headers)
        qrequest.setRawHeader(name, value);
    std::chrono::milliseconds timeout = sessionTimeout;
    if (request.timeout.count() > 0)
        timeout = std::min(timeout, request.timeout);
    qrequest.setTransferTimeout(int(timeout.count()));
    qrequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    std::chrono::milliseconds deadline = sessionTimeout;
    if (request.deadline.count() > 0)
        deadline = std::min(deadline, request.deadline);

    QNetworkReply* reply = session().get(qrequest);
    reply->setReadBufferSize(request.readBufferSize > 0 ? request.readBufferSize : defaultReadBufferSize);
    transfer->start(reply, deadline);
    return Cancellable([transfer] { transfer->cancel(); });
}

} // namespace linux_
} // namespace velmora::platform
