// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Http.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

// How an HTTP/1.1 reply is read off the wire, apart from any socket: its head
// and a chunked body's framing. Everything here reads outside input.
namespace velmora::platform::linux_ {

// The largest response head (the status line and every header line, informational
// heads included) that a transfer reads; a longer one fails the transfer at once.
inline constexpr qint64 maxResponseHeadBytes = 64 * 1024;
// The longest line of a chunked body's framing (the size and its extensions).
inline constexpr qint64 maxChunkLineBytes = 1024;

// Without the spaces and tabs around it (and a line's carriage return).
QByteArray trimmedSpaces(QByteArray text);
// One or more ASCII digits and nothing else.
bool isDigits(const QByteArray& text);

// One response head: "HTTP/1.x NNN reason" and its header lines.
struct ResponseHead {
    int status = 0;
    HttpHeaders headers; // in order; names as sent, values trimmed, folded lines joined
};
// `head` without the blank line that ends it; absent when its status line is
// not HTTP/1.x with a three-digit code. Lines that are not "name: value" are
// skipped, as browsers do.
std::optional<ResponseHead> parseResponseHead(const QByteArray& head);

// The end of a head in `bytes` (searched from `from`): where the blank line
// that ends it starts, and its length ("\n\r\n" after a line's "\r", or "\n\n").
std::optional<std::pair<qsizetype, qsizetype>> findHeadEnd(const QByteArray& bytes, qsizetype from);

// A chunked body's framing, undone piece by piece with every line bounded.
class ChunkedDecoder {
public:
    // The body bytes in `in` appended to `out`; an error text for framing
    // that is not chunked encoding (after which nothing more may be fed).
    std::optional<QString> feed(const QByteArray& in, QByteArray* out);
    // The last chunk (size 0) came; its trailers are not read, since the
    // connection is closed anyway.
    bool ended() const { return m_state == State::ended; }

private:
    enum class State { sizeLine, data, dataEnd, ended };
    State m_state = State::sizeLine;
    QByteArray m_line;
    qint64 m_left = 0;
};

} // namespace velmora::platform::linux_
