// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Broadcaster.h"

#include "support/EventLoop.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace velmora::test {
namespace {

// Runs the velmora-broadcaster program as a child process and steers it over HTTP on the loopback
// address. The constructor passes the configuration through standard input and learns the ports
// from standard output; it reports failure through m_error, so a caller checks isRunning() before
// anything else. Control calls and statistics then go through request(), with the public methods
// mostly building its JSON body. Each statistics call fetches a new snapshot, so two calls in a
// row may disagree. refusedUrl() stands apart and needs no running child.
constexpr int startTimeoutMs = 15000;
// Applied once to connecting and once more to the answer, so a request can block for about twice
// this long.
constexpr int requestTimeoutMs = 10000;

} // namespace

QString Broadcaster::executable() { return QStringLiteral(VELMORA_BINARY_DIR "/velmora-broadcaster"); }

QString Broadcaster::mediaPath(const QString& name)
{
    return QStringLiteral(VELMORA_BINARY_DIR "/tools/broadcaster/media/") + name;
}

// Returns only when the child has announced its plain port or has failed to. The port is stored
// last, after any TLS port.
Broadcaster::Broadcaster(const QJsonObject& config, const std::optional<Tls>& tls)
    : m_process(std::make_unique<QProcess>())
{
    m_process->setProgram(executable());
    // The "-" makes standard input the source of the configuration, which is written below.
    QStringList arguments{QStringLiteral("--config"), QStringLiteral("-"), QStringLiteral("--quiet"),
                          QStringLiteral("--exit-with-parent")};
    if (tls)
        arguments << QStringLiteral("--tls-cert") << tls->certificateFile << QStringLiteral("--tls-key") << tls->keyFile;
    m_process->setArguments(arguments);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setReadChannel(QProcess::StandardOutput);
    m_process->start();
    if (!m_process->waitForStarted(startTimeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(executable(), m_process->errorString());
        return;
    }
    m_process->write(QJsonDocument(config).toJson(QJsonDocument::Compact));
    // Sends what is still buffered and then gives the child end of file, which marks the end of
    // the configuration.
    m_process->closeWriteChannel();
    // One deadline for all the lines together, so a child that prints slowly cannot stretch the
    // wait.
    QDeadlineTimer deadline(startTimeoutMs);
    QByteArray line;
    do {
        // Data may arrive as part of a line, so readiness alone is not enough to call readLine().
        while (!m_process->canReadLine()) {
            if (deadline.hasExpired() || !m_process->waitForReadyRead(int(deadline.remainingTime()))) {
                // Gives a child that is exiting up to a second to finish, so that its error output
                // is complete for the message.
                m_process->waitForFinished(1000);
                m_error = QStringLiteral("broadcaster did not start: %1")
                              .arg(QString::fromUtf8(m_process->readAllStandardError()).trimmed());
                return;
            }
        }
        line = m_process->readLine().trimmed();
        // The prefix is 14 characters long: "LISTENING-TLS 8443" gives 8443. The loop then reads
        // on, because the plain port comes after it.
        if (line.startsWith("LISTENING-TLS "))
            m_tlsPort = quint16(line.mid(14).toUInt());
    } while (line.startsWith("LISTENING-TLS "));
    if (!line.startsWith("LISTENING ")) {
        m_error = QStringLiteral("unexpected first line from the broadcaster: %1").arg(QString::fromUtf8(line));
        return;
    }
    // Skips the 10 characters of "LISTENING ". Text that is no number gives 0, which isRunning()
    // treats as not running.
    m_port = quint16(line.mid(10).toUInt());
}

// Stops the child politely, then by force after five seconds. The last wait collects it before
// QProcess is destroyed.
Broadcaster::~Broadcaster()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
}

// The process can be alive without having announced a port, so both conditions count.
bool Broadcaster::isRunning() const { return m_port != 0 && m_process->state() == QProcess::Running; }

QUrl Broadcaster::baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

// Usable only when the constructor was given TLS files and the child printed a TLS port.
QUrl Broadcaster::tlsBaseUrl() const { return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_tlsPort)); }

// The path follows the port directly and so must begin with a slash. It is filled in last, so
// percent escapes such as %20 in it are not taken for place markers.
QUrl Broadcaster::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

// An empty body sends a GET, any other a POST with JSON. True means status 200. When an answer
// arrives, reply is filled even if the status is an error; without one it is left as it was.
bool Broadcaster::request(const QString& target, const QJsonObject& body, QJsonObject* reply)
{
    if (!isRunning()) {
        m_error = QStringLiteral("the broadcaster is not running");
        return false;
    }
    // A blocking socket: the caller's event loop (and so the code under test)
    // does not run while the broadcaster is being told what to do.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    if (!socket.waitForConnected(requestTimeoutMs)) {
        m_error = socket.errorString();
        return false;
    }
    QByteArray out;
    if (body.isEmpty()) {
        // "Connection: close" lets the end of the connection mark the end of the answer, so the
        // reading loop needs no length.
        out = "GET " + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    } else {
        // Serialised first because Content-Length needs the size in UTF-8 bytes, not in
        // characters.
        const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
        out = "POST " + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
              "Content-Length: " + QByteArray::number(json.size()) + "\r\nConnection: close\r\n\r\n" + json;
    }
    socket.write(out);
    QByteArray in;
    QDeadlineTimer deadline(requestTimeoutMs);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        if (socket.waitForReadyRead(int(deadline.remainingTime())))
            in += socket.readAll();
    }
    in += socket.readAll();
    // The blank line ends the headers and the body starts four bytes later. Without it the answer
    // counts as missing, whether the server closed early or the time ran out.
    const qsizetype headEnd = in.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        m_error = QStringLiteral("no answer to %1").arg(target);
        return false;
    }
    const QJsonObject answer = QJsonDocument::fromJson(in.mid(headEnd + 4)).object();
    if (reply)
        *reply = answer;
    if (!in.startsWith("HTTP/1.1 200")) {
        // Prefers the "error" text of the answer and falls back to the status line, which ends at
        // the first carriage return.
        m_error = answer.value(QLatin1String("error")).toString(QString::fromUtf8(in.left(in.indexOf('\r'))));
        return false;
    }
    return true;
}

