// SPDX-License-Identifier: GPL-3.0-or-later
#include "Server.h"

#include <QJsonArray>
#include <QFile>
#include <QJsonDocument>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <sys/socket.h>

#include <cstdio>

namespace velmora::broadcaster {
namespace {

// Serves scripted HTTP replies on loopback ports and takes control requests on those same ports.
// Server holds the table of paths and the list of connection records; a Connection reads one
// request, looks up its path, then sends a head and a body. Body bytes leave through pump(), which
// the socket's write signals and a timer call again and again, so nothing blocks. A connection
// copies its entry when the request arrives and keeps a link to the live one, from which it takes
// titles and page bodies. Endings go through finish() or reset() to socketGone(), which closes the
// record and schedules deletion.
constexpr qint64 maxRequestBytes = 64 * 1024;
constexpr qint64 maxControlBody = 8 * 1024 * 1024;
// Little is queued in user space, so that what the socket has written is
// close to what the client could have read, and pacing stays smooth.
constexpr qint64 queueLimit = 16 * 1024;
// With the queue checked before each piece, a plain socket holds less than 16 KiB + 8 KiB of
// unsent body at a time.
constexpr qint64 pieceLimit = 8 * 1024;
// At 128 kbit/s (16 bytes per millisecond) one tick releases about 320 bytes of audio.
constexpr int pacerIntervalMs = 20;

// Applies a partial update: a null value deletes its key, other values replace the old one whole,
// nested objects included. {"a":1,"b":2} changed by {"a":null,"b":3} gives {"b":3}.
QJsonObject merged(QJsonObject base, const QJsonObject& changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().isNull())
            base.remove(it.key());
        else
            base.insert(it.key(), it.value());
    }
    return base;
}

} // namespace

// The block texts go out as hex because they are raw bytes that need not be valid UTF-8. They
// include the NUL padding but not the length byte.
QJsonObject ConnectionRecord::toJson() const
{
    QJsonArray titles;
    for (const QByteArray& t : titlesSent)
        titles.append(QString::fromUtf8(t.toHex()));
    return QJsonObject{
        {"id", id},
        {"method", method},
        {"path", path},
        {"requestHeaders", requestHeaders},
        {"metadataRequested", metadataRequested},
        {"interleaved", interleaved},
        {"headBytes", headBytes},
        {"audioBytes", audioBytes},
        {"metadataBytes", metadataBytes},
        {"blocks", blocks},
        {"bytesQueued", bytesQueued},
        {"bytesSent", bytesSent},
        {"open", open},
        {"stalled", stalled},
        {"end", end},
        {"openedMs", openedMs},
        {"closedMs", closedMs},
        {"blockTextsHex", titles},
    };
}

Server::Server(QString mediaDir, bool verbose, QObject* parent)
    : QObject(parent), m_mediaDir(std::move(mediaDir)), m_verbose(verbose)
{
    m_clock.start();
    connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(m_server); });
    // A TLS socket joins the pending queue after its handshake, which is when this signal comes;
    // newConnection would fire too early for accept() to find it.
    connect(&m_tlsServer, &QTcpServer::pendingConnectionAvailable, this, [this] { accept(m_tlsServer); });
}

// Replaces the whole table, or changes nothing when one path is bad. It makes new PathState
// objects instead of editing the old ones, so unlike setPath() it does not alter an entry that a
// running connection has already looked up.
bool Server::load(const QJsonObject& config, QString* error)
{
    const QJsonObject paths = config.value(QLatin1String("paths")).toObject();
    QHash<QString, std::shared_ptr<PathState>> parsed;
    for (auto it = paths.begin(); it != paths.end(); ++it) {
        // Names under "/_" are kept for the server's own requests, such as "/_stats" and
        // "/_control/set"; readRequest() answers those before it looks in the table.
        if (!it.key().startsWith(QLatin1Char('/')) || it.key().startsWith(QLatin1String("/_"))) {
            *error = QStringLiteral("path \"%1\" must start with \"/\" and not with \"/_\"").arg(it.key());
            return false;
        }
        QString why;
        auto entry = parseEntry(it.value().toObject(), m_mediaDir, &why);
        if (!entry) {
            *error = QStringLiteral("%1: %2").arg(it.key(), why);
            return false;
        }
        // The JSON is kept beside the parsed entry because "/_control/config" returns it and
        // "/_control/update" merges changes into it.
        parsed.insert(it.key(), std::make_shared<PathState>(PathState{it.value().toObject(), std::move(*entry)}));
    }
    // Reached after the last path has parsed, so a failed load leaves the former table in service.
    m_paths = parsed;
    return true;
}

