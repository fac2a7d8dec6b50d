// SPDX-License-Identifier: GPL-3.0-or-later
#include "intents/StopRadioIntent.h"

#include "intents/IntentTexts.h"
#include "manager/StationManager.h"
#include "platform/Log.h"

namespace velmora {

// Describes the stop intent to the framework and, when performed, passes the request on to the
// station manager. The factory ignores its arguments because the type declares no parameters.
platform::IntentType StopRadioIntent::type()
{
    return {
        QString::fromLatin1(name),
        {QString::fromLatin1(intent_texts::stopRadio)},
        platform::IntentKind::app,
        {},
        {},
        [](const platform::IntentArguments&) -> std::unique_ptr<platform::AppIntent> {
            return std::make_unique<StopRadioIntent>();
        },
    };
}

void StopRadioIntent::perform()
{
    StationManager* manager = stationManager.get();
    if (!manager) {
        qCWarning(lcVelmora) << name << "performed before the station manager was registered";
        return;
    }
    // Not guarded by a playback check: stopping also resets the song row and publishes the stopped
    // state.
    manager->stopRadio();
}

} // namespace velmora
