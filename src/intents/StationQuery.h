// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "intents/StationEntity.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

// Finds station entities in the fixed catalog; it also answers text searches.
// Stateless, and safe on any thread: it reads only the immutable catalog.
class StationQuery {
public:
    // For each identifier in order, the first station with that id; unknown
    // identifiers are left out, one given twice yields its entity twice.
    QList<StationEntity> entitiesFor(const QStringList& identifiers) const;
    // The stations, in catalog order, whose name contains `text` ignoring case
    // and diacritics.
    QList<StationEntity> entitiesMatching(const QString& text) const;
    // Every station in catalog order: the Slovak group, then the Czech one.
    QList<StationEntity> suggestedEntities() const;
};

} // namespace velmora
