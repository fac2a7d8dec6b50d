// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace velmora {

// One catalog station, a plain value.
struct Station {
    QString id;
    QString name;
    QUrl normalStreamUrl;
    QUrl highStreamUrl;
    std::optional<QUrl> nowPlayingUrl;  // Czech stations
    std::optional<QUrl> titleStreamUrl; // Slovak stations

    friend bool operator==(const Station& a, const Station& b)
    {
        // URLs compare by their full text.
        auto same = [](const std::optional<QUrl>& x, const std::optional<QUrl>& y) {
            return x.has_value() == y.has_value() && (!x || x->toString() == y->toString());
        };
        return a.id == b.id && a.name == b.name && a.normalStreamUrl.toString() == b.normalStreamUrl.toString()
            && a.highStreamUrl.toString() == b.highStreamUrl.toString() && same(a.nowPlayingUrl, b.nowPlayingUrl)
            && same(a.titleStreamUrl, b.titleStreamUrl);
    }
};

size_t qHash(const Station& station, size_t seed = 0);

enum class StreamQuality { normal, high };

inline constexpr StreamQuality allStreamQualities[] = {StreamQuality::normal, StreamQuality::high};

// "normal" or "high".
QString rawValue(StreamQuality quality);

struct StationGroup {
    QString title;
    QList<Station> stations;
};

inline const QString defaultStationId = QStringLiteral("_fm");

// The catalog: the Slovak group, then the Czech group. Addresses are built from
// the stream and now-playing base settings.
const QList<StationGroup>& stationGroups();
// Both groups' stations in order: fourteen, the Slovak ones first.
const QList<Station>& allStations();
// Exact, case-sensitive match on `id`.
std::optional<Station> stationWithId(const QString& id);
// The station under "lastStation", or the default station.
Station rememberedStation();
// "streamQuality": exactly "high" gives high, anything else normal.
StreamQuality storedQuality();
QUrl streamUrlForQuality(const Station& station, StreamQuality quality);

} // namespace velmora