bool Server::listen(quint16 port, QString* error)
{
    // Loopback only: the broadcaster is a test peer, not a server for the network.
    if (!m_server.listen(QHostAddress::LocalHost, port)) {
        *error = m_server.errorString();
        return false;
    }
    return true;
}

// The record is shared between this list and its connection. It stays in the list after the
// connection has gone, so statistics cover finished connections too, and a connection keeps
// counting in it even after the list is cleared.
std::shared_ptr<ConnectionRecord> Server::newRecord()
{
    auto record = std::make_shared<ConnectionRecord>();
    record->id = m_nextId++;
    record->openedMs = nowMs();
    m_records.append(record);
    return record;
}

bool Server::listenTls(const QString& certificateFile, const QString& keyFile, QString* error)
{
    // An unreadable or unparsable certificate file gives an empty list here rather than an error
    // of its own.
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificateFile);
    QFile keyText(keyFile);
    if (chain.isEmpty() || !keyText.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the certificate %1 or the key %2").arg(certificateFile, keyFile);
        return false;
    }
    const QSslKey key(&keyText, QSsl::Rsa);
    if (key.isNull()) {
        *error = QStringLiteral("%1 is not an RSA key in PEM").arg(keyFile);
        return false;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients present no certificate
    m_tlsServer.setSslConfiguration(tls);
    // Port 0 lets the system choose a free port.
    if (!m_tlsServer.listen(QHostAddress::LocalHost, 0)) {
        *error = m_tlsServer.errorString();
        return false;
    }
    return true;
}

// Loops because several connections may be waiting by the time one signal is handled. The
// Connection becomes a child of the server and takes over the socket as its own child.
void Server::accept(QTcpServer& server)
{
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        auto* connection = new Connection(this, socket);
        m_connections.append(connection);
    }
}

// Also sweeps out guarded pointers that have become null because their connection was deleted.
// socketGone() may call this twice for one connection, which does no harm.
void Server::connectionEnded(Connection* connection)
{
    m_connections.removeAll(connection);
    m_connections.removeAll(nullptr);
}

bool Server::setPath(const QString& path, const QJsonObject& json, QString* error)
{
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("/_"))) {
        *error = QStringLiteral("\"path\" must start with \"/\" and not with \"/_\"");
        return false;
    }
    // Parsing comes before any change, so an invalid description leaves the path as it was.
    auto entry = parseEntry(json, m_mediaDir, error);
    if (!entry)
        return false;
    // Changed in place, so that running connections announce the new titles.
    if (auto existing = m_paths.value(path)) {
        existing->json = json;
        existing->entry = std::move(*entry);
    } else {
        m_paths.insert(path, std::make_shared<PathState>(PathState{json, std::move(*entry)}));
    }
    return true;
}

// Builds the list of connections and the totals per path in one pass. An empty path selects all
// records.
QJsonObject Server::statsJson(const QString& path) const
{
    QJsonArray connections;
    QJsonObject perPath;
    for (const auto& r : m_records) {
        if (!path.isEmpty() && r->path != path)
            continue;
        connections.append(r->toJson());
        // This is a copy of the totals so far, so it has to be inserted again after the additions.
        QJsonObject p = perPath.value(r->path).toObject();
        p.insert("connections", p.value("connections").toInt() + 1);
        p.insert("open", p.value("open").toInt() + (r->open ? 1 : 0));
        p.insert("bytesSent", p.value("bytesSent").toInteger() + r->bytesSent);
        p.insert("bytesQueued", p.value("bytesQueued").toInteger() + r->bytesQueued);
        perPath.insert(r->path, p);
    }
    // The time is from the same clock as openedMs and closedMs, so a client can work out ages by
    // subtraction.
    return QJsonObject{{"connections", connections}, {"paths", perPath}, {"nowMs", nowMs()}};
}

