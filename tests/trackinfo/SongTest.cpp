// SPDX-License-Identifier: GPL-3.0-or-later
#include "trackinfo/PlaylistManager.h"
#include "trackinfo/Song.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>

using namespace velmora;

namespace {

// Table-driven checks of how a song is split out of a stream title, shown as text and compared.
// Each table pairs an input with the expected result, and a null C string stands for an absent
// version. Expected songs are built through opt and rendered through show, so a failed comparison
// prints readable fields. The first tests cover the parts by themselves (display text, equality,
// separator search, version split), and the later ones run whole titles through parseStreamTitle.
// The last one puts the same version through both song sources and expects the same verdict.
std::optional<QString> opt(const char* text)
{
    // Null and "" give different results: null becomes an absent value, while "" becomes a present
    // but empty text. A table must use nullptr where no version is expected.
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

// Two songs compared through this text are compared byte by byte in UTF-8. That is stricter than
// Song's own equality, which treats composed and decomposed letters as the same. A parser that
// changed the normal form of a field would therefore fail a test that uses show.
std::string show(const std::optional<Song>& song)
{
    // Has to come first, as the line below dereferences the song.
    if (!song)
        return "absent";
    // The bars keep the fields apart, so text that lands in the wrong field changes the result.
    // Artist "A", title "T" and no version give "(A | T | absent)".
    return "(" + song->artist.toStdString() + " | " + song->title.toStdString() + " | "
        + (song->version ? song->version->toStdString() : "absent") + ")";
}

TEST(Song, BannerIsTwentyNineCharacters)
{
    // The banner is matched at the start of a title, so its length decides where the song text
    // begins. The size counts UTF-16 units, not bytes.
    EXPECT_EQ(stationBannerPrefix.size(), 29);
}

// The artist alone decides whether " - " is written, and a version brings its own leading space
// and parentheses. With artist "Artist", no title and version "Intro", the two meet around
// nothing, which is why two spaces are expected in "Artist -  (Intro)".
TEST(Song, DisplayTextLeavesOutEmptyParts)
{
    struct Case {
        const char* artist;
        const char* title;
        const char* version;
        const char* display;
    } cases[] = {
        {"Vivoz", "Hello", "Live", "Vivoz - Hello (Live)"},
        {"", "News", nullptr, "News"},
        {"", "Hello", "Live", "Hello (Live)"},
        {"Artist", "", "Intro", "Artist -  (Intro)"},
        {"Queen", "Bohemian Rhapsody", nullptr, "Queen - Bohemian Rhapsody"},
    };
    // The expected text doubles as the failure message, so a failing row can be found without an
    // index.
    for (const auto& c : cases) {
        const Song song{QString::fromUtf8(c.artist), QString::fromUtf8(c.title), opt(c.version)};
        EXPECT_EQ(song.displayText(), QString::fromUtf8(c.display)) << c.display;
    }
}

TEST(Song, Equality)
{
    // The base value for the comparisons below; each of those that must differ from it changes a
    // single aspect.
    const Song plain{QStringLiteral("A"), QStringLiteral("T"), std::nullopt};
    EXPECT_EQ(plain, (Song{QStringLiteral("A"), QStringLiteral("T"), std::nullopt}));
    EXPECT_NE(plain, (Song{QStringLiteral("A"), QStringLiteral("T"), QStringLiteral("Live")}));
    // Case counts in a version here, although the check for dropped versions ignores it.
    EXPECT_NE((Song{QStringLiteral("A"), QStringLiteral("T"), QStringLiteral("Live")}),
              (Song{QStringLiteral("A"), QStringLiteral("T"), QStringLiteral("live")}));
    EXPECT_NE(plain, (Song{QStringLiteral("a"), QStringLiteral("T"), std::nullopt}));
    // Both songs display as "A - T", yet they differ: equality looks at the fields, not at the
    // joined text.
    EXPECT_NE(plain, (Song{QString(), QStringLiteral("A - T"), std::nullopt}));

    // «Oxygène» composed (U+00E8) and decomposed (e + U+0300) are the same text.
    const Song composed{QStringLiteral("Jarre"), QStringLiteral("Oxyg\u00e8ne"), QStringLiteral("Caf\u00e9")};
    const Song decomposed{QStringLiteral("Jarre"), QStringLiteral("Oxyge\u0300ne"), QStringLiteral("Cafe\u0301")};
    EXPECT_EQ(composed, decomposed);
    // Equal songs must hash alike, or a hash set or hash map could hold both forms as two entries.
    // A change to what equality ignores needs the same change in qHash.
    EXPECT_EQ(qHash(composed), qHash(decomposed));
}

// The first " - " wins. Without one, a hyphen separates only when it is the sole hyphen in the
// text: "Artist-Title" gives position 6, length 1, while "Jean-Michel-Jarre" has two and gives
// nothing. With " - " present, other hyphens do no harm.
TEST(Song, FindArtistSeparator)
{
    struct Case {
        const char* text;
        // Start and length of the separator itself, spaces included. In "A - B - C" that is 1 and
        // 3, so the artist ends at 1 and the title starts at 4.
        std::optional<TextRange> range;
    } cases[] = {
        {"Jean-Michel Jarre - Oxyg\u00e8ne", TextRange{17, 3}},
        {"Artist-Title", TextRange{6, 1}},
        {"Jean-Michel-Jarre", std::nullopt},
        {"No separator", std::nullopt},
        {"A - B - C", TextRange{1, 3}},
        {"Artist \u2013 Title", std::nullopt}, // an en dash is no separator
        {"Artist\u2013Title-Song", TextRange{12, 1}},
        {"", std::nullopt},
    };
    // Positions count UTF-16 units of the decoded text. The en dash in the row that expects 12
    // counts as one, though it takes three bytes in UTF-8.
    for (const auto& c : cases)
        EXPECT_EQ(findArtistSeparator(QString::fromUtf8(c.text)), c.range) << c.text;
}

// The text is cut at the first "(". What precedes it is trimmed into the title, and the rest loses
// its parentheses and is trimmed into the version. "Song (feat. X) (Remix)" thus gives "Song" and
// "feat. X Remix". A rest with nothing left, as in "Song ( )", means no version rather than an
// empty one.
TEST(Song, SplitVersion)
{
    struct Case {
        const char* text;
        const char* title;
        // nullptr where the text has no version.
        const char* version;
    } cases[] = {
        {"Hello (Live)", "Hello", "Live"},
        {"Song (feat. X) (Remix)", "Song", "feat. X Remix"},
        {"Song (Part 1) Extended", "Song", "Part 1 Extended"},
        {"Song ()", "Song", nullptr},
        {"Song ( )", "Song", nullptr},
        {"  Song  ", "Song", nullptr},
        {"Song )x(", "Song )x", nullptr}, // only from the first "(" on
        {"(Intro)", "", "Intro"},
        // Tab and no-break space are trimmed, line breaks are not.
        {"\tSong\u00a0(\u2003Live\t)", "Song", "Live"},
        {"Song\n (Live\r)", "Song\n", "Live\r"},
        // Each part keeps only the isolates it pairs itself.
        {"\u2066Title (Live\u2069)", "Title", "Live"},
        {"\u2067A\u2069 (\u2066B\u2069)", "\u2067A\u2069", "\u2066B\u2069"},
        {"\u2066 (\u2069)", "", nullptr},
    };
    for (const auto& c : cases) {
        // Title and version are compared together, so text that moved from one to the other cannot
        // go unnoticed.
        const TitleAndVersion expected{QString::fromUtf8(c.title), opt(c.version)};
        EXPECT_EQ(splitVersion(QString::fromUtf8(c.text)), expected) << c.text;
    }
}

// Whole titles, from raw text to song. "Queen - Bohemian Rhapsody (Radio Edit)" splits at position
// 5 into artist and rest, the rest splits at "(", and the version is then dropped as one of the
// known notes. A title without a usable separator is bare: it keeps its parentheses, so "Title
// (Radio Edit)" stays whole.
TEST(Song, ParseStreamTitle)
{
    const QString banner = stationBannerPrefix;
    struct Case {
        QString title;
        std::optional<Song> song;
    };
    // Builds an expected song that is present. Rows that expect no song at all use std::nullopt
    // instead.
    const auto song = [](const char* artist, const char* title, const char* version) {
        return std::optional<Song>(Song{QString::fromUtf8(artist), QString::fromUtf8(title), opt(version)});
    };
    const Case cases[] = {
        {QStringLiteral("Queen - Bohemian Rhapsody (Radio Edit)"), song("Queen", "Bohemian Rhapsody", nullptr)},
        {QStringLiteral("Vivoz - Hello (LIVE)"), song("Vivoz", "Hello", "LIVE")},
        {QStringLiteral("Artist - Title (Clean Edit)"), song("Artist", "Title", nullptr)},
        {QStringLiteral("Artist - Title (radio version)"), song("Artist", "Title", nullptr)},
        {QStringLiteral("Artist - Title (CLEAN)"), song("Artist", "Title", nullptr)},
        {QStringLiteral("Artist - Title (Radio Edit Remix)"), song("Artist", "Title", "Radio Edit Remix")},
        {QStringLiteral("Artist - Title ( Radio  Edit )"), song("Artist", "Title", "Radio  Edit")},
        {QStringLiteral("  Artist   -   Title  "), song("Artist", "Title", nullptr)},
        {QStringLiteral("Artist - Title - Extended Mix"), song("Artist", "Title - Extended Mix", nullptr)},
        {QStringLiteral("Artist-Title"), song("Artist", "Title", nullptr)},
        {QStringLiteral("A-B-C"), song("", "A-B-C", nullptr)},
        {QStringLiteral("Title (Radio Edit)"), song("", "Title (Radio Edit)", nullptr)},
        {QStringLiteral("- Intro"), song("", "Intro", nullptr)},
        {QStringLiteral("Artist - "), song("", "Artist", nullptr)},
        {QStringLiteral("Artist - (Intro)"), song("Artist", "", "Intro")},
        {QStringLiteral("Jean-Michel Jarre - Oxyg\u00e8ne"), song("Jean-Michel Jarre", "Oxyg\u00e8ne", nullptr)},
        // The bare path trims only spaces and hyphens: other spaces stay (a
        // tab has become a space before).
        {QStringLiteral("-\tNews -"), song("", "News", nullptr)},
        {QStringLiteral("\u00a0News "), song("", "\u00a0News", nullptr)},
        // Sides are trimmed of tab and no-break space; a line break is a space by then.
        {QStringLiteral("\tArtist\u00a0-\u2002Title\t"), song("Artist", "Title", nullptr)},
        {QStringLiteral("Artist\n - Title"), song("Artist", "Title", nullptr)},
        // Cleaned before anything else: controls go, line breaks are spaces,
        // overrides go, a title of white space only names nothing.
        {QStringLiteral("\x1b]0;owned\x07" "Artist - Title\r\nLine"), song("]0;ownedArtist", "Title  Line", nullptr)},
        {QStringLiteral("Artist\u202e - eltiT"), song("Artist", "eltiT", nullptr)},
        {QStringLiteral("\u2067\u05d0\u05de\u05df\u2069 - \u05e9\u05d9\u05e8 (\u202bLive\u202c)"),
         song("\u2067\u05d0\u05de\u05df\u2069", "\u05e9\u05d9\u05e8", "Live")},
        // Splitting at the separator or the version leaves no field with half
        // an isolate pair; a side that this leaves empty makes the title bare.
        {QStringLiteral("A - \u2066Title (Live\u2069)"), song("A", "Title", "Live")},
        {QStringLiteral("\u2066A - B\u2069 (Live)"), song("A", "B", "Live")},
        {QStringLiteral("\u2066 - \u2069Title"), song("", "\u2066 - \u2069Title", nullptr)},
        {QStringLiteral("\u3000"), std::nullopt},
        {QStringLiteral("\x1b\x07\u202e"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("-"), std::nullopt},
        {QStringLiteral(" - "), std::nullopt},
        {QStringLiteral("---"), std::nullopt},
        // The banner.
        {banner, std::nullopt},
        {banner + QStringLiteral(" ** * "), std::nullopt},
        {banner + QStringLiteral(" Artist - Title"), song("Artist", "Title", nullptr)},
        {banner + QStringLiteral("*** Artist - Title (Clean) **"), song("Artist", "Title", nullptr)},
        {banner.toUpper() + QStringLiteral(" Artist - Title"), song("Artist", "Title", nullptr)},
        {QStringLiteral("* R\u00e1dio_FM * WWW.RADIOFM.SK * Artist - Title"), song("Artist", "Title", nullptr)},
        {QStringLiteral("* Ra\u0301dio_FM * www.radiofm.sk * Artist - Title"), song("Artist", "Title", nullptr)},
        {banner + QStringLiteral("Hello"), song("", "Hello", nullptr)},
        // Only the banner's own characters go: a tab after it stays and is trimmed as a side.
        {banner + QStringLiteral("\tArtist - Title"), song("Artist", "Title", nullptr)},
        {banner + QStringLiteral(" - News"), song("", "News", nullptr)},
        // Not at the very start: left alone.
        {QStringLiteral(" ") + banner + QStringLiteral(" Artist - Title"),
         song(("* Radio_FM * www.radiofm.sk * Artist"), "Title", nullptr)},
        {QStringLiteral("Artist - ") + banner, song("Artist", banner.toUtf8().constData(), nullptr)},
        // Almost the banner.
        {QStringLiteral("* Radio_FM * www.radiofm.s * Artist - Title"),
         song("* Radio_FM * www.radiofm.s * Artist", "Title", nullptr)},
    };
    // Compared as text, so an absent song can stand on either side and the exact characters of
    // each field count.
    for (const auto& c : cases)
        EXPECT_EQ(show(parseStreamTitle(c.title)), show(c.song)) << c.title.toStdString();
}

TEST(Song, DroppedVersionsAreExactlyFour)
{
    // Comparing the whole set catches an added note as well as a missing one. The entries are
    // lower case, since the check folds a version before looking it up.
    EXPECT_EQ(droppedVersions(),
              (QSet<QString>{QStringLiteral("radio edit"), QStringLiteral("clean"), QStringLiteral("clean edit"),
                             QStringLiteral("radio version")}));
}

// The two song sources, a stream title and a now-playing record, drop the
// same version notes, whatever the case or normal form they come in.
TEST(Song, BothSourcesDropTheSameVersions)
{
    const struct {
        const char* version;
        // True when both sources should leave the version out of the song.
        bool dropped;
    } cases[] = {
        {"Radio Edit", true},
        {"RADIO EDIT", true},
        {"clean", true},
        {"Clean Edit", true},
        {"radio version", true},
        {"Radio Edit Remix", false},
        {"Radio  Edit", false},
        {"R\u00e1dio Edit", false},  // composed: not "radio edit"
        {"Ra\u0301dio Edit", false}, // the same, decomposed
    };
    for (const auto& c : cases) {
        const QString version = QString::fromUtf8(c.version);
        // A version that is kept must come back as it was written, with its own case, spacing and
        // normal form, not in the folded form used for the lookup.
        const std::optional<QString> expected = c.dropped ? std::nullopt : std::optional<QString>(version);
        // The artist part is needed: without a separator the title would be bare and its
        // parentheses would not be read as a version.
        const auto fromTitle = parseStreamTitle(QStringLiteral("Artist - Title (") + version + u')');
        // The same song as a record: the artist has a field of its own, and the version sits in
        // parentheses inside the track.
        const QJsonObject record{{QStringLiteral("data"),
                                  QJsonObject{{QStringLiteral("status"), QStringLiteral("onair")},
                                              {QStringLiteral("interpret"), QStringLiteral("Artist")},
                                              {QStringLiteral("track"), QStringLiteral("Title (") + version + u')'}}}};
        const auto fromRecord = songFromNowPlaying(QJsonDocument(record).toJson());
        // Stops the test here when either song is absent, as the lines below dereference both.
        ASSERT_TRUE(fromTitle && fromRecord) << c.version;
        EXPECT_EQ(fromTitle->version, expected) << "stream title, " << c.version;
        EXPECT_EQ(fromRecord->version, expected) << "now-playing record, " << c.version;
        // Asks the shared rule directly, which tells a wrong rule from a source that does not
        // apply it.
        EXPECT_EQ(isDroppedVersion(version), c.dropped) << c.version;
    }
}

} // namespace
