// SPDX-License-Identifier: GPL-3.0-or-later
// The search link of a song (SongSearch): the query is «artist title»
// trimmed; its encoding keeps exactly the 66 unreserved characters, writes
// every other UTF-8 byte as upper-case "%XX" and decodes back to the query;
// the links are "spotify:search:" and the web player's "/search/" followed by
// that encoding, whatever the song holds: no text in a song can change a
// link's scheme, host or path. searchSpotify opens the one chosen link.
//
// Input: the artist, the title and the version (each UTF-8, or UTF-16 with
// lone surrogates), whether the desktop has a "spotify:" handler, and which
// web player base address the preferences name.

#include "platform/Settings.h"
#include "support/FakePreferences.h"
#include "support/FakeWorkspace.h"
#include "support/FuzzCheck.h"
#include "trackinfo/SongSearch.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace velmora;

namespace {

QString anyText(FuzzedDataProvider& input)
{
    const std::string bytes = input.ConsumeRandomLengthString(96);
    if (input.ConsumeIntegralInRange<int>(0, 3) == 0)
        return QString(reinterpret_cast<const QChar*>(bytes.data()), qsizetype(bytes.size() / 2));
    return QString::fromUtf8(QByteArray::fromStdString(bytes));
}

bool hasLoneSurrogate(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            return true;
    }
    return false;
}

QString referenceEncoding(const QString& query)
{
    const QByteArray utf8 = query.toUtf8();
    QString out;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-'
                                || b == '.' || b == '_' || b == '~';
        if (unreserved)
            out += QLatin1Char(char(b));
        else
            out += QStringLiteral("%%1").arg(uint(b), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

const char* const webBases[] = {nullptr, "https://open.spotify.com", "http://127.0.0.1:8080", "https://example.org/",
                                "ftp://example.org", "https://user@example.org", "not an address"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    Song song;
    song.artist = anyText(input);
    song.title = anyText(input);
    if (input.ConsumeBool())
        song.version = anyText(input);
    const bool hasApplication = input.ConsumeBool();
    const char* base = webBases[input.ConsumeIntegralInRange<size_t>(0, std::size(webBases) - 1)];

    test::FakePreferences prefs;
    if (base)
        prefs.values.insert(QStringLiteral("spotifyWebBase"), QString::fromLatin1(base));
    test::FakeWorkspace workspace;
    if (hasApplication)
        workspace.handlers.insert(QStringLiteral("spotify"), QStringLiteral("spotify.desktop"));

    const QString query = songSearchQuery(song);
    FUZZ_CHECK(query == trimmedWhiteSpace(song.artist + u' ' + song.title));
    const std::optional<QString> encoded = percentEncodedQuery(query);
    FUZZ_CHECK(encoded.has_value() == !hasLoneSurrogate(query));
    fuzz::show(fuzz::visible(query) + QStringLiteral(" -> ") + fuzz::visible(encoded));

    const SongSearchLinks links = songSearchLinks(song);
    if (encoded) {
        FUZZ_CHECK_MSG(*encoded == referenceEncoding(query), *encoded);
        FUZZ_CHECK(QByteArray::fromPercentEncoding(encoded->toLatin1()) == query.toUtf8());

        // The links are their fixed beginnings and the encoded query, as sent.
        FUZZ_CHECK(links.application);
        FUZZ_CHECK(links.application->scheme() == u"spotify");
        FUZZ_CHECK_MSG(links.application->toString(QUrl::FullyEncoded) == QStringLiteral("spotify:search:") + *encoded,
                       links.application->toString(QUrl::FullyEncoded));
        const QUrl webBase = settings::spotifyWebBase();
        FUZZ_CHECK(links.web);
        FUZZ_CHECK(links.web->scheme() == webBase.scheme() && links.web->host() == webBase.host()
                   && links.web->port() == webBase.port());
        FUZZ_CHECK(links.web->path(QUrl::FullyEncoded) == QStringLiteral("/search/") + *encoded);
        FUZZ_CHECK(!links.web->hasQuery() && !links.web->hasFragment() && links.web->userInfo().isEmpty());
    } else {
        FUZZ_CHECK(!links.application && !links.web);
    }

    // Only a song row opens anything, and then exactly the chosen link.
    searchSpotify(Label::notAvailable());
    searchSpotify(Label::playRadio());
    FUZZ_CHECK(workspace.opened.isEmpty());
    searchSpotify(Label::ofSong(song));
    const std::optional<QUrl> chosen = hasApplication ? links.application : links.web;
    FUZZ_CHECK(workspace.opened.size() == (chosen ? 1 : 0));
    if (chosen)
        FUZZ_CHECK(workspace.opened.first() == *chosen);
    return 0;
}
