// SPDX-License-Identifier: GPL-3.0-or-later
// Song texts and title parsing: cleanedSongText, findArtistSeparator,
// splitVersion and parseStreamTitle against plain re-statements of their
// rules on UTF-16 code units; what a cleaned text and every field of a parsed
// song never hold (controls, line breaks, bidi embeddings and overrides,
// unpaired isolates or surrogates, more than maxSongTextLength code units);
// and the Song record's equality and hash with composed and decomposed texts.
//
// Input: one flag byte (bit 0: the rest is UTF-16 as it stands, lone
// surrogates included; otherwise UTF-8), then the text.

#include "support/FuzzCheck.h"
#include "trackinfo/Song.h"
#include "trackinfo/SongText.h"

#include <QChar>

#include <vector>

using namespace velmora;

namespace {

using Text = std::u16string;

// Tab and the space separators (general category Zs), written out.
bool isWhiteSpace(char16_t c)
{
    switch (c) {
    case u'\t': case u' ': case 0x00A0: case 0x1680: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

template <class Pred>
Text trimmed(const Text& t, Pred pred)
{
    size_t b = 0, e = t.size();
    while (b < e && pred(t[b]))
        ++b;
    while (e > b && pred(t[e - 1]))
        --e;
    return t.substr(b, e - b);
}

Text trimmedWs(const Text& t) { return trimmed(t, isWhiteSpace); }

std::optional<std::pair<size_t, size_t>> separator(const Text& t)
{
    for (size_t i = 0; i + 3 <= t.size(); ++i) {
        if (t[i] == u' ' && t[i + 1] == u'-' && t[i + 2] == u' ')
            return std::make_pair(i, size_t(3));
    }
    size_t hyphens = 0, at = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == u'-') {
            ++hyphens;
            at = i;
        }
    }
    if (hyphens == 1)
        return std::make_pair(at, size_t(1));
    return std::nullopt;
}

bool isOpener(char16_t c) { return c >= 0x2066 && c <= 0x2068; }

// The piece with only the isolates it pairs itself: first which opener each
// closer closes, then everything but the unmatched ones.
Text paired(const Text& t)
{
    std::vector<bool> matched(t.size(), false);
    std::vector<size_t> open;
    for (size_t i = 0; i < t.size(); ++i) {
        if (isOpener(t[i])) {
            open.push_back(i);
        } else if (t[i] == 0x2069 && !open.empty()) {
            matched[open.back()] = matched[i] = true;
            open.pop_back();
        }
    }
    Text out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (matched[i] || !(isOpener(t[i]) || t[i] == 0x2069))
            out += t[i];
    }
    return out;
}

std::pair<Text, std::optional<Text>> split(const Text& t)
{
    const size_t open = t.find(u'(');
    if (open == Text::npos)
        return {trimmedWs(t), std::nullopt};
    Text version;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i] != u'(' && t[i] != u')')
            version += t[i];
    }
    version = trimmedWs(paired(version));
    return {trimmedWs(paired(t.substr(0, open))), version.empty() ? std::nullopt : std::optional<Text>(version)};
}

QString q(const Text& t) { return QString(reinterpret_cast<const QChar*>(t.data()), qsizetype(t.size())); }
Text u(const QString& s) { return Text(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())); }

bool isDropped(const Text& version)
{
    const QString lower = q(version).toLower();
    return lower == u"radio edit" || lower == u"clean" || lower == u"clean edit" || lower == u"radio version";
}

// parseStreamTitle after the banner step.
std::optional<Song> parsed(const Text& title)
{
    if (const auto sep = separator(title)) {
        const Text artist = trimmedWs(paired(title.substr(0, sep->first)));
        const Text rest = trimmedWs(paired(title.substr(sep->first + sep->second)));
        if (!artist.empty() && !rest.empty()) {
            auto [songTitle, version] = split(rest);
            if (version && isDropped(*version))
                version.reset();
            return Song{q(artist), q(songTitle), version ? std::optional<QString>(q(*version)) : std::nullopt};
        }
    }
    const Text bare = trimmed(title, [](char16_t c) { return c == u' ' || c == u'-'; });
    if (trimmedWs(bare).empty())
        return std::nullopt;
    return Song{QString(), q(bare), std::nullopt};
}

