// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/system/QtHttp.h"

#include "platform/Scheduler.h"
#include "platform/linux/system/HttpWire.h"
#include "platform/linux/system/TlsTrust.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace velmora::platform {

std::unique_ptr<Http> Http::makeDefault() { return std::make_unique<linux_::QtHttp>(); }

namespace linux_ {
namespace {

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// One transfer, with its own connection. Every path out (finish, cancel)
// closes the socket at once and drops its connections before anything else,
// so no callback can follow.
class Transfer : public std::enable_shared_from_this<Transfer> {
public:
    Transfer(HttpStreamCallbacks callbacks, HttpHeaders headers, std::chrono::milliseconds stall, qint64 readBufferSize)
        : m_callbacks(std::move(callbacks)), m_headers(std::move(headers)), m_readBufferSize(readBufferSize)
    {
        m_stall.setSingleShot(true);
        m_stall.setInterval(stall);
    }

    ~Transfer() { dropSocket(); }

    // Until it finishes or is cancelled the transfer keeps itself alive, so a
    // caller may drop its handle and still get its callbacks.
    void hold() { m_self = shared_from_this(); }

    void start(const QUrl& url, std::chrono::milliseconds deadline)
    {
        hold();
        auto weak = weak_from_this();
        // The stall timer only notices silence; a server that trickles bytes
        // (a stream whose first metadata block never comes, a record at one
        // byte a second, a head that never ends) is cut off here.
        m_deadline = Scheduler::shared().callAfter(deadline, [weak] {
            if (auto self = weak.lock())
                self->expire();
        });
        QObject::connect(&m_stall, &QTimer::timeout, &m_stall, [weak] {
            if (auto self = weak.lock())
                self->finishWith(HttpError{true, QStringLiteral("the server sent nothing for %1 ms")
                                                     .arg(self->m_stall.interval())});
        });
        connectTo(url);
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
        endEverything();
    }

private:
    enum class Phase { head, body, ended };
    enum class Framing { untilClose, length, chunked };

    void expire()
    {
        m_deadline = 0;
        finishWith(HttpError{true, QStringLiteral("the transfer passed its deadline")});
    }

    void connectTo(const QUrl& url)
    {
        dropSocket();
        m_url = url;
        m_phase = Phase::head;
        m_in.clear();
        m_headBytes = 0;
        // Owned by the application object as well, so that a socket whose
        // deleteLater() comes after the event loop has ended still goes. A
        // plain transfer gets a plain socket: a QSslSocket, even unencrypted,
        // loads and starts the TLS library.
        QSslSocket* tls = secure() ? new QSslSocket(QCoreApplication::instance()) : nullptr;
        QTcpSocket* socket = tls ? tls : new QTcpSocket(QCoreApplication::instance());
        m_socket = socket;
        // The socket holds at most this much unread, so a flood is read
        // piece by piece rather than collected.
        socket->setReadBufferSize(m_readBufferSize);
        auto weak = weak_from_this();
        using Member = void (Transfer::*)();
        auto on = [weak](Member member) {
            return [weak, member] {
                if (auto self = weak.lock())
                    (self.get()->*member)();
            };
        };
        QObject::connect(socket, &QTcpSocket::connected, &m_stall, on(&Transfer::sendRequestIfPlain));
        QObject::connect(socket, &QTcpSocket::readyRead, &m_stall, on(&Transfer::readAvailable));
        QObject::connect(socket, &QTcpSocket::disconnected, &m_stall, on(&Transfer::closedByServer));
        QObject::connect(socket, &QTcpSocket::errorOccurred, &m_stall, on(&Transfer::socketFailed));
        if (tls) {
            QObject::connect(tls, &QSslSocket::encrypted, &m_stall, on(&Transfer::sendRequest));
            QObject::connect(tls, &QSslSocket::sslErrors, &m_stall, [weak](const QList<QSslError>& errors) {
                // Never ignored: the handshake fails; the reasons go into its message.
                if (auto self = weak.lock())
                    for (const QSslError& error : errors)
                        self->m_tlsErrors.append(error.errorString());
            });
            if (const auto& authorities = trustedAuthorities()) {
                QSslConfiguration configuration = tls->sslConfiguration();
                configuration.setCaCertificates(*authorities);
                tls->setSslConfiguration(configuration);
            }
        }
        m_stall.start();
        const quint16 port = quint16(url.port(tls ? 443 : 80));
        if (tls)
            tls->connectToHostEncrypted(url.host(), port);
        else
            socket->connectToHost(url.host(), port);
    }

    bool secure() const { return m_url.scheme() == QLatin1String("https"); }

    void sendRequestIfPlain()
    {
        if (!secure())
            sendRequest();
    }

