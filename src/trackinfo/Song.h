// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace velmora {

// The one description of the track on air, a plain value.
struct Song {
    QString artist; // empty when no artist is known
    QString title;
    std::optional<QString> version; // never present and empty

    // «title (version)», or the title alone.
    QString titleWithVersion() const;
    // «artist - title (version)» without the empty parts.
    QString displayText() const;
    // Nothing but white space in the artist, the title and the version: such
    // a record names no song.
    bool hasNoText() const;

    // Exact and case-sensitive, but canonically equivalent texts (composed
    // and decomposed accents) are equal: broadcasters send both forms.
    friend bool operator==(const Song& a, const Song& b);
};

// Consistent with operator== (hashes the composed forms).
size_t qHash(const Song& song, size_t seed = 0);

// What the song row and the now-playing record show in place of a song while
// the playing station publishes none: "Playlist not available".
QString playlistNotAvailableText();

// Version notes that name the broadcast cut rather than a distinct recording;
// lower-case.
const QSet<QString>& droppedVersions();
// Whether a song source (stream titles, now-playing records) drops this
// version note: its lower-cased form is one of droppedVersions, compared in
// composed form as songs are.
bool isDroppedVersion(const QString& version);

// The banner that Rádio_FM puts at the head of its stream titles (29 characters).
inline const QString stationBannerPrefix = QStringLiteral("* Radio_FM * www.radiofm.sk *");

// A range of UTF-16 code units inside a text.
struct TextRange {
    qsizetype position = 0;
    qsizetype length = 0;
    qsizetype end() const { return position + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The separator between artist and title: the first " - ", otherwise the only
// "-" of the text; absent when there are none or several unspaced hyphens.
std::optional<TextRange> findArtistSeparator(const QString& text);

struct TitleAndVersion {
    QString title;
    std::optional<QString> version;
    friend bool operator==(const TitleAndVersion&, const TitleAndVersion&) = default;
};

// Splits «Title (Version)» at the first "("; every parenthesis after it is
// dropped from the version, an empty version is absent. Each part keeps only
// the bidi isolates that it pairs itself (withPairedIsolates).
TitleAndVersion splitVersion(const QString& text);

// Turns a stream title into a song; absent when the title names none. The
// title is first made fit to show (cleanedSongText: one line, no controls or
// bidi overrides, at most maxSongTextLength code units), so every song from a
// stream is too; artist, title and version each hold isolates only in pairs.
std::optional<Song> parseStreamTitle(const QString& streamTitle);

// White space as the title rules trim it: tab and the space separators
// (general category Zs), but no line breaks.
QString trimmedWhiteSpace(const QString& text);

} // namespace velmora
