// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "manager/SongRow.h"
#include "trackinfo/Song.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace velmora {

// RFC 3986's unreserved characters: the only ones a search query keeps as
// they are.
inline const QString unreservedCharacters =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");

// «artist title», trimmed of spaces and tabs (not of line breaks); the version
// is left out.
QString songSearchQuery(const Song& song);

// Every character outside `unreservedCharacters` as "%XX" per UTF-8 byte,
// upper-case hex. Absent for a text that has no UTF-8 form (a lone surrogate).
std::optional<QString> percentEncodedQuery(const QString& query);

struct SongSearchLinks {
    std::optional<QUrl> application; // "spotify:search:" + query
    std::optional<QUrl> web;         // spotifyWebBase + "/search/" + query
};

// Both links for a song; a link that does not form a URL is absent.
SongSearchLinks songSearchLinks(const Song& song);

// Opens the song of a `song` row in the Spotify application when the desktop
// has a handler for "spotify:", otherwise in the web player. Any other row,
// or a link that cannot be formed, opens nothing. Nothing is reported.
void searchSpotify(const Label& songRow);

} // namespace velmora