// cleanedSongText restated in three passes over the whole text: each code
// unit mapped (line breaks and tabs to a space; controls, embeddings,
// overrides and closers without an opener dropped; lone surrogates to
// U+FFFD), then cut at the bound between characters, then the isolate
// openers that the kept part never closes dropped.
Text referenceCleaned(const Text& t)
{
    struct Item {
        Text units;
        bool opener = false;
        bool closed = false;
    };
    std::vector<Item> items;
    std::vector<size_t> open;
    for (size_t i = 0; i < t.size(); ++i) {
        const char16_t c = t[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
            items.push_back({Text{c, t[i + 1]}});
            ++i;
        } else if (high || low) {
            items.push_back({Text{char16_t(0xFFFD)}});
        } else if (c == u'\t' || c == u'\n' || c == 0x0B || c == 0x0C || c == u'\r' || c == 0x85 || c == 0x2028
                   || c == 0x2029) {
            items.push_back({Text{u' '}});
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E)) {
            continue;
        } else if (c >= 0x2066 && c <= 0x2068) {
            open.push_back(items.size());
            items.push_back({Text{c}, true});
        } else if (c == 0x2069) {
            if (open.empty())
                continue;
            open.pop_back();
            items.push_back({Text{c}});
        } else {
            items.push_back({Text{c}});
        }
    }
    // The cut, then which openers the kept part closes.
    size_t kept = 0, units = 0;
    while (kept < items.size() && units + items[kept].units.size() <= size_t(maxSongTextLength))
        units += items[kept++].units.size();
    items.resize(kept);
    std::vector<size_t> stack;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].opener)
            stack.push_back(i);
        else if (items[i].units == Text{char16_t(0x2069)} && !stack.empty()) {
            items[stack.back()].closed = true;
            stack.pop_back();
        }
    }
    Text out;
    for (const Item& item : items) {
        if (!item.opener || item.closed)
            out += item.units;
    }
    return out;
}

// What no cleaned text holds, nor any field of a parsed song: splitting a
// title must not part an isolate opener from its closer.
void checkClean(const QString& text)
{
    FUZZ_CHECK(text.size() <= maxSongTextLength);
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        FUZZ_CHECK_MSG(!(c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029
                         || (c >= 0x202A && c <= 0x202E)),
                       fuzz::visible(text));
        if (text[i].isHighSurrogate()) {
            FUZZ_CHECK(i + 1 < text.size() && text[i + 1].isLowSurrogate());
            ++i;
            continue;
        }
        FUZZ_CHECK(!text[i].isLowSurrogate());
        if (c >= 0x2066 && c <= 0x2068)
            ++depth;
        if (c == 0x2069)
            FUZZ_CHECK_MSG(--depth >= 0, fuzz::visible(text));
    }
    FUZZ_CHECK_MSG(depth == 0, fuzz::visible(text));
}

enum class Banner { none, stripped, undecided };

// The banner, where it can be told without Unicode folding: a title whose
// first character is ASCII other than "*" has none; one whose first 29 code
// units are ASCII has it exactly when they match ignoring ASCII case.
Banner banner(const Text& title, Text& rest)
{
    const Text prefix = u(stationBannerPrefix);
    if (title.empty() || title[0] >= 0x80)
        return title.empty() ? Banner::none : Banner::undecided;
    if (title[0] != u'*')
        return Banner::none;
    if (title.size() < prefix.size())
        return Banner::undecided;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (title[i] >= 0x80)
            return Banner::undecided;
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (lower(title[i]) != lower(prefix[i]))
            return Banner::none;
    }
    size_t end = prefix.size();
    while (end < title.size() && QChar(title[end]).category() == QChar::Mark_NonSpacing)
        ++end;
    rest = trimmed(title.substr(end), [](char16_t c) { return c == u' ' || c == u'*'; });
    return Banner::stripped;
}

