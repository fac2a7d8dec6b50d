// SPDX-License-Identifier: GPL-3.0-or-later
#include "trackinfo/Song.h"
#include "trackinfo/SongText.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

std::string codes(const QString& text)
{
    std::string out;
    for (const QChar c : text) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, c.unicode() < 0x80 && c.isPrint() ? "%c" : "<%04X>",
                      c.unicode() < 0x80 && c.isPrint() ? c.toLatin1() : c.unicode());
        out += buffer;
    }
    return out;
}

TEST(CleanedSongText, OneLineWithoutControlsOrOverrides)
{
    struct Case {
        QString raw;
        QString clean;
    };
    const QChar lone = QChar(0xd800);
    const Case cases[] = {
        {QStringLiteral("Artist - Title"), QStringLiteral("Artist - Title")},
        {QStringLiteral("  kept at the ends\u00a0"), QStringLiteral("  kept at the ends\u00a0")},
        // Line breaks and tabs become spaces, each one.
        {QStringLiteral("a\tb\nc\rd\r\ne\vf\fg\u0085h\u2028i\u2029j"), QStringLiteral("a b c d  e f g h i j")},
        // Other C0, DEL and C1 controls are dropped: no escape sequence survives.
        {QStringLiteral("\x1b[31mred\x1b[0m\x07\x7f\u009b2J\u0080"), QStringLiteral("[31mred[0m2J")},
        {QString(QChar(0)) + QStringLiteral("x"), QStringLiteral("x")},
        // Embeddings and overrides go; right-to-left letters keep their own direction.
        {QStringLiteral("\u202eevil\u202c \u202a\u202b\u202d\u05e9\u05dc\u05d5\u05dd"), QStringLiteral("evil \u05e9\u05dc\u05d5\u05dd")},
        // Isolates stay as matched pairs, nested too; strays go.
        {QStringLiteral("\u2067\u05d0\u2069 - x"), QStringLiteral("\u2067\u05d0\u2069 - x")},
        {QStringLiteral("\u2066a\u2068b\u2069c\u2069"), QStringLiteral("\u2066a\u2068b\u2069c\u2069")},
        {QStringLiteral("\u2069a\u2067b"), QStringLiteral("ab")},
        {QStringLiteral("\u2066\u2067x\u2069"), QStringLiteral("\u2067x\u2069")},
        // Marks, emoji and other scripts are text like any other.
        {QStringLiteral("Dvor\u030ca\u0301k \U0001F3B5 \u200f"), QStringLiteral("Dvor\u030ca\u0301k \U0001F3B5 \u200f")},
        // An unpaired surrogate is no character.
        {QStringLiteral("a") + lone + QStringLiteral("b"), QStringLiteral("a\ufffdb")},
        {QString(QChar(0xdc00)), QStringLiteral("\ufffd")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codes(cleanedSongText(c.raw)), codes(c.clean)) << codes(c.raw);
}

TEST(CleanedSongText, BoundedBetweenCharacters)
{
    // A megabyte of decomposed text, as a hostile record may send it.
    const QString decomposed = QStringLiteral("a\u0301").repeated(512 * 1024);
    const QString cut = cleanedSongText(decomposed);
    EXPECT_EQ(cut, decomposed.left(maxSongTextLength));

    // A pair that would straddle the bound is left out whole.
    const QString pairs = QString(maxSongTextLength - 1, u'x') + QStringLiteral("\U0001F3B5");
    EXPECT_EQ(cleanedSongText(pairs), QString(maxSongTextLength - 1, u'x'));
    // What is dropped does not count; an isolate whose closer lies past the bound goes.
    const QString controls = QString(5000, QChar(0x1b)) + QStringLiteral("\u2067") + QString(2000, u'y') + QStringLiteral("\u2069");
    EXPECT_EQ(cleanedSongText(controls), QString(maxSongTextLength - 1, u'y'));

    // The same bound holds for a stream title.
    const auto song = parseStreamTitle(QStringLiteral("Artist - ") + QString(100000, u'z') + QStringLiteral(" (Live)"));
    ASSERT_TRUE(song);
    EXPECT_EQ(song->title.size(), maxSongTextLength - 9);
    EXPECT_EQ(song->version, std::nullopt);
}

TEST(Song, NoTextIsNoSong)
{
    EXPECT_TRUE((Song{"", "", std::nullopt}).hasNoText());
    EXPECT_TRUE((Song{" \t", "\u3000", std::nullopt}).hasNoText());
    EXPECT_FALSE((Song{"", "", QStringLiteral("Live")}).hasNoText());
    EXPECT_FALSE((Song{"A", "", std::nullopt}).hasNoText());
    EXPECT_FALSE((Song{"", "News", std::nullopt}).hasNoText());
}

} // namespace