// The path argument replaces any "path" already in the entry.
bool Broadcaster::set(const QString& path, const QJsonObject& entry)
{
    QJsonObject body = entry;
    body.insert(QStringLiteral("path"), path);
    return request(QStringLiteral("/_control/set"), body);
}

bool Broadcaster::update(const QString& path, const QJsonObject& changes)
{
    QJsonObject body = changes;
    body.insert(QStringLiteral("path"), path);
    return request(QStringLiteral("/_control/update"), body);
}

bool Broadcaster::remove(const QString& path)
{
    return request(QStringLiteral("/_control/remove"), {{"path", path}});
}

// Sends only the titles and the interval, through update() rather than set().
bool Broadcaster::setTitles(const QString& path, const QStringList& titles, double intervalSeconds)
{
    return update(path, {{"titles", QJsonArray::fromStringList(titles)}, {"interval", intervalSeconds}});
}

bool Broadcaster::setRecord(const QString& path, const QJsonValue& body, int status)
{
    return set(path, {{"body", body}, {"status", status}});
}

bool Broadcaster::drop(const QString& path, const QString& how)
{
    return request(QStringLiteral("/_control/drop"), {{"path", path}, {"how", how}});
}

// The body must not be empty, since request() would then send a GET.
bool Broadcaster::resetStats() { return request(QStringLiteral("/_control/reset-stats"), {{"all", true}}); }

// An empty path asks for the connections of all paths. An empty result means either no connections
// or a failed request; only the latter sets m_error.
QJsonArray Broadcaster::connections(const QString& path)
{
    QJsonObject reply;
    QString target = QStringLiteral("/_stats");
    if (!path.isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("path"), path);
        target += QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
    }
    if (!request(target, {}, &reply))
        return {};
    return reply.value(QLatin1String("connections")).toArray();
}

// The last entry in the server's order, or an empty object when there is none.
QJsonObject Broadcaster::lastConnection(const QString& path)
{
    const QJsonArray all = connections(path);
    return all.isEmpty() ? QJsonObject() : all.last().toObject();
}

int Broadcaster::connectionCount(const QString& path) { return int(connections(path).size()); }

int Broadcaster::openConnectionCount(const QString& path)
{
    int open = 0;
    for (const QJsonValue& c : connections(path))
        open += c.toObject().value(QLatin1String("open")).toBool() ? 1 : 0;
    return open;
}

// Adds up open and closed connections alike, in 64 bits.
qint64 Broadcaster::bytesSent(const QString& path)
{
    qint64 sum = 0;
    for (const QJsonValue& c : connections(path))
        sum += c.toObject().value(QLatin1String("bytesSent")).toInteger();
    return sum;
}

// Looks through all paths. -1 means the id is unknown, as opposed to 0 for a known connection that
// has been sent nothing.
qint64 Broadcaster::bytesSentOnConnection(int id)
{
    for (const QJsonValue& c : connections())
        if (c.toObject().value(QLatin1String("id")).toInt() == id)
            return c.toObject().value(QLatin1String("bytesSent")).toInteger();
    return -1;
}

// A path that nobody has connected to yet counts as closed, so a test that expects a client must
// see it connect first.
bool Broadcaster::waitUntilClosed(const QString& path, int timeoutMs)
{
    // The loop runs between the looks: a client may close from it (a player
    // that tears down a stream stopped before its first bytes does).
    return waitUntil([&] { return openConnectionCount(path) == 0; }, timeoutMs);
}

// Only builds the entry; nothing is sent until it is passed to set() or the constructor's
// configuration. An empty file or title list leaves its key out.
QJsonObject Broadcaster::stream(const QString& file, const QStringList& titles, int metaint, bool paced)
{
    QJsonObject entry{{"metaint", metaint}, {"paced", paced}};
    if (!file.isEmpty())
        entry.insert(QStringLiteral("file"), file);
    if (!titles.isEmpty())
        entry.insert(QStringLiteral("titles"), QJsonArray::fromStringList(titles));
    return entry;
}

// An undefined value leaves its key out, while a null one is written as JSON null, so a test can
// produce both kinds of record.
QJsonObject Broadcaster::nowPlaying(const QJsonValue& interpret, const QJsonValue& track, const QString& status)
{
    QJsonObject data{{"status", status}};
    if (!interpret.isUndefined())
        data.insert(QStringLiteral("interpret"), interpret);
    if (!track.isUndefined())
        data.insert(QStringLiteral("track"), track);
    return {{"data", data}};
}

QUrl Broadcaster::refusedUrl(const QString& path)
{
    // A port the kernel gave this process, bound and never listening: every
    // connection is refused, and no other program (another test running in
    // parallel) can be given the port while the process lives. The socket is
    // kept open on purpose until the process ends.
    static const quint16 port = [] {
        // Close-on-exec keeps child processes from inheriting the socket and holding the port
        // after this process ends.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zeroed, so the port is 0 and bind() lets the kernel choose a free one.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // getsockname() overwrites the address with the port that was really given. The order
        // matters: each call runs only if the one before it succeeded, and any failure makes the
        // port 0.
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return quint16(0);
        return quint16(ntohs(address.sin_port));
    }();
    // The port is chosen once per process, so every call differs only in the path.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

} // namespace velmora::test
