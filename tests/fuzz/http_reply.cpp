// SPDX-License-Identifier: GPL-3.0-or-later
// How the HTTP client reads a reply off the wire (HttpWire): the end of a
// head, found whole or piece by piece as the socket delivers it, against a
// plain search; a parsed head's status and header lines (names without
// separators, values without line breaks or surrounding blanks) and its
// round trip through a head written from it; a chunked body encoded here in
// chunks of random sizes and fed in random pieces, decoded exactly; and any
// bytes as chunked framing, whose outcome must not depend on the pieces.
//
// Input: a mode byte (bit 0: head, else chunks), a seed for the sizes (4
// bytes), then the bytes.

#include "platform/linux/system/HttpWire.h"
#include "support/FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

using namespace velmora;
using namespace velmora::platform::linux_;

namespace {

struct Random {
    quint32 state;
    quint32 next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

// The first blank line that ends a head, searched naively.
std::optional<std::pair<qsizetype, qsizetype>> referenceEnd(const QByteArray& bytes)
{
    for (qsizetype i = 1; i < bytes.size(); ++i) {
        if (bytes[i] != '\n')
            continue;
        if (bytes[i - 1] == '\n')
            return std::pair{i - 1, qsizetype(2)};
        if (i >= 2 && bytes.mid(i - 2, 3) == "\n\r\n")
            return std::pair{i - 2, qsizetype(3)};
    }
    return std::nullopt;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void checkHead(const QByteArray& bytes, Random& random)
{
    const auto end = referenceEnd(bytes);
    FUZZ_CHECK(findHeadEnd(bytes, 0) == end);
    // As the client searches: only from where the last piece could still
    // complete a blank line.
    QByteArray seen;
    std::optional<std::pair<qsizetype, qsizetype>> found;
    for (qsizetype at = 0; at < bytes.size() && !found;) {
        const qsizetype piece = std::min<qsizetype>(bytes.size() - at, 1 + random.next() % 64);
        const qsizetype from = std::max<qsizetype>(seen.size() - 3, 0);
        seen += bytes.mid(at, piece);
        at += piece;
        found = findHeadEnd(seen, from);
    }
    FUZZ_CHECK(found == end);
    if (!end)
        return;

    const QByteArray head = bytes.left(end->first);
    const auto parsed = parseResponseHead(head);
    if (!parsed)
        return;
    FUZZ_CHECK(head.startsWith("HTTP/1."));
    FUZZ_CHECK(parsed->status >= 0 && parsed->status <= 999);
    QByteArray written = head.left(head.indexOf('\n') < 0 ? head.size() : head.indexOf('\n'));
    for (const auto& [name, value] : parsed->headers) {
        FUZZ_CHECK(!name.isEmpty());
        FUZZ_CHECK(!name.contains(':') && !name.contains(' ') && !name.contains('\t') && !name.contains('\n'));
        FUZZ_CHECK(!value.contains('\n'));
        FUZZ_CHECK(value.isEmpty() || (!isBlank(value.front()) && !isBlank(value.back()) && value.back() != '\r'));
        written += "\r\n" + name + ": " + value;
    }
    // What was read is what a head written from it says.
    const auto again = parseResponseHead(written);
    FUZZ_CHECK(again && again->status == parsed->status);
    FUZZ_CHECK_MSG(again->headers == parsed->headers, fuzz::visible(QString::fromLatin1(written)));
}

void checkChunks(const QByteArray& bytes, Random& random)
{
    // A body of the input's bytes, encoded in chunks of random sizes, some
    // with extensions or upper-case digits, is decoded exactly.
    QByteArray encoded;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype size = std::min<qsizetype>(bytes.size() - at, 1 + random.next() % 300);
        QByteArray line = QByteArray::number(size, 16);
        if (random.next() & 1)
            line = line.toUpper();
        if (random.next() % 4 == 0)
            line += ";name=value";
        encoded += line + "\r\n" + bytes.mid(at, size) + "\r\n";
        at += size;
    }
    encoded += "0\r\n\r\n";
    ChunkedDecoder decoder;
    QByteArray body;
    for (qsizetype at = 0; at < encoded.size();) {
        const qsizetype piece = std::min<qsizetype>(encoded.size() - at, random.next() % 100);
        FUZZ_CHECK(!decoder.feed(encoded.mid(at, piece), &body));
        at += piece;
    }
    FUZZ_CHECK(decoder.ended());
    FUZZ_CHECK(body == bytes);

    // Any bytes as framing: the same outcome whole or in pieces, and never
    // more body than bytes.
    ChunkedDecoder whole;
    QByteArray wholeBody;
    const bool wholeFailed = whole.feed(bytes, &wholeBody).has_value();
    ChunkedDecoder pieces;
    QByteArray piecesBody;
    bool piecesFailed = false;
    for (qsizetype at = 0; at < bytes.size() && !piecesFailed && !pieces.ended();) {
        const qsizetype piece = std::min<qsizetype>(bytes.size() - at, 1 + random.next() % 50);
        piecesFailed = pieces.feed(bytes.mid(at, piece), &piecesBody).has_value();
        at += piece;
    }
    FUZZ_CHECK(wholeFailed == piecesFailed);
    FUZZ_CHECK(whole.ended() == pieces.ended());
    if (!wholeFailed)
        FUZZ_CHECK(wholeBody == piecesBody);
    FUZZ_CHECK(wholeBody.size() <= bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const quint8 mode = input.ConsumeIntegral<quint8>();
    Random random{input.ConsumeIntegral<quint32>() | 1};
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray bytes(rest.data(), qsizetype(rest.size()));
    if (mode & 1)
        checkHead(bytes, random);
    else
        checkChunks(bytes, random);
    return 0;
}
