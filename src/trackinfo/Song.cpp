// SPDX-License-Identifier: GPL-3.0-or-later
#include "trackinfo/Song.h"

#include "trackinfo/SongText.h"

#include <QHashFunctions>
#include <QStringView>

namespace velmora {
namespace {

bool isTrimmedWhiteSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

template <class Pred>
QString trimmedBy(QStringView text, Pred pred)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && pred(text[begin]))
        ++begin;
    while (end > begin && pred(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

QString composed(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

// One code point without its diacritics and letter case, for the banner match.
QString folded(char32_t codePoint)
{
    const QString decomposed = QString::fromUcs4(&codePoint, 1).normalized(QString::NormalizationForm_D);
    QString out;
    for (const char32_t part : decomposed.toUcs4()) {
        if (QChar::category(part) == QChar::Mark_NonSpacing)
            continue;
        out += QString::fromUcs4(&part, 1);
    }
    return out.toCaseFolded();
}

// Where the banner ends in `title`, when the title starts with it (ignoring
// case and diacritics); combining marks right after it belong to it too.
std::optional<qsizetype> bannerEnd(const QString& title)
{
    static const QString wanted = [] {
        QString f;
        for (const char32_t c : stationBannerPrefix.toUcs4())
            f += folded(c);
        return f;
    }();

    QString seen;
    qsizetype i = 0;
    while (i < title.size() && seen.size() < wanted.size()) {
        const qsizetype step = (title[i].isHighSurrogate() && i + 1 < title.size() && title[i + 1].isLowSurrogate()) ? 2 : 1;
        const char32_t cp = step == 2 ? QChar::surrogateToUcs4(title[i], title[i + 1]) : title[i].unicode();
        seen += folded(cp);
        i += step;
        if (!wanted.startsWith(seen.left(wanted.size())))
            return std::nullopt;
    }
    if (seen != wanted)
        return std::nullopt;
    while (i < title.size() && title[i].category() == QChar::Mark_NonSpacing)
        ++i;
    return i;
}

} // namespace

QString trimmedWhiteSpace(const QString& text)
{
    return trimmedBy(text, isTrimmedWhiteSpace);
}

QString Song::titleWithVersion() const
{
    return version ? title + QStringLiteral(" (") + *version + u')' : title;
}

QString Song::displayText() const
{
    const QString t = titleWithVersion();
    return artist.isEmpty() ? t : artist + QStringLiteral(" - ") + t;
}

bool Song::hasNoText() const
{
    return trimmedWhiteSpace(artist).isEmpty() && trimmedWhiteSpace(title).isEmpty()
        && (!version || trimmedWhiteSpace(*version).isEmpty());
}

bool operator==(const Song& a, const Song& b)
{
    const auto same = [](const QString& x, const QString& y) { return x == y || composed(x) == composed(y); };
    if (a.version.has_value() != b.version.has_value())
        return false;
    return same(a.artist, b.artist) && same(a.title, b.title) && (!a.version || same(*a.version, *b.version));
}

size_t qHash(const Song& song, size_t seed)
{
    return qHashMulti(seed, composed(song.artist), composed(song.title), song.version.has_value(),
                      song.version ? composed(*song.version) : QString());
}

QString playlistNotAvailableText()
{
    //: Song row (and the now-playing artist) while the playing station publishes no song
    //% "Playlist not available"
    return qtTrId("playlist.not.available");
}

const QSet<QString>& droppedVersions()
{
    static const QSet<QString> versions{QStringLiteral("radio edit"), QStringLiteral("clean"),
                                        QStringLiteral("clean edit"), QStringLiteral("radio version")};
    return versions;
}

bool isDroppedVersion(const QString& version) { return droppedVersions().contains(composed(version.toLower())); }

std::optional<TextRange> findArtistSeparator(const QString& text)
{
    const qsizetype spaced = text.indexOf(QLatin1String(" - "));
    if (spaced >= 0)
        return TextRange{spaced, 3};
    if (text.count(u'-') == 1)
        return TextRange{text.indexOf(u'-'), 1};
    return std::nullopt;
}

TitleAndVersion splitVersion(const QString& text)
{
    const qsizetype open = text.indexOf(u'(');
    if (open < 0)
        return {trimmedWhiteSpace(text), std::nullopt};
    QString version = text.mid(open);
    version.remove(u'(');
    version.remove(u')');
    // An isolate may open in the title and close in the version; each part
    // keeps only the isolates it closes itself.
    version = trimmedWhiteSpace(withPairedIsolates(version));
    return {trimmedWhiteSpace(withPairedIsolates(QStringView(text).first(open))),
            version.isEmpty() ? std::nullopt : std::optional<QString>(version)};
}

std::optional<Song> parseStreamTitle(const QString& streamTitle)
{
    QString title = cleanedSongText(streamTitle);
    if (const auto end = bannerEnd(title))
        title = trimmedBy(QStringView(title).sliced(*end), [](QChar c) { return c == u' ' || c == u'*'; });

    if (const auto separator = findArtistSeparator(title)) {
        // Either side keeps only the isolates it closes itself, so that one
        // spanning the separator cannot isolate what a surface shows next.
        const QString artist = trimmedWhiteSpace(withPairedIsolates(QStringView(title).first(separator->position)));
        const QString rest = trimmedWhiteSpace(withPairedIsolates(QStringView(title).sliced(separator->end())));
        if (!artist.isEmpty() && !rest.isEmpty()) {
            auto [songTitle, version] = splitVersion(rest);
            if (version && isDroppedVersion(*version))
                version.reset();
            return Song{artist, songTitle, version};
        }
    }

    const QString bare = trimmedBy(title, [](QChar c) { return c == u' ' || c == u'-'; });
    // Also a title of other white space only (an ideographic space) names nothing.
    if (trimmedWhiteSpace(bare).isEmpty())
        return std::nullopt;
    return Song{QString(), bare, std::nullopt};
}

} // namespace velmora
