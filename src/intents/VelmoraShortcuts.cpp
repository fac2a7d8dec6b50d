#include "intents/VelmoraShortcuts.h"

#include "intents/OpenMenuIntent.h"
#include "intents/PlayStationIntent.h"
#include "intents/StopRadioIntent.h"
#include "intents/ToggleRadioIntent.h"

namespace velmora {

QList<platform::AppShortcut> VelmoraShortcuts::appShortcuts() const
{
    const QString app = QString::fromLatin1(platform::applicationNameToken);
    const QString station = QStringLiteral("${station}");
    return {
        {PlayStationIntent::type(),
         {QStringLiteral("Play ") + station + QStringLiteral(" in ") + app,
          QStringLiteral("Listen to ") + station + QStringLiteral(" in ") + app},
         //: Title of the intent and shortcut that plays a chosen station
         //% "Play Station"
         {QString::fromLatin1(QT_TRID_NOOP("intent.play.station")), QStringLiteral("Play Station")},
         QStringLiteral("radio")},
        {ToggleRadioIntent::type(),
         {QStringLiteral("Play ") + app, QStringLiteral("Toggle ") + app},
         //: Title of the intent and shortcut that plays the last station or stops the radio; also the name of the companion control
         //% "Play or Stop Radio"
         {QString::fromLatin1(QT_TRID_NOOP("intent.toggle")), QStringLiteral("Play or Stop Radio")},
         QStringLiteral("playpause.fill")},
        {StopRadioIntent::type(),
         {QStringLiteral("Stop ") + app},
         //: Title of the intent and shortcut that stops the radio
         //% "Stop Radio"
         {QString::fromLatin1(QT_TRID_NOOP("intent.stop")), QStringLiteral("Stop Radio")},
         QStringLiteral("stop.fill")},
        {OpenMenuIntent::type(),
         {QStringLiteral("Open ") + app},
         //: Title of the intent and shortcut that opens the application's menu at its tray icon
         //% "Open Menu"
         {QString::fromLatin1(QT_TRID_NOOP("intent.menu")), QStringLiteral("Open Menu")},
         QStringLiteral("menubar.rectangle")},
    };
}

void VelmoraShortcuts::updateAppShortcutParameters()
{
    platform::IntentCenter::shared().updateAppShortcutParameters(VelmoraShortcuts());
}

} // namespace velmora
