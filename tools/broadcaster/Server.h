// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Entry.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslServer>
#include <QTcpServer>

#include <memory>

class QTcpSocket;
class QTimer;

namespace velmora::broadcaster {

// A path's description as given (for merging control changes) and parsed.
struct PathState {
    QJsonObject json;
    Entry entry;
};

// What a test can learn about one connection; outlives the connection.
struct ConnectionRecord {
    int id = 0;
    QString method;
    QString path;
    QJsonObject requestHeaders;  // lower-case name → value
    bool metadataRequested = false;
    bool interleaved = false;
    qint64 headBytes = 0;        // bytes of the reply head
    qint64 audioBytes = 0;       // audio bytes queued for the client
    qint64 metadataBytes = 0;    // metadata bytes (length bytes and blocks) queued
    qint64 blocks = 0;
    qint64 bytesQueued = 0;      // everything handed to the socket
    qint64 bytesSent = 0;        // everything the socket has written to the kernel
    bool open = true;
    bool stalled = false;
    QString end;                 // why it ended: "complete", "endAfter", "peer", "dropped", …
    qint64 openedMs = 0;
    qint64 closedMs = -1;
    QList<QByteArray> titlesSent; // the texts of the non-empty blocks, in order

    QJsonObject toJson() const;
};

class Connection;

class Server : public QObject {
    Q_OBJECT
public:
    explicit Server(QString mediaDir, bool verbose, QObject* parent = nullptr);

    bool load(const QJsonObject& config, QString* error);
    bool listen(quint16 port, QString* error);
    quint16 port() const { return m_server.serverPort(); }
    // The same paths over TLS on a port of their own, with this certificate
    // chain and key (PEM files); control requests stay on the plain port.
    bool listenTls(const QString& certificateFile, const QString& keyFile, QString* error);
    quint16 tlsPort() const { return m_tlsServer.serverPort(); }

    // Used by connections.
    std::shared_ptr<PathState> pathState(const QString& path) const { return m_paths.value(path); }
    std::shared_ptr<ConnectionRecord> newRecord();
    qint64 nowMs() const { return m_clock.elapsed(); }
    void control(const QByteArray& method, const QString& path, const QString& query, const QByteArray& body,
                 int* status, QJsonObject* reply);
    void connectionEnded(Connection* connection);
    bool verbose() const { return m_verbose; }

private:
    void accept(QTcpServer& server);
    bool setPath(const QString& path, const QJsonObject& json, QString* error);
    QJsonObject statsJson(const QString& path) const;

    QTcpServer m_server;
    QSslServer m_tlsServer;
    QString m_mediaDir;
    bool m_verbose;
    QElapsedTimer m_clock;
    int m_nextId = 1;
    QHash<QString, std::shared_ptr<PathState>> m_paths;
    QList<std::shared_ptr<ConnectionRecord>> m_records;
    QList<QPointer<Connection>> m_connections;
};

// One client connection: reads a request, then serves its path's reply with
// the faults that the path's description asks for.
class Connection : public QObject {
    Q_OBJECT
public:
    Connection(Server* server, QTcpSocket* socket);

    QString path() const { return m_record ? m_record->path : QString(); }
    // "close" (FIN after what is queued), "reset" (RST), "stall" (stop sending)
    // or "resume" (go on after a stall, paced from now).
    void drop(const QString& how);

private:
    void readRequest();
    void dispatch(const QByteArray& method, const QByteArray& target, const QByteArray& body);
    void startReply();
    void pump();
    QByteArray streamPiece(qint64 max);
    QByteArray floodPiece(qint64 max);
    void finish(const QString& why);
    void reset(const QString& why);
    void socketGone();
    void write(const QByteArray& bytes);
    qint64 pending() const;

    Server* m_server;
    QTcpSocket* m_socket;
    QByteArray m_in;
    bool m_requestRead = false;
    bool m_control = false;
    bool m_head = false;          // HEAD: no body
    std::shared_ptr<ConnectionRecord> m_record;
    std::shared_ptr<PathState> m_live;  // for titles that change while the connection runs
    Entry m_fixed;                      // the faults, fixed at the request
    bool m_bodyActive = false;
    qint64 m_bodySent = 0;
    // Page body.
    QByteArray m_page;
    qint64 m_pageOffset = 0;
    // Stream body.
    QElapsedTimer m_bodyClock;
    QTimer* m_pacer = nullptr;
    qint64 m_audioOffset = 0;   // in the looped file
    QByteArray m_prefix;        // what is left of the bytes sent before the audio
    qint64 m_audioSent = 0;
    qint64 m_pacingBase = 0;    // audio bytes sent before the pacing clock last started
    qint64 m_untilBlock = 0;
    qint64 m_blockIndex = 0;
    QByteArray m_pendingBlock;
    QByteArray m_lastBlockText;
    bool m_finished = false;
    qint64 m_floodLines = 0;
    QByteArray m_floodRest;     // what is left of the last flood line
};

} // namespace velmora::broadcaster