QString describe(const std::optional<Song>& s)
{
    if (!s)
        return QStringLiteral("(absent)");
    return fuzz::visible(s->artist) + u' ' + fuzz::visible(s->title) + u' ' + fuzz::visible(s->version);
}

bool identical(const std::optional<Song>& a, const std::optional<Song>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->artist == b->artist && a->title == b->title && a->version == b->version);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QString text;
    if (data[0] & 1)
        text = QString(reinterpret_cast<const QChar*>(data + 1), qsizetype((size - 1) / 2));
    else
        text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const Text t = u(text);

    // findArtistSeparator and splitVersion on the text as it stands.
    const auto sep = findArtistSeparator(text);
    const auto sepRef = separator(t);
    FUZZ_CHECK(sep.has_value() == sepRef.has_value());
    if (sep)
        FUZZ_CHECK(size_t(sep->position) == sepRef->first && size_t(sep->length) == sepRef->second);
    const TitleAndVersion tv = splitVersion(text);
    const auto tvRef = split(t);
    FUZZ_CHECK(u(tv.title) == tvRef.first);
    FUZZ_CHECK(tv.version.has_value() == tvRef.second.has_value());
    if (tv.version)
        FUZZ_CHECK(u(*tv.version) == *tvRef.second);

    // cleanedSongText: the reference's text, clean, and cleaning it again
    // changes nothing.
    const QString cleaned = cleanedSongText(text);
    FUZZ_CHECK_MSG(u(cleaned) == referenceCleaned(t), fuzz::visible(text) + QStringLiteral(" -> ") + fuzz::visible(cleaned));
    checkClean(cleaned);
    FUZZ_CHECK(cleanedSongText(cleaned) == cleaned);

    // parseStreamTitle, which cleans the title first.
    const std::optional<Song> song = parseStreamTitle(text);
    const Text clean = u(cleaned);
    Text rest = clean;
    const Banner b = banner(clean, rest);
    if (b != Banner::undecided) {
        const std::optional<Song> expected = parsed(rest);
        FUZZ_CHECK_MSG(identical(song, expected),
                       fuzz::visible(text) + QStringLiteral(": ") + describe(song) + QStringLiteral(", expected ")
                           + describe(expected));
    }
    fuzz::show(fuzz::visible(text) + QStringLiteral(" -> ") + describe(song));

    if (!song)
        return 0;
    // What every parsed song is, whichever path made it.
    FUZZ_CHECK(!song->hasNoText());
    checkClean(song->artist);
    checkClean(song->title);
    if (song->version)
        checkClean(*song->version);
    FUZZ_CHECK(trimmedWhiteSpace(song->artist) == song->artist);
    if (song->version) {
        FUZZ_CHECK(!song->version->isEmpty());
        FUZZ_CHECK(trimmedWhiteSpace(*song->version) == *song->version);
        FUZZ_CHECK(!song->version->contains(u'(') && !song->version->contains(u')'));
        FUZZ_CHECK(!droppedVersions().contains(song->version->toLower()));
    }
    if (song->artist.isEmpty())
        FUZZ_CHECK(!song->version);
    const QString display = song->displayText();
    FUZZ_CHECK(display == (song->artist.isEmpty() ? song->titleWithVersion()
                                                  : song->artist + QStringLiteral(" - ") + song->titleWithVersion()));

    // Equality and hash: the same song in composed and decomposed form is
    // one song; a song with and without a version are two.
    const auto form = [](const Song& s, QString::NormalizationForm f) {
        return Song{s.artist.normalized(f), s.title.normalized(f),
                    s.version ? std::optional<QString>(s.version->normalized(f)) : std::nullopt};
    };
    const Song composed = form(*song, QString::NormalizationForm_C);
    const Song decomposed = form(*song, QString::NormalizationForm_D);
    FUZZ_CHECK(*song == *song);
    FUZZ_CHECK(composed == decomposed && decomposed == *song);
    FUZZ_CHECK(qHash(composed) == qHash(decomposed) && qHash(*song) == qHash(composed));
    Song other = *song;
    other.version = song->version ? std::nullopt : std::optional<QString>(QStringLiteral("Live"));
    FUZZ_CHECK(!(other == *song));
    return 0;
}
