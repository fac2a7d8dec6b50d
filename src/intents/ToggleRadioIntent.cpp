#include "intents/ToggleRadioIntent.h"

#include "manager/StationManager.h"
#include "platform/Log.h"

namespace velmora {

platform::IntentType ToggleRadioIntent::type()
{
    return {
        QString::fromLatin1(name),
        //: Title of the intent and shortcut that plays the last station or stops the radio; also the name of the companion control
        //% "Play or Stop Radio"
        {QString::fromLatin1(QT_TRID_NOOP("intent.toggle")), QStringLiteral("Play or Stop Radio")},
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
    manager->toggleStation(current);
}

} // namespace velmora