// Fills in status and reply and leaves the sending to readRequest(). Statistics and configuration
// are handled before the POST check, so a plain GET can fetch them; the requests after it change
// state.
void Server::control(const QByteArray& method, const QString& path, const QString& query, const QByteArray& body,
                     int* status, QJsonObject* reply)
{
    *status = 200;
    const QUrlQuery q(query);
    QJsonObject request;
    // An empty body counts as an empty object, so a POST may give its target in the query alone.
    if (method == "POST" && !body.trimmed().isEmpty()) {
        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
        if (!doc.isObject()) {
            *status = 400;
            *reply = {{"error", QStringLiteral("the request body is not a JSON object: %1").arg(parseError.errorString())}};
            return;
        }
        request = doc.object();
    }
    auto bad = [&](const QString& text) {
        *status = 400;
        *reply = {{"error", text}};
    };
    // A "path" in the body wins over one in the query.
    const QString target = request.value(QLatin1String("path")).toString(q.queryItemValue("path", QUrl::FullyDecoded));
    // The rest of the object is the path's description, in which an unknown key is an error, so
    // "path" must not stay in it.
    request.remove(QLatin1String("path"));

    if (path == QLatin1String("/_stats")) {
        *reply = statsJson(target);
        return;
    }
    if (path == QLatin1String("/_control/config")) {
        QJsonObject paths;
        for (auto it = m_paths.begin(); it != m_paths.end(); ++it)
            paths.insert(it.key(), it.value()->json);
        *reply = {{"paths", paths}};
        return;
    }
    if (method != "POST") {
        *status = 405;
        *reply = {{"error", "control requests are POSTed"}};
        return;
    }
    QString error;
    if (path == QLatin1String("/_control/set")) {
        if (!setPath(target, request, &error))
            return bad(error);
    } else if (path == QLatin1String("/_control/update")) {
        const auto existing = m_paths.value(target);
        if (!existing)
            return bad(QStringLiteral("no path \"%1\"").arg(target));
        // The merged description is parsed anew as a whole, so the update passes the same checks
        // as a full set and its script clock starts again.
        if (!setPath(target, merged(existing->json, request), &error))
            return bad(error);
    } else if (path == QLatin1String("/_control/remove")) {
        if (!m_paths.remove(target))
            return bad(QStringLiteral("no path \"%1\"").arg(target));
    } else if (path == QLatin1String("/_control/load")) {
        if (!load(request, &error))
            return bad(error);
    } else if (path == QLatin1String("/_control/drop")) {
        const QString how = request.value(QLatin1String("how")).toString(QStringLiteral("close"));
        static const QStringList ways{"close", "reset", "stall", "resume"};
        if (!ways.contains(how))
            return bad(QStringLiteral("\"how\" is \"close\", \"reset\", \"stall\" or \"resume\""));
        int dropped = 0;
        // Iterates over a copy: drop() can end a connection at once, and connectionEnded() then
        // removes it from m_connections.
        const auto connections = m_connections;
        for (const QPointer<Connection>& c : connections)
            if (c && c->path() == target) {
                c->drop(how);
                ++dropped;
            }
        *reply = {{"ok", true}, {"dropped", dropped}};
        return;
    } else if (path == QLatin1String("/_control/reset-stats")) {
        // Open connections go on counting in their own records but no longer show up in the
        // statistics. Numbering continues, so an id is not used twice.
        m_records.clear();
    } else {
        *status = 404;
        *reply = {{"error", QStringLiteral("no control request %1").arg(path)}};
        return;
    }
    *reply = {{"ok", true}};
}

// ---------------------------------------------------------------------------

Connection::Connection(Server* server, QTcpSocket* socket) : QObject(server), m_server(server), m_socket(socket)
{
    // Ties the socket's lifetime to this object, so that the deletion in socketGone() frees both.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &Connection::readRequest);
    connect(socket, &QTcpSocket::bytesWritten, this, [this](qint64 n) {
        // There is no record while the request is still being read, nor for control requests.
        if (m_record)
            m_record->bytesSent += n;
        pump();
    });
    // Over TLS the kernel takes the encrypted bytes later, in their own signal.
    if (auto* tls = qobject_cast<QSslSocket*>(socket))
        connect(tls, &QSslSocket::encryptedBytesWritten, this, &Connection::pump);
    connect(socket, &QTcpSocket::disconnected, this, &Connection::socketGone);
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        // An error that leaves the socket connected is ignored. Where disconnected is signalled as
        // well, socketGone() runs twice, which it allows for.
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            socketGone();
    });
}

