// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace velmora::test {

// Runs the test broadcaster (build/velmora-broadcaster) for one test: a
// loopback HTTP server with ICY streams, JSON records and faults on demand.
// Construct it with a configuration `{"paths": {"/x.mp3": {...}, ...}}`
// (tools/broadcaster/README.md lists the keys); it is stopped when destroyed.
//
//   Broadcaster b({{"paths", QJsonObject{{"/s.mp3", Broadcaster::stream("tone-440-128.mp3", {"A - B"})}}}});
//   ASSERT_TRUE(b.isRunning()) << b.errorText();
//   reader.read(b.url("/s.mp3"));
//
// Control calls block until the broadcaster has answered (they do not run the
// caller's event loop) and return false, with errorText() set, when refused.
class Broadcaster {
public:
    // With `tls`, the same paths are also served over TLS on tlsPort() with
    // that certificate chain and RSA key (PEM files).
    struct Tls {
        QString certificateFile;
        QString keyFile;
    };
    explicit Broadcaster(const QJsonObject& config = {}, const std::optional<Tls>& tls = std::nullopt);
    ~Broadcaster();
    Broadcaster(const Broadcaster&) = delete;
    Broadcaster& operator=(const Broadcaster&) = delete;

    bool isRunning() const;
    QString errorText() const { return m_error; }
    quint16 port() const { return m_port; }
    QUrl baseUrl() const;                    // http://127.0.0.1:<port>
    QUrl url(const QString& path) const;     // path starts with "/"
    quint16 tlsPort() const { return m_tlsPort; }
    QUrl tlsBaseUrl() const;                 // https://127.0.0.1:<TLS port>

    // Replaces (or adds) what a path serves; changes take effect for new
    // connections, and titles also for running ones.
    bool set(const QString& path, const QJsonObject& entry);
    // Changes some keys of a path (a key with a null value is removed).
    bool update(const QString& path, const QJsonObject& changes);
    bool remove(const QString& path);
    // The title script of a stream path restarts with these titles.
    bool setTitles(const QString& path, const QStringList& titles, double intervalSeconds = 20);
    // A now-playing record (any JSON) with a status code.
    bool setRecord(const QString& path, const QJsonValue& body, int status = 200);
    // Ends the open connections of a path ("close", "reset"), stops them sending
    // ("stall") or lets stalled ones go on ("resume").
    bool drop(const QString& path, const QString& how = QStringLiteral("close"));
    bool resetStats();

    // The broadcaster's connection records (see ConnectionRecord::toJson in
    // tools/broadcaster/Server.h), for one path or all.
    QJsonArray connections(const QString& path = {});
    QJsonObject lastConnection(const QString& path);
    int connectionCount(const QString& path);
    int openConnectionCount(const QString& path);
    // Bytes that the broadcaster's sockets have written for a path, or for one connection.
    qint64 bytesSent(const QString& path);
    qint64 bytesSentOnConnection(int id);
    // Runs the caller's event loop until the path has no open connection.
    bool waitUntilClosed(const QString& path, int timeoutMs = 10000);

    // Helpers for building configurations.
    static QString mediaPath(const QString& name); // a generated tone file, e.g. "tone-440-128.mp3"
    static QJsonObject stream(const QString& file, const QStringList& titles = {}, int metaint = 16000,
                              bool paced = false);
    static QJsonObject nowPlaying(const QJsonValue& interpret, const QJsonValue& track,
                                  const QString& status = QStringLiteral("onair"));
    // An address on loopback where nothing listens (connection refused).
    static QUrl refusedUrl(const QString& path = QStringLiteral("/"));
    static QString executable();

    // One control request: GET when body is empty, POST otherwise.
    bool request(const QString& target, const QJsonObject& body, QJsonObject* reply = nullptr);

private:
    std::unique_ptr<QProcess> m_process;
    quint16 m_tlsPort = 0;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace velmora::test
