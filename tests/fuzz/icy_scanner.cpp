// SPDX-License-Identifier: GPL-3.0-or-later
// IcyTitleScanner and the metadata block, against a plain model of the ICY
// body: the first `interval` bytes are audio, then a length byte and a block
// of 16 × that many bytes; the scanner looks only at 1024-byte chunk
// boundaries (and at the end of the body). The body is fed in pieces of
// random sizes; the result, where it is noticed and the memory held must not
// depend on them.
//
// Input: interval (2 bytes), a seed for the piece sizes (4), a flag byte
// (bit 0: put `interval` bytes of generated audio before the rest, so that the
// fuzzed bytes land on the length byte and block; bit 1: a huge interval),
// then the body.

#include "support/FuzzCheck.h"
#include "trackinfo/StreamTitleReader.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

using namespace velmora;

namespace {

constexpr qsizetype largestHeld = readChunkSize + 1 + 16 * 255;

struct Expected {
    std::optional<QString> title;
    qsizetype noticedAt = 0; // the body position of the chunk boundary
};

// Cut at the first NUL, then the bytes between "StreamTitle='" and the next
// "';", decoded; those delimiters are ASCII, so finding them in the bytes is
// finding them in the decoded text.
QString referenceTitle(const QByteArray& block)
{
    const qsizetype nul = block.indexOf('\0');
    const QByteArray text = nul < 0 ? block : block.left(nul);
    const QByteArray opening = "StreamTitle='";
    const qsizetype start = text.indexOf(opening);
    if (start < 0)
        return QString();
    const qsizetype valueStart = start + opening.size();
    const qsizetype end = text.indexOf("';", valueStart);
    if (end < 0)
        return QString();
    return QString::fromUtf8(text.mid(valueStart, end - valueStart));
}

Expected reference(qint64 interval, const QByteArray& body)
{
    std::vector<qsizetype> boundaries;
    for (qsizetype k = readChunkSize; k <= body.size(); k += readChunkSize)
        boundaries.push_back(k);
    boundaries.push_back(body.size()); // the last, partial chunk at the end
    for (const qsizetype k : boundaries) {
        if (k <= interval)
            continue;
        const qsizetype held = k - qsizetype(interval);
        const qsizetype blockSize = 16 * qsizetype(quint8(body[qsizetype(interval)]));
        if (blockSize < held)
            return {referenceTitle(body.mid(qsizetype(interval) + 1, blockSize)), k};
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    qint64 interval = input.ConsumeIntegralInRange<qint64>(1, 4096);
    quint32 seed = input.ConsumeIntegral<quint32>() | 1;
    const quint8 flags = input.ConsumeIntegral<quint8>();
    if (flags & 2)
        interval = (qint64(1) << 40) + interval;
    const std::string rest = input.ConsumeRemainingBytesAsString();

    QByteArray body;
    if ((flags & 1) && !(flags & 2)) {
        body.reserve(qsizetype(interval) + qsizetype(rest.size()));
        for (qint64 i = 0; i < interval; ++i)
            body.append(char(i * 31 + 7));
    }
    body.append(rest.data(), qsizetype(rest.size()));

    const Expected expected = reference(interval, body);

    IcyTitleScanner scanner(interval);
    std::optional<QString> result;
    qsizetype fed = 0;
    bool fromFeed = false;
    while (fed < body.size()) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        // Mostly small pieces, now and then a large one, sometimes empty.
        const qsizetype piece = std::min<qsizetype>(body.size() - fed, (seed & 0x100) ? seed % 3000 : seed % 64);
        result = scanner.feed(body.constData() + fed, piece);
        FUZZ_CHECK(scanner.bufferedBytes() <= largestHeld);
        if (result) {
            // Noticed at the chunk boundary inside this piece, not later.
            FUZZ_CHECK_MSG(expected.title && fed < expected.noticedAt && expected.noticedAt <= fed + piece,
                           QStringLiteral("noticed in the piece %1..%2, expected at %3")
                               .arg(fed).arg(fed + piece).arg(expected.noticedAt));
            fromFeed = true;
            break;
        }
        fed += piece;
    }
    if (!fromFeed) {
        result = scanner.finish();
        FUZZ_CHECK(scanner.bufferedBytes() <= largestHeld);
        // Only the end of the body finds a block that no full chunk completed.
        FUZZ_CHECK(!result || expected.noticedAt == body.size());
    }
    FUZZ_CHECK_MSG(result == expected.title,
                   QStringLiteral("interval %1: title %2, expected %3")
                       .arg(interval).arg(fuzz::visible(result), fuzz::visible(expected.title)));
    fuzz::show(QStringLiteral("interval %1, %2 body bytes: %3").arg(interval).arg(body.size()).arg(fuzz::visible(result)));
    if (flags & 2)
        FUZZ_CHECK(!result); // the audio never ends within the input
    return 0;
}
