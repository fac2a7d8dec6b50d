// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Intents.h"
#include "stations/Station.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmora {

// A catalog station as the intents framework sees it.
struct StationEntity {
    QString id;
    QString name;

    static constexpr char typeName[] = "StationEntity";
    // "Station"
    static platform::LocalizedStringResource typeDisplayName();
    // The type with its default query, StationQuery.
    static std::shared_ptr<const platform::EntityType> entityType();

    static StationEntity from(const Station& station) { return {station.id, station.name}; }
    static StationEntity from(const platform::AppEntity& entity) { return {entity.id, entity.title}; }
    // The first catalog station with this id, if there still is one.
    std::optional<Station> station() const { return stationWithId(id); }
    // Its title is the station's name as it stands, not an id of the translations.
    platform::AppEntity displayRepresentation() const { return {id, name}; }

    friend bool operator==(const StationEntity&, const StationEntity&) = default;
};

} // namespace velmora
