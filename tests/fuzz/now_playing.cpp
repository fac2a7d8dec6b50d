// SPDX-License-Identifier: GPL-3.0-or-later
// The now-playing record (songFromNowPlaying). Two ways in, chosen by the
// first byte:
// - raw (even): the rest is the body as it came; a song that comes out must
//   come out again from a record written fresh from its fields (round trip);
// - built (odd): the rest chooses a record member by member (status, the
//   type of "interpret" and "track" or their absence, extra keys, spacing),
//   written as JSON; the song must be what the rules give for those choices.

#include "support/FuzzCheck.h"
#include "trackinfo/PlaylistManager.h"
#include "trackinfo/SongText.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace velmora;

namespace {

enum class Member { missing, null, string, number, boolean, object };

QJsonValue valueOf(Member m, const QString& text)
{
    switch (m) {
    case Member::null: return QJsonValue(QJsonValue::Null);
    case Member::string: return text;
    case Member::number: return 42;
    case Member::boolean: return true;
    case Member::object: return QJsonObject{{QStringLiteral("x"), text}};
    case Member::missing: break;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QString anyText(FuzzedDataProvider& input)
{
    QString text = QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRandomLengthString(64)));
    // Now and then past the bound on song texts.
    if (!text.isEmpty() && input.ConsumeIntegralInRange<int>(0, 15) == 0)
        text = text.repeated(1 + 1100 / text.size());
    return text;
}

std::optional<Song> expectedSong(Member status, const QString& statusText, Member interpret,
                                 const QString& interpretText, Member track, const QString& trackText)
{
    const auto wellTyped = [](Member m) { return m == Member::missing || m == Member::null || m == Member::string; };
    if (status != Member::string || !wellTyped(interpret) || !wellTyped(track))
        return std::nullopt; // undecodable
    if (statusText != u"onair" || interpret != Member::string || track != Member::string)
        return std::nullopt;
    // Both names cleaned first; the track's version note by the title rules;
    // the artist otherwise as sent. A record with no text left names nothing.
    TitleAndVersion tv = splitVersion(cleanedSongText(trackText));
    if (tv.version && droppedVersions().contains(tv.version->toLower()))
        tv.version.reset();
    const Song song{cleanedSongText(interpretText), tv.title, tv.version};
    const auto blank = [](const QString& t) { return trimmedWhiteSpace(t).isEmpty(); };
    if (blank(song.artist) && blank(song.title) && (!song.version || blank(*song.version)))
        return std::nullopt;
    return song;
}

bool identical(const std::optional<Song>& a, const std::optional<Song>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->artist == b->artist && a->title == b->title && a->version == b->version);
}

QString describe(const std::optional<Song>& s)
{
    if (!s)
        return QStringLiteral("(absent)");
    return fuzz::visible(s->artist) + u' ' + fuzz::visible(s->title) + u' ' + fuzz::visible(s->version);
}

QByteArray recordOf(const Song& song)
{
    const QString track = song.titleWithVersion();
    return QJsonDocument(QJsonObject{{QStringLiteral("data"),
                                      QJsonObject{{QStringLiteral("status"), QStringLiteral("onair")},
                                                  {QStringLiteral("interpret"), song.artist},
                                                  {QStringLiteral("track"), track}}}})
        .toJson(QJsonDocument::Compact);
}

// Every isolate opener closed, and no closer without an opener.
bool isolatesPaired(const QString& text)
{
    int depth = 0;
    for (const QChar c : text) {
        if (c.unicode() >= 0x2066 && c.unicode() <= 0x2068)
            ++depth;
        else if (c.unicode() == 0x2069 && --depth < 0)
            return false;
    }
    return depth == 0;
}

