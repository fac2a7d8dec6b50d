// SPDX-License-Identifier: GPL-3.0-or-later
#include "intents/ToggleRadioIntent.h"

#include "intents/IntentTexts.h"
#include "manager/StationManager.h"
#include "platform/Log.h"

namespace velmora {

// Describes the play-or-stop intent and, when performed, toggles the station that the manager
// holds as current. The request itself carries no station.
platform::IntentType ToggleRadioIntent::type()
{
    return {
        QString::fromLatin1(name),
        {QString::fromLatin1(intent_texts::toggleRadio)},
        platform::IntentKind::audioPlayback,
        {},
        {},
        [](const platform::IntentArguments&) -> std::unique_ptr<platform::AppIntent> {
            return std::make_unique<ToggleRadioIntent>();
        },
    };
}

void ToggleRadioIntent::perform()
{
    StationManager* manager = stationManager.get();
    if (!manager) {
        qCWarning(lcVelmora) << name << "performed before the station manager was registered";
        return;
    }
    // A copy: toggling may replace the current station.
    const Station current = manager->currentStation();
    // Handing the manager its own current station makes the station comparison in toggleStation
    // match, so the player's state alone decides: playing leads to a stop, anything else to a
    // start.
    manager->toggleStation(current);
}

} // namespace velmora
