// SPDX-License-Identifier: GPL-3.0-or-later
#include "intents/StationQuery.h"

namespace velmora {

// Turns catalog stations into entities for three kinds of request: by identifier, by name text and
// without a filter. Each call builds its list afresh, and no match gives an empty list.
QList<StationEntity> StationQuery::entitiesFor(const QStringList& identifiers) const
{
    QList<StationEntity> out;
    for (const QString& id : identifiers) {
        // The result can be shorter than the request: with "a" known and "x" unknown, {a, x, a}
        // gives {a, a}, so positions do not correspond.
        if (const auto station = stationWithId(id))
            out.append(StationEntity::from(*station));
    }
    return out;
}

QList<StationEntity> StationQuery::entitiesMatching(const QString& text) const
{
    QList<StationEntity> out;
    for (const Station& station : allStations()) {
        if (platform::localizedStandardContains(station.name, text))
            out.append(StationEntity::from(station));
    }
    return out;
}

QList<StationEntity> StationQuery::suggestedEntities() const
{
    QList<StationEntity> out;
    for (const Station& station : allStations())
        out.append(StationEntity::from(station));
    return out;
}

} // namespace velmora