// Collects input until the head and any announced body are complete, so it may run several times
// for one request and parses the head afresh each time. m_requestRead is set once the request is
// accepted or refused after parsing; input after that is read and thrown away.
void Connection::readRequest()
{
    const QByteArray more = m_socket->readAll();
    if (m_requestRead)
        return; // a stream client has nothing more to say; the bytes are dropped
    m_in += more;
    const qsizetype headEnd = m_in.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        // The limit applies while the blank line that ends the head has not been found; a body has
        // its own limit below.
        if (m_in.size() > maxRequestBytes) {
            write("HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\n\r\n");
            finish(QStringLiteral("bad request"));
        }
        return;
    }
    const QList<QByteArray> lines = m_in.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // Requires exactly method, target and version, separated by single spaces.
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/")) {
        m_requestRead = true;
        write("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
        finish(QStringLiteral("bad request"));
        return;
    }
    QJsonObject headers;
    qint64 contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Skips lines without a colon or without a name before it, the blank rest of a line
        // included.
        if (colon <= 0)
            continue;
        // Lower-case names make the later look-ups independent of how the client spells them. If a
        // header is repeated, the last value stays.
        const QString name = QString::fromLatin1(line.left(colon).trimmed().toLower());
        const QString value = QString::fromUtf8(line.mid(colon + 1).trimmed());
        headers.insert(name, value);
        if (name == QLatin1String("content-length"))
            contentLength = value.toLongLong();
    }
    // Checked before waiting for the body, so an oversized one is refused without being collected.
    // A value that is not a number converts to 0 and means no body.
    if (contentLength < 0 || contentLength > maxControlBody) {
        m_requestRead = true;
        write("HTTP/1.1 413 Payload Too Large\r\nConnection: close\r\n\r\n");
        finish(QStringLiteral("bad request"));
        return;
    }
    if (m_in.size() - (headEnd + 4) < contentLength)
        return; // wait for the rest of the body
    m_requestRead = true;
    // Bytes beyond the announced length are discarded with m_in: one connection serves one
    // request.
    const QByteArray body = m_in.mid(headEnd + 4, contentLength);
    m_in.clear();

    const QUrl url(QString::fromUtf8(requestLine[1]));
    const QString path = url.path();
    if (path == QLatin1String("/_stats") || path.startsWith(QLatin1String("/_control/"))) {
        // Control requests get no record and therefore do not appear in the statistics they ask
        // for.
        m_control = true;
        int status = 200;
        QJsonObject reply;
        m_server->control(requestLine[0], path, url.query(), body, &status, &reply);
        const QByteArray text = QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n';
        write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
              + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(text.size())
              + "\r\nConnection: close\r\n\r\n" + text);
        finish(QStringLiteral("complete"));
        return;
    }

    // Made before the path is looked up, so requests for unknown paths are counted as well.
    m_record = m_server->newRecord();
    m_record->method = QString::fromLatin1(requestLine[0]);
    m_record->path = path;
    m_record->requestHeaders = headers;
    m_record->metadataRequested = headers.value(QLatin1String("icy-metadata")).toString().trimmed() == QLatin1String("1");
    m_head = requestLine[0] == "HEAD";

    m_live = m_server->pathState(path);
    if (!m_live) {
        const QByteArray text = "no such path: " + path.toUtf8() + '\n';
        write("HTTP/1.1 404 Not Found\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
              + QByteArray::number(text.size()) + "\r\nConnection: close\r\n\r\n" + text);
        finish(QStringLiteral("complete"));
        return;
    }
    // A snapshot: faults, pacing and metaint stay as they were at the request even if the path is
    // changed later. m_live remains the source for titles and page bodies.
    m_fixed = m_live->entry;
    m_audioOffset = m_fixed.startAt;
    m_prefix = m_fixed.prefix;
    if (m_fixed.sendBuffer > 0)
        m_socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, m_fixed.sendBuffer);

    // close and reset send no byte of a reply, and raw sends its bytes without a head around them.
    switch (m_fixed.action) {
    case Entry::Action::close:
        finish(QStringLiteral("closed at once"));
        return;
    case Entry::Action::reset:
        reset(QStringLiteral("reset at once"));
        return;
    case Entry::Action::raw:
        write(m_fixed.raw);
        finish(QStringLiteral("raw reply"));
        return;
    case Entry::Action::reply:
        break;
    }
    // Nothing is sent and no timer runs, so the connection stays silent until a "/_control/drop"
    // request acts on it or the client leaves.
    if (m_fixed.stallHead) {
        m_record->stalled = true;
        return;
    }
    // With this object as the timer's context, the call is dropped if the connection is deleted
    // during the wait.
    if (m_fixed.delayMs > 0)
        QTimer::singleShot(m_fixed.delayMs, this, &Connection::startReply);
    else
        startReply();
}

