// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A minimal HTTP client written for these tests, independent of the
// broadcaster's own code: it sends a request and records exactly what came
// back, byte for byte, and how the connection ended.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QList>
#include <QTcpSocket>

#include <optional>

namespace velmora::test {

struct RawReply {
    bool connected = false;
    QAbstractSocket::SocketError error = QAbstractSocket::UnknownSocketError;
    QByteArray bytes;         // everything received
    bool closedByPeer = false;
    qsizetype headEnd = -1;   // offset of the body, -1 if no complete head arrived

    QByteArray head() const { return headEnd < 0 ? QByteArray() : bytes.left(headEnd); }
    QByteArray body() const { return headEnd < 0 ? QByteArray() : bytes.mid(headEnd); }
    QByteArray statusLine() const { return bytes.left(bytes.indexOf("\r\n")); }
    // The value of a header line exactly as sent after "name:" and one space.
    std::optional<QByteArray> header(const QByteArray& name) const
    {
        for (const QByteArray& line : head().split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).toLower() == name.toLower()) {
                QByteArray value = line.mid(colon + 1);
                if (value.endsWith('\r'))
                    value.chop(1);
                if (value.startsWith(' '))
                    value.remove(0, 1);
                return value;
            }
        }
        return std::nullopt;
    }
};

// Reads until `maxBody` body bytes arrived, the peer closed, or `windowMs` passed.
inline RawReply rawGet(quint16 port, const QByteArray& path, bool icy, qint64 maxBody, int windowMs = 5000)
{
    RawReply reply;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000)) {
        reply.error = socket.error();
        return reply;
    }
    reply.connected = true;
    QByteArray request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (icy)
        request += "Icy-MetaData: 1\r\n";
    socket.write(request + "\r\n");
    QDeadlineTimer deadline(windowMs);
    auto bodyComplete = [&] {
        if (reply.headEnd < 0) {
            const qsizetype end = reply.bytes.indexOf("\r\n\r\n");
            if (end >= 0)
                reply.headEnd = end + 4;
        }
        return reply.headEnd >= 0 && reply.bytes.size() - reply.headEnd >= maxBody;
    };
    while (!bodyComplete() && !deadline.hasExpired()) {
        const bool more = socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        reply.bytes += socket.readAll();
        if (!more && socket.state() != QAbstractSocket::ConnectedState) {
            reply.closedByPeer = true;
            break;
        }
    }
    reply.bytes += socket.readAll();
    if (reply.headEnd < 0) {
        const qsizetype end = reply.bytes.indexOf("\r\n\r\n");
        if (end >= 0)
            reply.headEnd = end + 4;
    }
    if (reply.headEnd >= 0 && reply.bytes.size() - reply.headEnd > maxBody && !reply.closedByPeer)
        reply.bytes.truncate(reply.headEnd + maxBody);
    reply.error = socket.error();
    return reply;
}

// An ICY body taken apart: the audio between the blocks, and each block's
// length byte and bytes (padding included).
struct IcyBody {
    QByteArray audio;
    struct Block {
        int lengthByte;
        QByteArray bytes;
    };
    QList<Block> blocks;
    bool cutInBlock = false;
};

inline IcyBody splitIcy(const QByteArray& body, qint64 metaint)
{
    IcyBody out;
    qsizetype i = 0;
    while (i < body.size()) {
        const qsizetype audio = std::min<qsizetype>(metaint, body.size() - i);
        out.audio += body.mid(i, audio);
        i += audio;
        if (i >= body.size())
            break;
        const int length = static_cast<unsigned char>(body[i]);
        if (i + 1 + 16 * length > body.size()) {
            out.cutInBlock = true;
            break;
        }
        out.blocks.append({length, body.mid(i + 1, 16 * length)});
        i += 1 + 16 * length;
    }
    return out;
}

} // namespace velmora::test
