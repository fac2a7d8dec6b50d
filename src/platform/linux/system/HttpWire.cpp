// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/system/HttpWire.h"

#include <algorithm>

namespace velmora::platform::linux_ {

// Parses HTTP/1.x response heads and undoes chunked framing, working on byte arrays alone. A
// caller can locate the end of a head, parse the part before it, and pass the bytes after it to
// the decoder if the body is chunked. The decoder keeps its state and any unfinished line between
// calls, so the input may be split at any byte.
QByteArray trimmedSpaces(QByteArray text)
{
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.chop(1);
    qsizetype start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    return text.mid(start);
}

bool isDigits(const QByteArray& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<ResponseHead> parseResponseHead(const QByteArray& head)
{
    QList<QByteArray> lines = head.split('\n');
    // Nothing may come before the protocol name; blanks after the reason go.
    QByteArray statusLine = lines.takeFirst();
    while (!statusLine.isEmpty() && (statusLine.back() == '\r' || statusLine.back() == ' ' || statusLine.back() == '\t'))
        statusLine.chop(1);
    // "HTTP/1.0 200 OK", "HTTP/1.1 404" (the reason may be left out).
    if (!statusLine.startsWith("HTTP/1.") || statusLine.size() < 12 || statusLine[8] != ' ')
        return std::nullopt;
    // The code takes up bytes 9 to 11, so 12 bytes is the shortest status line, as in "HTTP/1.1
    // 404". A 13th byte must be a space, which turns down a code of four digits.
    const QByteArray code = statusLine.mid(9, 3);
    if (!isDigits(code) || (statusLine.size() > 12 && statusLine[12] != ' '))
        return std::nullopt;
    ResponseHead parsed;
    parsed.status = code.toInt();
    for (const QByteArray& raw : lines) {
        if (raw.isEmpty() || raw == "\r")
            continue;
        // With no header before it, an indented line falls through and is dropped below, for want
        // of a colon or for the blank in its name.
        if ((raw[0] == ' ' || raw[0] == '\t') && !parsed.headers.isEmpty()) {
            // A folded line continues the previous value.
            parsed.headers.back().second = trimmedSpaces(parsed.headers.back().second + ' ' + trimmedSpaces(raw));
            continue;
        }
        const qsizetype colon = raw.indexOf(':');
        if (colon <= 0)
            continue; // not a header line: skipped, as browsers do
        const QByteArray name = raw.left(colon);
        if (name.contains(' ') || name.contains('\t'))
            continue;
        parsed.headers.append({name, trimmedSpaces(raw.mid(colon + 1))});
    }
    return parsed;
}

// Looks for a newline and then backwards, so a search resumed at the first new byte still finds an
// ending split between two reads. In "A: b\r\n\r\n" the newline at 7 follows "\r" at 6 and "\n" at
// 5, which gives {5, 3}; the head before it keeps its last "\r".
std::optional<std::pair<qsizetype, qsizetype>> findHeadEnd(const QByteArray& bytes, qsizetype from)
{
    for (qsizetype i = std::max<qsizetype>(from, 1); i < bytes.size(); ++i) {
        if (bytes[i] != '\n')
            continue;
        if (bytes[i - 1] == '\n')
            return std::pair{i - 1, qsizetype(2)};
        if (i >= 2 && bytes[i - 1] == '\r' && bytes[i - 2] == '\n')
            return std::pair{i - 2, qsizetype(3)};
    }
    return std::nullopt;
}

// Fed "4\r\nWiki\r\n0\r\n", it reads size 4, appends "Wiki", finds the empty line that must follow
// the data, then reads size 0 and ends. Input after that is ignored.
std::optional<QString> ChunkedDecoder::feed(const QByteArray& in, QByteArray* out)
{
    qsizetype at = 0;
    while (at < in.size() && m_state != State::ended) {
        switch (m_state) {
        case State::sizeLine:
        case State::dataEnd: {
            const qsizetype newline = in.indexOf('\n', at);
            const qsizetype end = newline < 0 ? in.size() : newline;
            m_line += in.mid(at, end - at);
            // Checked before the newline is looked at, so a line that never ends fails too instead
            // of growing with every call.
            if (m_line.size() > maxChunkLineBytes)
                return QStringLiteral("a chunk's size line is longer than %1 bytes").arg(maxChunkLineBytes);
            if (newline < 0)
                return std::nullopt;
            at = newline + 1;
            const QByteArray line = trimmedSpaces(std::exchange(m_line, {}));
            if (m_state == State::dataEnd) {
                if (!line.isEmpty())
                    return QStringLiteral("a chunk does not end where its size says");
                m_state = State::sizeLine;
                break;
            }
            // An extension after the semicolon is ignored: "1a;x=y" gives the size 1a, which is
            // 26.
            const qsizetype extensions = line.indexOf(';');
            const QByteArray size = trimmedSpaces(extensions < 0 ? line : line.left(extensions));
            // Hexadecimal digits alone (no sign, no "0x"), and few enough
            // that the value fits.
            const bool hex = !size.isEmpty() && size.size() <= 15 && std::all_of(size.begin(), size.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            });
            if (!hex)
                return QStringLiteral("a chunk's size is not a hexadecimal number");
            // 15 hexadecimal digits reach at most 2^60 - 1, well within a qint64.
            const qint64 value = size.toLongLong(nullptr, 16);
            m_left = value;
            // The last chunk: its trailers are not needed, the connection
            // is closed anyway.
            m_state = value == 0 ? State::ended : State::data;
            break;
        }
        case State::data: {
            // Whichever is shorter, the rest of the chunk or the rest of the input; m_left carries
            // what is still due to the next call.
            const qint64 n = std::min<qint64>(m_left, in.size() - at);
            out->append(in.constData() + at, qsizetype(n));
            at += qsizetype(n);
            m_left -= n;
            if (m_left == 0)
                m_state = State::dataEnd;
            break;
        }
        case State::ended:
            break;
        }
    }
    return std::nullopt;
}

} // namespace velmora::platform::linux_
