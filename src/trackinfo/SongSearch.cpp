// SPDX-License-Identifier: GPL-3.0-or-later
#include "trackinfo/SongSearch.h"

#include "platform/Settings.h"
#include "platform/Workspace.h"

namespace velmora {
namespace {

// Turns a song into a Spotify search and opens it in the desktop application or the web player.
// Artist and title are joined and trimmed, percent-encoded, put after a fixed prefix and parsed
// into a URL. A text that cannot be encoded gives neither link, and an absent link opens nothing.
// Which link is used is settled at the time of opening, by asking the workspace for a handler.
const QString applicationLinkPrefix = QStringLiteral("spotify:search:");
const QString applicationProbeUrl = QStringLiteral("spotify:");

std::optional<QUrl> linkFrom(const QString& text)
{
    // Strict parsing refuses malformed text instead of repairing it. A web base without a scheme
    // could still parse, as a relative URL, so the scheme is checked too.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

// Trimming also removes the joining space when one side is empty: no artist and "Hello" give
// "Hello".
QString songSearchQuery(const Song& song) { return trimmedWhiteSpace(song.artist + u' ' + song.title); }

std::optional<QString> percentEncodedQuery(const QString& query)
{
    // A lone surrogate has no UTF-8 form; Qt would quietly write "?" for it.
    for (qsizetype i = 0; i < query.size(); ++i) {
        const QChar c = query[i];
        if (c.isHighSurrogate() && i + 1 < query.size() && query[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return std::nullopt;
    }
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    const QByteArray utf8 = query.toUtf8();
    // A byte becomes at most three characters, "%XX".
    out.reserve(utf8.size() * 3);
    for (const char byte : utf8) {
        const uchar b = uchar(byte);
        if (b < 0x80 && unreservedCharacters.contains(QLatin1Char(char(b)))) {
            out.append(QLatin1Char(char(b)));
        } else {
            out.append(u'%');
            // High half first: "é" is the bytes C3 A9 and becomes "%C3%A9".
            out.append(QLatin1Char(hex[b >> 4]));
            out.append(QLatin1Char(hex[b & 0xF]));
        }
    }
    return out;
}

SongSearchLinks songSearchLinks(const Song& song)
{
    const auto encoded = percentEncodedQuery(songSearchQuery(song));
    if (!encoded)
        return {};
    SongSearchLinks links;
    links.application = linkFrom(applicationLinkPrefix + *encoded);
    links.web = linkFrom(settings::baseText(settings::spotifyWebBase()) + QStringLiteral("/search/") + *encoded);
    return links;
}

void searchSpotify(const Label& songRow)
{
    if (songRow.kind() != Label::Kind::song || !songRow.song())
        return;
    const auto encoded = percentEncodedQuery(songSearchQuery(*songRow.song()));
    if (!encoded)
        return;
    const SongSearchLinks links = songSearchLinks(*songRow.song());
    auto& workspace = platform::Workspace::shared();
    const auto probe = linkFrom(applicationProbeUrl);
    const bool hasApplication = probe && workspace.applicationToOpen(*probe).has_value();
    // No fall-back to the other link: a link that did not form opens nothing.
    const std::optional<QUrl>& chosen = hasApplication ? links.application : links.web;
    if (chosen)
        workspace.openUrl(*chosen);
}

} // namespace velmora
