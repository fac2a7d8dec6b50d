// SPDX-License-Identifier: GPL-3.0-or-later
#include "intents/PlayStationIntent.h"

#include "intents/IntentTexts.h"
#include "manager/StationManager.h"
#include "platform/Log.h"

namespace velmora {

// Describes the station-playing intent and carries a request from the framework's arguments to the
// station manager. The factory turns the chosen argument into an entity, and performing resolves
// that entity to a catalog station.
platform::IntentType PlayStationIntent::type()
{
    return {
        QString::fromLatin1(name),
        {QString::fromLatin1(intent_texts::playStation)},
        platform::IntentKind::audioPlayback,
        {{QStringLiteral("station"), StationEntity::typeDisplayName(), StationEntity::entityType()}},
        QStringLiteral("Play ${station}"),
        [](const platform::IntentArguments& arguments) -> std::unique_ptr<platform::AppIntent> {
            auto intent = std::make_unique<PlayStationIntent>();
            // The key must equal the parameter name declared above, or the chosen station would
            // not be found.
            intent->station = StationEntity::from(arguments.value(QStringLiteral("station")));
            return intent;
        },
    };
}

void PlayStationIntent::perform()
{
    // Looked up only now and by id alone, so an id that the catalog lacks ends the request before
    // the manager is needed.
    const auto chosen = station.station();
    if (!chosen)
        return;
    StationManager* manager = stationManager.get();
    if (!manager) {
        qCWarning(lcVelmora) << name << "performed before the station manager was registered";
        return;
    }
    manager->playStation(*chosen);
}

} // namespace velmora