// Picks the page body, sends the head, starts the body clock and makes the first call to pump().
// It runs directly, after the delay, or from drop() when a reply stalled before its head is
// resumed.
void Connection::startReply()
{
    // The connection may have ended during the delay while its deletion is still to come.
    if (m_finished)
        return;
    const bool stream = m_fixed.kind == Entry::Kind::stream;
    int status = m_fixed.status;
    if (!stream) {
        // The body is chosen now, not at the request, so a change made during the delay counts. If
        // the path has since become a stream, or its script has no body to give, the snapshot is
        // used.
        const ScriptedBody* body = m_live->entry.kind == Entry::Kind::page ? m_live->entry.bodyNow() : nullptr;
        if (!body)
            body = m_fixed.bodyNow();
        if (body) {
            status = body->status;
            m_page = body->body;
        }
    }
    // A flood replaces the usual head and body. For headers and headerValue the opening leaves the
    // head unfinished, without its blank line; for chunkSize the head is complete and the endless
    // part is the first chunk's size.
    if (m_fixed.flood != Entry::Flood::none) {
        QByteArray opening = "HTTP/1.1 200 OK\r\nContent-Type: " + m_fixed.contentType + "\r\n";
        if (m_fixed.flood == Entry::Flood::headerValue)
            opening += "X-Flood: ";
        else if (m_fixed.flood == Entry::Flood::chunkSize)
            opening += "Transfer-Encoding: chunked\r\n\r\n";
        m_record->headBytes = opening.size();
        write(opening);
        m_bodyActive = true;
        m_bodyClock.start();
        if (m_fixed.bytesPerSecond > 0) {
            m_pacer = new QTimer(this);
            connect(m_pacer, &QTimer::timeout, this, &Connection::pump);
            m_pacer->start(pacerIntervalMs);
        }
        pump();
        return;
    }
    QByteArray head = m_fixed.statusLine;
    if (head.isEmpty())
        head = QByteArray(stream ? "HTTP/1.0 " : "HTTP/1.1 ") + QByteArray::number(status) + ' '
               + (m_fixed.reason.isEmpty() ? reasonPhrase(status) : m_fixed.reason);
    head += "\r\n";
    auto header = [&head](const QByteArray& name, const QByteArray& value) { head += name + ": " + value + "\r\n"; };
    header("Content-Type", m_fixed.contentType);
    if (stream) {
        const bool interleave = (m_record->metadataRequested || m_fixed.interleaveAlways);
        // The header and the interleaving are separate: with omitMetaintHeader the blocks are sent
        // unannounced, and with metaint 0 a scripted header text is sent though no block follows.
        m_record->interleaved = interleave && m_fixed.metaint > 0;
        if (!m_fixed.name.isEmpty())
            header("icy-name", m_fixed.name);
        header("icy-br", QByteArray::number(m_fixed.bitrateKbps));
        if (interleave && !m_fixed.omitMetaintHeader && (m_fixed.metaint > 0 || m_fixed.metaintHeader))
            header("icy-metaint", m_fixed.metaintHeader.value_or(QByteArray::number(m_fixed.metaint)));
        header("Cache-Control", "no-cache, no-store");
        m_untilBlock = m_fixed.metaint;
    } else if (m_fixed.contentLength) {
        // Uses the full page size even when endAfter will cut the body, so the client can see that
        // bytes are missing.
        header("Content-Length", QByteArray::number(m_page.size()));
    }
    header("Connection", "close");
    for (const auto& [name, value] : m_fixed.headers)
        header(name, value);
    head += "\r\n";
    // The usual head is built even when it is replaced, because building it also sets interleaved
    // and m_untilBlock, which streamPiece() needs.
    if (m_fixed.head)
        head = *m_fixed.head;
    m_record->headBytes = head.size();
    write(head);
    if (m_head) {
        finish(QStringLiteral("complete"));
        return;
    }
    m_bodyActive = true;
    m_bodyClock.start();
    // An unpaced stream with jitter needs the timer too: after a pause the queue is empty, so no
    // write signal would come to wake pump().
    if ((stream && (m_fixed.paced || m_fixed.jitterEveryMs > 0)) || m_fixed.bytesPerSecond > 0) {
        m_pacer = new QTimer(this);
        m_pacer->setTimerType(Qt::PreciseTimer);
        connect(m_pacer, &QTimer::timeout, this, &Connection::pump);
        m_pacer->start(pacerIntervalMs);
    }
    pump();
}

