// SPDX-License-Identifier: GPL-3.0-or-later
#include "trackinfo/StreamTitleReader.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <limits>

namespace velmora {
namespace {

// The limits on both sides: 1 is the smallest interval taken and 2^63 - 1 the largest, and one
// more gives no value instead of a wrapped number. Spaces are not trimmed, and a minus sign is
// refused even before zero.
TEST(MetadataInterval, OnlySignAndDigitsAboveZeroFitting64Bits)
{
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"16000", 16000},
        {"+16000", 16000},
        {"00016000", 16000},
        {"1", 1},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"9223372036854775808", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"0", std::nullopt},
        {"-0", std::nullopt},
        {"-16000", std::nullopt},
        {" 16000", std::nullopt},
        {"16000 ", std::nullopt},
        {"16 000", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"++1", std::nullopt},
        {"0x10", std::nullopt},
        {"16000.0", std::nullopt},
        {"\xef\xbc\x91\xef\xbc\x96", std::nullopt}, // full-width digits
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(metadataIntervalFromHeader(QByteArray(text)), expected) << '"' << text << '"';
}

// A title ends at the first quote that a semicolon follows. The lone quote in "Guns N' Roses"
// therefore stays, while "A';B" is cut to "A".
TEST(StreamTitleBlock, CutsAtNulDecodesAndTakesTheFirstTitle)
{
    // Blocks with NUL bytes need an explicit length, or the literal would end at the first one.
    // Cutting the 18-byte case there leaves StreamTitle='A without its end, hence no title. Bytes
    // that are not UTF-8 become U+FFFD, and a broken sequence does not swallow the quote after it.
    const std::pair<QByteArray, QString> cases[] = {
        {QByteArray("StreamTitle='A - B';\0\0\0\0", 24), QStringLiteral("A - B")},
        {"StreamTitle='Guns N' Roses - Paradise City';", QStringLiteral("Guns N' Roses - Paradise City")},
        {"StreamTitle='A';B';StreamUrl='';", QStringLiteral("A")},
        {"StreamTitle=' Artist - Title ';", QStringLiteral(" Artist - Title ")},
        {"StreamUrl='x';", QString()},
        {"StreamTitle='Open", QString()},
        {"StreamTitle='';", QString()},
        {"streamtitle='a';", QString()},
        {QByteArray("StreamTitle='A\0B';", 18), QString()},
        {"StreamTitle='\xbe' ';", QStringLiteral("\uFFFD' ")},
        {"StreamTitle='D\xc5\xbe\xc3';", QStringLiteral("Dž\uFFFD")},
        // The first occurrence counts, even inside another field's value.
        {"StreamUrl='StreamTitle=';StreamTitle='x';", QStringLiteral(";StreamTitle='x")},
    };
    // Qt treats a null and an empty QString as equal, so the rows that expect QString() accept
    // either.
    for (const auto& [block, expected] : cases)
        EXPECT_EQ(streamTitleFromBlock(block), expected) << block.toStdString();
}

// The result never depends on how the body is cut into pieces on the way, and
// the scanner never holds more than one chunk plus the largest block.
TEST(IcyTitleScanner, PieceSizesDoNotMatterAndMemoryStaysBounded)
{
    // Seeded differently in each run, so a round number tells where a failure occurred but does
    // not bring the same body back.
    auto* random = QRandomGenerator::global();
    for (int round = 0; round < 300; ++round) {
        // Every third round uses 1 to 40 audio bytes, which puts the length byte near the start of
        // the first chunk; the others go up to 40000 and cross many chunks.
        const qint64 interval = round % 3 == 0 ? 1 + random->bounded(40) : 1 + random->bounded(40000);
        // The length byte counts units of 16 bytes, from 0 (no block) to 255 (4080 bytes). Above
        // 127 it is negative where char is signed, so these rounds also check that it is read as
        // unsigned.
        const int lengthByte = random->bounded(256);
        QByteArray body(interval, 'a');
        body.append(char(lengthByte));
        QByteArray block = "StreamTitle='T" + QByteArray::number(round) + "';";
        block = block.left(16 * lengthByte);
        block.append(QByteArray(16 * lengthByte - block.size(), '\0'));
        body.append(block);
        body.append(QByteArray(random->bounded(100000), 'z'));
        // The text takes 17 to 19 bytes. A length byte of 1 leaves 16 of them and cuts off the
        // closing quote and semicolon, so a title needs at least 2, which is 32 bytes.
        const QString expected = lengthByte >= 2 ? QStringLiteral("T%1").arg(round) : QString();
        const qint64 blockEnd = interval + 1 + 16 * lengthByte;
        // The first chunk boundary at or after the end of the block, or the body's end.
        const bool complete = body.size() >= blockEnd;

        IcyTitleScanner scanner(interval);
        std::optional<QString> result;
        qsizetype offset = 0;
        qsizetype largest = 0;
        while (!result && offset < body.size()) {
            const qsizetype piece = std::min<qsizetype>(1 + random->bounded(5000), body.size() - offset);
            result = scanner.feed(body.constData() + offset, piece);
            largest = std::max(largest, scanner.bufferedBytes());
            offset += piece;
        }
        // The body can end after the block but before the next chunk boundary; finish() then has
        // to give the result that feed() was still holding back.
        if (!result)
            result = scanner.finish();
        ASSERT_EQ(result.has_value(), complete) << "round " << round;
        if (result) {
            EXPECT_EQ(*result, expected) << "round " << round;
        }
        // One chunk, the length byte and the largest block, 255 × 16 = 4080 bytes.
        EXPECT_LE(largest, readChunkSize + 1 + 4080) << "round " << round;
    }
}

TEST(IcyTitleScanner, ResultComesAtTheFirstChunkBoundaryAfterTheBlock)
{
    // 1000 audio bytes, length byte 2 and a 32-byte block end at byte 1033,
    // inside the second chunk: nothing is known before byte 2048.
    QByteArray body(1000, 'a');
    body.append(char(2));
    // The text has 20 bytes, and 12 NULs fill it up to the 32 that the length byte announces.
    body.append(QByteArray("StreamTitle='A - B';").leftJustified(32, '\0'));
    body.append(QByteArray(5000, 'b'));
    IcyTitleScanner scanner(1000);
    // Two calls that differ by one byte pin the boundary: 2047 bytes give nothing although the
    // block ended at 1033, and the next byte releases the title.
    EXPECT_EQ(scanner.feed(body.constData(), 2047), std::nullopt);
    EXPECT_EQ(scanner.feed(body.constData() + 2047, 1), QStringLiteral("A - B"));

    IcyTitleScanner shortBody(1000);
    EXPECT_EQ(shortBody.feed(body.constData(), 1032), std::nullopt);
    // No value at all, which is different from an empty title: a cut block must not pass for a
    // stream without one.
    EXPECT_EQ(shortBody.finish(), std::nullopt) << "the block lacks its last byte";
    IcyTitleScanner endsRightAfter(1000);
    // With the block's last byte present, feed() still waits for the boundary, and finish() gives
    // the title without it.
    EXPECT_EQ(endsRightAfter.feed(body.constData(), 1033), std::nullopt);
    EXPECT_EQ(endsRightAfter.finish(), QStringLiteral("A - B"));
}

} // namespace
} // namespace velmora
