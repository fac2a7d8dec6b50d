// SPDX-License-Identifier: GPL-3.0-or-later
#include "stations/Station.h"

#include "platform/Preferences.h"
#include "platform/Settings.h"

#include <QHash>

namespace velmora {
namespace {

// Two constant tables and three base addresses become one station catalog, and the lookups by id,
// by group and over the full list read from it. They go through catalog(), which keeps a single
// static copy and compares its bases with the current settings on each call. The remembered
// station and the stream quality are read from the preferences every time, with a fallback when
// the stored text matches nothing. Hashing covers the same fields as the equality in the header.
struct SlovakEntry {
    const char* id;
    const char* name;
    // Stem of the stream file names; build() appends the bit rate suffix. It can differ from both
    // other fields: "slovakia-int" uses "RSI".
    const char* pathWord;
};

constexpr SlovakEntry slovakEntries[] = {
    {"sro", "Slovensko", "Slovensko"},
    {"devin", "Devín", "Devin"},
    {"_fm", "Rádio_FM", "FM"},
    {"patria", "Patria", "Patria"},
    {"slovakia-int", "Slovakia International", "RSI"},
    {"klasika", "Klasika", "Klasika"},
    {"litera", "Litera", "Litera"},
};

struct CzechEntry {
    const char* id;
    const char* name;
    const char* normalFile;
    const char* highFile;
    // Kept apart from the id because the two may differ: "wave" is looked up as "radiowave".
    const char* nowPlayingKey;
};

constexpr CzechEntry czechEntries[] = {
    {"radiozurnal", "Rádiožurnál", "radiozurnal.mp3", "radiozurnal_high.aac", "radiozurnal"},
    {"dvojka", "Dvojka", "dvojka.mp3", "dvojka_high.aac", "dvojka"},
    {"vltava", "Vltava", "vltava.mp3", "vltava_high.aac", "vltava"},
    {"plus", "Plus", "plus.mp3", "plus_high.aac", "plus"},
    {"wave", "Wave", "radio_wave.mp3", "radio_wave_high.aac", "radiowave"},
    {"d-dur", "D-Dur", "ddur.mp3", "ddur_high.aac", "d-dur"},
    {"jazz", "Jazz", "jazz.mp3", "jazz_high.aac", "jazz"},
};

// The slash is added here, so `rest` comes without a leading one.
QUrl join(const QString& base, const char* rest)
{
    // Fixed texts concatenated onto a validated base: parsing cannot fail.
    return QUrl(base + QLatin1Char('/') + QString::fromUtf8(rest), QUrl::StrictMode);
}

// The three bases are stored beside the lists so that catalog() can tell when the lists are out of
// date.
struct Catalog {
    QString slovakBase, czechBase, nowPlayingBase;
    QList<StationGroup> groups;
    QList<Station> all;
};

Catalog build(const QString& slovakBase, const QString& czechBase, const QString& nowPlayingBase)
{
    Catalog c{slovakBase, czechBase, nowPlayingBase, {}, {}};
    StationGroup slovak{QStringLiteral("🇸🇰 SK"), {}};
    for (const auto& e : slovakEntries) {
        const QByteArray word(e.pathWord);
        // Fields are filled by position: the fifth, the now-playing address, stays absent and the
        // sixth is the title stream. "devin" gives Devin_128.mp3, Devin_256.mp3 and Devin_32.mp3.
        slovak.stations.append(Station{QString::fromUtf8(e.id), QString::fromUtf8(e.name),
                                       join(slovakBase, word + "_128.mp3"), join(slovakBase, word + "_256.mp3"),
                                       std::nullopt, join(slovakBase, word + "_32.mp3")});
    }
    StationGroup czech{QStringLiteral("🇨🇿 CZ"), {}};
    for (const auto& e : czechEntries) {
        // For "wave" this is data/v2/playlist/now/radiowave.json.
        const QByteArray path = QByteArray("data/v2/playlist/now/") + e.nowPlayingKey + ".json";
        czech.stations.append(Station{QString::fromUtf8(e.id), QString::fromUtf8(e.name), join(czechBase, e.normalFile),
                                      join(czechBase, e.highFile), join(nowPlayingBase, path.constData()),
                                      std::nullopt});
    }
    c.groups = {slovak, czech};
    c.all = slovak.stations + czech.stations;
    return c;
}

const Catalog& catalog()
{
    // Built on first use; rebuilt only if the base settings change (tests).
    static Catalog cached;
    const QString s = settings::baseText(settings::slovakStreamBase());
    const QString c = settings::baseText(settings::czechStreamBase());
    const QString n = settings::baseText(settings::nowPlayingServiceBase());
    // An empty list marks the first call. A rebuild assigns over the static object, so references
    // into the old lists must not be kept across a change of base.
    if (cached.all.isEmpty() || cached.slovakBase != s || cached.czechBase != c || cached.nowPlayingBase != n)
        cached = build(s, c, n);
    return cached;
}

} // namespace

// Has to follow operator==: URLs enter as their full text, so equal stations get equal hashes. A
// field added to one belongs in the other.
size_t qHash(const Station& station, size_t seed)
{
    QtPrivate::QHashCombine combine;
    auto optional = [&](size_t h, const std::optional<QUrl>& url) {
        // Presence is mixed in first, so an absent address and a present one feed different input.
        h = combine(h, url ? 1 : 0);
        return url ? combine(h, url->toString()) : h;
    };
    size_t h = seed;
    h = combine(h, station.id);
    h = combine(h, station.name);
    h = combine(h, station.normalStreamUrl.toString());
    h = combine(h, station.highStreamUrl.toString());
    h = optional(h, station.nowPlayingUrl);
    return optional(h, station.titleStreamUrl);
}

// "high" must stay the word storedQuality() compares with, or a quality saved in this form reads
// back as normal.
QString rawValue(StreamQuality quality)
{
    return quality == StreamQuality::high ? QStringLiteral("high") : QStringLiteral("normal");
}

const QList<StationGroup>& stationGroups() { return catalog().groups; }

const QList<Station>& allStations() { return catalog().all; }

// Returns a copy, which stays valid when the catalog is rebuilt.
std::optional<Station> stationWithId(const QString& id)
{
    for (const Station& station : allStations())
        if (station.id == id)
            return station;
    return std::nullopt;
}

Station rememberedStation()
{
    if (const auto id = platform::Preferences::shared().string(QStringLiteral("lastStation")))
        if (auto station = stationWithId(*id))
            return *station;
    // Dereferenced without a check: the tables must keep an entry whose id is defaultStationId
    // ("_fm").
    return *stationWithId(defaultStationId);
}

StreamQuality storedQuality()
{
    const auto text = platform::Preferences::shared().string(QStringLiteral("streamQuality"));
    return text && *text == QLatin1String("high") ? StreamQuality::high : StreamQuality::normal;
}

QUrl streamUrlForQuality(const Station& station, StreamQuality quality)
{
    return quality == StreamQuality::high ? station.highStreamUrl : station.normalStreamUrl;
}

} // namespace velmora