// Tops up the socket's queue until it is full, the pacing allows no more, or the reply stalls or
// ends. Callers need not check anything first, since a call at the wrong time returns at once.
void Connection::pump()
{
    // m_bodyActive must be tested first: it is false for control requests, which reach this
    // through the write signals and have no record.
    if (!m_bodyActive || m_finished || m_record->stalled)
        return;
    while (m_socket->state() == QAbstractSocket::ConnectedState && pending() < queueLimit) {
        qint64 max = pieceLimit;
        // Cutting the piece to the remaining count makes the silence begin at the exact byte. This
        // test precedes the one for endAfter, so with both at 1000 the reply stalls at 1000 and
        // ends there once resumed.
        if (m_fixed.stallAfter >= 0) {
            if (m_bodySent >= m_fixed.stallAfter) {
                m_record->stalled = true;
                if (m_pacer)
                    m_pacer->stop();
                return;
            }
            max = std::min(max, m_fixed.stallAfter - m_bodySent);
        }
        if (m_fixed.endAfter >= 0) {
            if (m_bodySent >= m_fixed.endAfter) {
                finish(QStringLiteral("endAfter"));
                return;
            }
            max = std::min(max, m_fixed.endAfter - m_bodySent);
        }
        if (m_fixed.bytesPerSecond > 0) {
            // A trickle: never silent for long, so no inactivity time-out fires.
            const qint64 due = 1 + m_bodyClock.elapsed() * m_fixed.bytesPerSecond / 1000;
            max = std::min(max, due - m_bodySent);
            // At 10 bytes per second, 1 byte is due at 0 ms and 6 in total at 500 ms; when those
            // are sent, nothing is left for this round.
            if (max <= 0)
                return; // the pacer's next tick sends more
        }
        QByteArray piece;
        if (m_fixed.flood != Entry::Flood::none) {
            piece = floodPiece(max);
        } else if (m_fixed.kind == Entry::Kind::page) {
            // An empty page ends here on the first pass. Otherwise the end comes one pass after
            // the last piece was queued, and finish() still lets that piece go out.
            if (m_pageOffset >= m_page.size()) {
                finish(QStringLiteral("complete"));
                return;
            }
            piece = m_page.mid(m_pageOffset, max);
            m_pageOffset += piece.size();
        } else {
            piece = streamPiece(max);
            if (piece.isEmpty())
                return; // paced: the next tick sends more
        }
        // Counts metadata blocks along with audio, so in an interleaved stream endAfter and
        // stallAfter are positions in the mixed bytes.
        m_bodySent += piece.size();
        write(piece);
    }
}

