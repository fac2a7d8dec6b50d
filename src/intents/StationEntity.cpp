// SPDX-License-Identifier: GPL-3.0-or-later
#include "intents/StationEntity.h"

#include "intents/StationQuery.h"

namespace velmora {
namespace {

QList<platform::AppEntity> represented(const QList<StationEntity>& entities)
{
    QList<platform::AppEntity> out;
    out.reserve(entities.size());
    for (const StationEntity& entity : entities)
        out.append(entity.displayRepresentation());
    return out;
}

} // namespace

platform::LocalizedStringResource StationEntity::typeDisplayName()
{
    //: Name of the station parameter and of the station entity type in voice commands and automation shortcuts
    //% "Station"
    return {QString::fromLatin1(QT_TRID_NOOP("intent.station"))};
}

std::shared_ptr<const platform::EntityType> StationEntity::entityType()
{
    static const auto type = std::make_shared<const platform::EntityType>(platform::EntityType{
        QString::fromLatin1(typeName),
        typeDisplayName(),
        [](const QStringList& identifiers) { return represented(StationQuery().entitiesFor(identifiers)); },
        [](const QString& text) { return represented(StationQuery().entitiesMatching(text)); },
        [] { return represented(StationQuery().suggestedEntities()); },
    });
    return type;
}

} // namespace velmora