    void sendRequest()
    {
        if (m_done || !m_socket)
            return;
        QByteArray target = m_url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
        if (target.isEmpty())
            target = "/";
        QByteArray host = m_url.host(QUrl::FullyEncoded).toLatin1();
        if (host.contains(':'))
            host = '[' + host + ']';
        if (m_url.port() >= 0)
            host += ':' + QByteArray::number(m_url.port());
        QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
        auto has = [this](const char* name) {
            return std::any_of(m_headers.begin(), m_headers.end(),
                               [name](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
        };
        if (!has("User-Agent"))
            request += "User-Agent: Mozilla/5.0\r\n";
        // The body as the server has it: nothing to inflate, so no
        // decompression bomb either.
        if (!has("Accept-Encoding"))
            request += "Accept-Encoding: identity\r\n";
        for (const auto& [name, value] : m_headers) {
            if (name.contains('\n') || name.contains('\r') || value.contains('\n') || value.contains('\r'))
                continue; // a header may not add lines of its own
            request += name + ": " + value + "\r\n";
        }
        request += "Connection: close\r\n\r\n";
        m_socket->write(request);
    }

    void readAvailable()
    {
        auto keep = shared_from_this();
        while (!m_done && m_socket && m_socket->bytesAvailable() > 0) {
            const QByteArray data = m_socket->read(std::max<qint64>(m_readBufferSize, 1));
            if (data.isEmpty())
                break;
            m_stall.start();
            take(data);
        }
    }

    void take(const QByteArray& data)
    {
        if (m_phase == Phase::head) {
            const qsizetype searched = std::max<qsizetype>(m_in.size() - 3, 0);
            m_in += data;
            const auto end = findHeadEnd(m_in, searched);
            if (!end) {
                if (m_headBytes + m_in.size() > maxResponseHeadBytes)
                    fail(QStringLiteral("the response head is larger than %1 bytes").arg(maxResponseHeadBytes));
                return;
            }
            m_headBytes += end->first + end->second;
            if (m_headBytes > maxResponseHeadBytes) {
                fail(QStringLiteral("the response head is larger than %1 bytes").arg(maxResponseHeadBytes));
                return;
            }
            const QByteArray rest = m_in.mid(end->first + end->second);
            const auto head = parseResponseHead(m_in.left(end->first));
            m_in.clear();
            if (!head) {
                fail(QStringLiteral("the server's reply is not HTTP"));
                return;
            }
            const QTcpSocket* const connection = m_socket;
            takeHead(*head);
            // After a redirect the rest belongs to the old connection.
            if (!rest.isEmpty() && !m_done && m_socket && m_socket == connection)
                take(rest);
            return;
        }
        if (m_phase == Phase::body)
            takeBody(data);
    }

    void takeHead(const ResponseHead& head)
    {
        if (head.status >= 100 && head.status < 200) {
            if (head.status == 101)
                fail(QStringLiteral("the server switched protocols unasked"));
            return; // informational: the real head follows, within the same bound
        }
        HttpHead reply;
        reply.statusCode = head.status;
        reply.headers = head.headers;
        if (isRedirect(head.status)) {
            if (const auto location = reply.header("Location")) {
                followRedirect(*location);
                return;
            }
        }
        const auto transferEncoding = reply.header("Transfer-Encoding");
        m_framing = Framing::untilClose;
        if (transferEncoding) {
            const QList<QByteArray> codings = transferEncoding->toLower().split(',');
            if (trimmedSpaces(codings.back()) == "chunked")
                m_framing = Framing::chunked;
        } else {
            std::optional<QByteArray> length;
            for (const auto& [name, value] : reply.headers) {
                if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
                    continue;
                if (!isDigits(value) || value.size() > 18 || (length && *length != value)) {
                    fail(QStringLiteral("the reply's Content-Length is not one number"));
                    return;
                }
                length = value;
            }
            if (length) {
                m_framing = Framing::length;
                m_left = length->toLongLong();
            }
        }
        if (head.status == 204 || head.status == 304) {
            m_framing = Framing::length;
            m_left = 0;
        }
        m_phase = Phase::body;
        // A copy: the callback may cancel, which drops the stored callbacks.
        if (auto onHead = m_callbacks.onHead)
            onHead(reply);
        if (!m_done && m_framing == Framing::length && m_left == 0)
            finishWith(std::nullopt);
    }

    void followRedirect(const QByteArray& location)
    {
        const QUrl next = m_url.resolved(QUrl::fromEncoded(location));
        const QString scheme = next.scheme();
        if (!next.isValid() || next.host().isEmpty()
            || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            fail(QStringLiteral("a redirect to an address that is not http(s): ") + next.toString());
            return;
        }
        if (secure() && scheme == QLatin1String("http")) {
            fail(QStringLiteral("a redirect from https to http refused: ") + next.toString());
            return;
        }
        if (++m_redirects > maxRedirects) {
            fail(QStringLiteral("more than %1 redirects").arg(maxRedirects));
            return;
        }
        connectTo(next.adjusted(QUrl::RemoveFragment));
    }

    void takeBody(const QByteArray& data)
    {
        QByteArray body;
        bool ended = false;
        switch (m_framing) {
        case Framing::untilClose:
            body = data;
            break;
        case Framing::length: {
            // Anything after the announced length is not the body.
            const qint64 n = std::min<qint64>(m_left, data.size());
            body = data.left(qsizetype(n));
            m_left -= n;
            ended = m_left == 0;
            break;
        }
        case Framing::chunked:
            if (const auto error = m_chunks.feed(data, &body)) {
                fail(*error);
                return;
            }
            ended = m_chunks.ended();
            break;
        }
        if (!body.isEmpty()) {
            if (auto onData = m_callbacks.onData)
                onData(body);
        }
        if (ended && !m_done)
            finishWith(std::nullopt);
    }

    void closedByServer()
    {
        if (m_done || !m_socket)
            return;
        auto keep = shared_from_this();
        readAvailable(); // what came before the close is still the reply's
        if (m_done)
            return;
        if (m_phase == Phase::body && m_framing == Framing::untilClose)
            finishWith(std::nullopt);
        else if (m_phase == Phase::head)
            fail(QStringLiteral("the server closed the connection before its reply was whole"));
        else
            fail(QStringLiteral("the server closed the connection before the body's end"));
    }

    void socketFailed()
    {
        if (m_done || !m_socket)
            return;
        if (m_socket->error() == QAbstractSocket::RemoteHostClosedError) {
            closedByServer();
            return;
        }
        QString message = m_socket->errorString();
        if (!m_tlsErrors.isEmpty())
            message += QStringLiteral(": ") + m_tlsErrors.join(QStringLiteral("; "));
        fail(message);
    }

    void finishWith(const std::optional<HttpError>& error)
    {
        if (m_done)
            return;
        // Alive until the callback returns: m_self may be the last owner.
        auto keep = shared_from_this();
        m_done = true;
        auto onFinish = std::move(m_callbacks.onFinish);
        m_callbacks = {};
        endEverything();
        if (onFinish)
            onFinish(error);
    }

    void endEverything()
    {
        m_stall.stop();
        if (m_deadline)
            Scheduler::shared().cancel(std::exchange(m_deadline, 0));
        dropSocket();
        m_in = {};
        m_self.reset();
    }

    // Closed on the spot (no lingering connection, nothing more read), and
    // deleted on a later turn: this may run inside one of its signals.
    void dropSocket()
    {
        QTcpSocket* socket = m_socket.data();
        m_socket = nullptr;
        if (!socket)
            return;
        QObject::disconnect(socket, nullptr, &m_stall, nullptr);
        socket->abort();
        socket->deleteLater();
    }

    HttpStreamCallbacks m_callbacks;
    const HttpHeaders m_headers;
    const qint64 m_readBufferSize;
    QUrl m_url;
    // Guarded: the application object, its owner too, may go first.
    QPointer<QTcpSocket> m_socket;
    // Also the context of every socket connection, so dropping them is one call.
    QTimer m_stall;
    Phase m_phase = Phase::head;
    Framing m_framing = Framing::untilClose;
    QByteArray m_in;           // the head read so far
    qint64 m_headBytes = 0;    // the heads of this response before the current one
    qint64 m_left = 0;         // Framing::length
    ChunkedDecoder m_chunks;
    int m_redirects = 0;
    QStringList m_tlsErrors;
    bool m_done = false;
    std::shared_ptr<Transfer> m_self;
    Scheduler::Token m_deadline = 0;
};

} // namespace

QtHttp::QtHttp() : m_context(std::make_unique<QObject>()) {}

QtHttp::~QtHttp() = default;

Cancellable QtHttp::stream(const HttpRequest& request, HttpStreamCallbacks callbacks)
{
    std::chrono::milliseconds timeout = sessionTimeout;
    if (request.timeout.count() > 0)
        timeout = std::min(timeout, request.timeout);
    std::chrono::milliseconds deadline = sessionTimeout;
    if (request.deadline.count() > 0)
        deadline = std::min(deadline, request.deadline);
    auto transfer = std::make_shared<Transfer>(std::move(callbacks), request.headers, timeout,
                                               request.readBufferSize > 0 ? request.readBufferSize : defaultReadBufferSize);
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
    transfer->start(request.url.adjusted(QUrl::RemoveFragment), deadline);
    return Cancellable([transfer] { transfer->cancel(); });
}

} // namespace linux_
} // namespace velmora::platform