// Returns the next run of either audio or metadata, never both in one piece, and an empty array
// when pacing or a pause holds the audio back. The block that follows a full metaint of audio is
// prepared here and sent by the next calls.
QByteArray Connection::streamPiece(qint64 max)
{
    // A block that has begun goes out before any check for pause or pace, so neither holds back
    // its remaining bytes.
    if (!m_pendingBlock.isEmpty()) {
        const QByteArray piece = m_pendingBlock.left(max);
        m_pendingBlock.remove(0, piece.size());
        return piece;
    }
    // The pause lies at the end of each interval: with 5000 ms and a pause of 1000 ms, audio stops
    // from 4000 to 4999 ms.
    if (m_fixed.jitterEveryMs > 0
        && m_bodyClock.elapsed() % m_fixed.jitterEveryMs >= m_fixed.jitterEveryMs - m_fixed.jitterPauseMs)
        return {};
    const bool fromPrefix = !m_prefix.isEmpty();
    qint64 n = std::min<qint64>(max, fromPrefix ? m_prefix.size() : m_fixed.audio.size() - m_audioOffset);
    // Stops the piece at the block boundary. With metaint 16000 and pieces of 8192, the audio goes
    // out as 8192 and 7808 bytes, then the block is due.
    if (m_record->interleaved)
        n = std::min(n, m_untilBlock);
    if (m_fixed.paced) {
        // Kilobits per second divided by 8 are bytes per millisecond. At 128 with no burst, 16000
        // bytes are allowed after 1000 ms; if 15000 are sent, 1000 remain. After a pause the
        // difference has grown, so the stream catches up.
        const qint64 allowed =
            m_fixed.burst + m_bodyClock.elapsed() * m_fixed.bitrateKbps / 8 - (m_audioSent - m_pacingBase);
        n = std::min(n, allowed);
    }
    if (n <= 0)
        return {};
    QByteArray piece;
    if (fromPrefix) {
        piece = m_prefix.left(n);
        m_prefix.remove(0, n);
    } else {
        piece = m_fixed.audio.mid(m_audioOffset, n);
        // Wraps to the start of the loop: with 10 bytes of audio, taking 2 at offset 8 leads back
        // to 0.
        m_audioOffset = (m_audioOffset + n) % m_fixed.audio.size();
    }
    m_audioSent += n;
    m_record->audioBytes += n;
    if (m_record->interleaved) {
        m_untilBlock -= n;
        if (m_untilBlock == 0) {
            // The title is chosen when its block is due, from the path's
            // current script, so changes reach running connections.
            const Entry& script = m_live->entry.kind == Entry::Kind::stream ? m_live->entry : m_fixed;
            const ScriptedBlock* block = script.blockFor(m_blockIndex);
            QByteArray encoded = encodeBlock(block);
            const QByteArray text = block ? block->text : QByteArray();
            // An unchanged title is sent as a single zero length byte. Titles A, A, B give a full
            // block, a zero byte and a full block. The first block is exempt, as there is nothing
            // before it to compare with.
            if (!script.repeat && m_blockIndex > 0 && text == m_lastBlockText)
                encoded = QByteArray(1, '\0');
            if (encoded.size() > 1)
                m_record->titlesSent.append(encoded.mid(1));
            m_lastBlockText = text;
            ++m_blockIndex;
            ++m_record->blocks;
            m_record->metadataBytes += encoded.size();
            m_pendingBlock = encoded;
            // The count restarts from the snapshot's metaint, so the spacing the client was told
            // of holds even if the path is changed.
            m_untilBlock = m_fixed.metaint;
        }
    }
    return piece;
}

// Makes exactly max bytes for a flood. pump() has already applied the rate and the limits to max.
QByteArray Connection::floodPiece(qint64 max)
{
    switch (m_fixed.flood) {
    case Entry::Flood::headers: {
        QByteArray piece;
        while (piece.size() < max) {
            // The part of a line that did not fit is kept for the next piece, so the lines stay
            // whole on the wire. The first ones are 53 bytes long: a piece of 100 holds one line
            // and 47 bytes of the second, and the next piece starts with the other 6.
            if (m_floodRest.isEmpty())
                m_floodRest = "X-Flood-" + QByteArray::number(++m_floodLines) + ": " + QByteArray(40, 'a') + "\r\n";
            const QByteArray part = m_floodRest.left(max - piece.size());
            m_floodRest.remove(0, part.size());
            piece += part;
        }
        return piece;
    }
    case Entry::Flood::headerValue:
        return QByteArray(max, 'a');
    case Entry::Flood::chunkSize:
        return QByteArray(max, '0');
    case Entry::Flood::none:
        break;
    }
    return {};
}