void checkSong(const Song& song)
{
    if (song.version) {
        FUZZ_CHECK(!song.version->isEmpty());
        FUZZ_CHECK(!droppedVersions().contains(song.version->toLower()));
    }
    FUZZ_CHECK(trimmedWhiteSpace(song.title) == song.title);
    FUZZ_CHECK(!song.hasNoText());
    FUZZ_CHECK(cleanedSongText(song.artist) == song.artist); // nothing left to clean
    // However the track was split, no field holds half an isolate pair.
    for (const QString* field : {&song.artist, &song.title, song.version ? &*song.version : nullptr}) {
        if (field)
            FUZZ_CHECK_MSG(isolatesPaired(*field), describe(song));
    }
    FUZZ_CHECK(song.titleWithVersion().size() <= maxSongTextLength + 3);
    // Round trip: a record holding the song's own fields gives the same song
    // (unless title and version together are past the bound, and are cut).
    if (song.titleWithVersion().size() > maxSongTextLength)
        return;
    const std::optional<Song> again = songFromNowPlaying(recordOf(song));
    FUZZ_CHECK_MSG(identical(again, song), describe(song) + QStringLiteral(" came back as ") + describe(again));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (!(data[0] & 1)) {
        const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
        const std::optional<Song> song = songFromNowPlaying(body);
        fuzz::show(describe(song));
        if (song) {
            // Only a JSON object whose data.status is "onair" gives a song.
            const QJsonDocument doc = QJsonDocument::fromJson(body);
            FUZZ_CHECK(doc.isObject());
            FUZZ_CHECK(doc.object().value(QStringLiteral("data")).toObject().value(QStringLiteral("status"))
                       == QStringLiteral("onair"));
            checkSong(*song);
        }
        return 0;
    }

    FuzzedDataProvider input(data + 1, size - 1);
    const auto member = [&] { return Member(input.ConsumeIntegralInRange<int>(0, 5)); };
    const Member status = member();
    const int statusChoice = input.ConsumeIntegralInRange<int>(0, 5);
    const QString statusText = statusChoice == 0   ? QStringLiteral("onAir")
                               : statusChoice == 1 ? QStringLiteral("ONAIR")
                               : statusChoice == 2 ? QString()
                               : statusChoice == 3 ? anyText(input)
                                                   : QStringLiteral("onair");
    const Member interpret = member();
    const QString interpretText = anyText(input);
    const Member track = member();
    const QString trackText = anyText(input);
    const bool extras = input.ConsumeBool();
    const bool dataIsObject = input.ConsumeIntegralInRange<int>(0, 7) != 0;
    const bool indented = input.ConsumeBool();

    QJsonObject item;
    if (status != Member::missing)
        item.insert(QStringLiteral("status"), valueOf(status, statusText));
    if (interpret != Member::missing)
        item.insert(QStringLiteral("interpret"), valueOf(interpret, interpretText));
    if (track != Member::missing)
        item.insert(QStringLiteral("track"), valueOf(track, trackText));
    QJsonObject root;
    if (extras) {
        // Keys beside the known ones, and near-misses of them, are ignored.
        item.insert(QStringLiteral("Status"), QStringLiteral("off"));
        item.insert(QStringLiteral("interpret_id"), 7);
        item.insert(anyText(input) + QStringLiteral("#"), anyText(input));
        root.insert(QStringLiteral("Data"), 1);
        root.insert(QStringLiteral("meta"), QJsonObject{{QStringLiteral("data"), item}});
    }
    root.insert(QStringLiteral("data"), dataIsObject ? QJsonValue(item) : QJsonValue(QStringLiteral("onair")));
    const QByteArray body =
        QJsonDocument(root).toJson(indented ? QJsonDocument::Indented : QJsonDocument::Compact);

    const std::optional<Song> song = songFromNowPlaying(body);
    const std::optional<Song> expected =
        dataIsObject ? expectedSong(status, statusText, interpret, interpretText, track, trackText) : std::nullopt;
    FUZZ_CHECK_MSG(identical(song, expected), QString::fromUtf8(body) + QStringLiteral(": ") + describe(song)
                                                  + QStringLiteral(", expected ") + describe(expected));
    if (song)
        checkSong(*song);
    return 0;
}