// Tells pump() how full the queue is.
qint64 Connection::pending() const
{
    // A TLS socket counts what waits for encryption and, apart, what waits
    // for the kernel.
    if (const auto* tls = qobject_cast<QSslSocket*>(m_socket))
        return tls->bytesToWrite() + tls->encryptedBytesToWrite();
    return m_socket->bytesToWrite();
}

// Goes through here so that bytesQueued covers heads, bodies and raw replies; bytesSent follows
// later, when the socket reports the bytes as written.
void Connection::write(const QByteArray& bytes)
{
    if (m_record)
        m_record->bytesQueued += bytes.size();
    m_socket->write(bytes);
}

// Carries out one "/_control/drop" request. Any word other than "stall", "resume" and "reset"
// closes; Server::control() has checked the word before.
void Connection::drop(const QString& how)
{
    if (how == QLatin1String("stall")) {
        if (m_record)
            m_record->stalled = true;
        if (m_pacer)
            m_pacer->stop();
    } else if (how == QLatin1String("resume")) {
        if (m_finished || !m_record || !m_record->stalled)
            return;
        m_record->stalled = false;
        // Without this, pump() would find the limit already reached and stall again at once.
        m_fixed.stallAfter = -1;
        if (!m_bodyActive) { // stalled before the head
            m_fixed.stallHead = false;
            startReply();
            return;
        }
        // Pacing goes on from now rather than catching up on the silence.
        m_bodyClock.restart();
        // Audio sent so far is taken out of the sum, to match the restarted clock: after 40000
        // bytes, a 128 kbit/s stream may send 16000 more in the first second. The burst is cleared
        // so that it is not granted a second time.
        m_pacingBase = m_audioSent;
        m_fixed.burst = 0;
        if (m_pacer)
            m_pacer->start(pacerIntervalMs);
        pump();
    } else if (how == QLatin1String("reset")) {
        reset(QStringLiteral("dropped"));
    } else {
        finish(QStringLiteral("dropped"));
    }
}

// Ends the connection in order and records why; later calls do nothing. Since m_finished is set
// before the socket is touched, signals raised by the disconnect find pump() already disabled.
void Connection::finish(const QString& why)
{
    if (m_finished)
        return;
    m_finished = true;
    m_bodyActive = false;
    if (m_pacer)
        m_pacer->stop();
    // The first reason stays, so a later event does not hide the actual cause.
    if (m_record && m_record->end.isEmpty())
        m_record->end = why;
    m_socket->disconnectFromHost(); // after what is queued has been written
    // If the socket is already unconnected there may be no further signal, so the clean-up is
    // called directly.
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        socketGone();
}

// Ends the connection abruptly and discards what is queued. It does not test m_finished, so it can
// also cut off a connection that finish() has left sending its last bytes.
void Connection::reset(const QString& why)
{
    if (m_record && m_record->end.isEmpty())
        m_record->end = why;
    m_finished = true;
    m_bodyActive = false;
    // A zero linger time makes close() send RST instead of FIN.
    const struct linger lingerOff{1, 0};
    ::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &lingerOff, sizeof lingerOff);
    // The linger option has to be set before this, as the descriptor is closed here.
    m_socket->abort();
    socketGone();
}

// The common end of a connection, whoever closed it. It can run more than once, for instance from
// the disconnected signal inside abort() and again from reset(); the test of open keeps the
// closing time and the log line to the first run.
void Connection::socketGone()
{
    if (m_record && m_record->open) {
        m_record->open = false;
        m_record->closedMs = m_server->nowMs();
        // Neither finish() nor reset() has left a reason, so the end came from outside.
        if (m_record->end.isEmpty())
            m_record->end = QStringLiteral("peer");
        if (m_server->verbose())
            std::fprintf(stderr, "velmora-broadcaster: #%d %s %s: %lld bytes sent (%s)\n", m_record->id,
                         qPrintable(m_record->method), qPrintable(m_record->path),
                         static_cast<long long>(m_record->bytesSent), qPrintable(m_record->end));
    }
    if (m_pacer)
        m_pacer->stop();
    m_finished = true;
    m_bodyActive = false;
    m_server->connectionEnded(this);
    // Deletion waits for the event loop because this often runs inside a signal of the socket,
    // which is a child of this object and would be destroyed while still in use.
    deleteLater();
}

} // namespace velmora::broadcaster
