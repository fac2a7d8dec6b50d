#include "ToggleRadioIntent.h"

#include "ControlStrings.h"

namespace velmora::controls {

QString ToggleRadioIntent::title()
{
    //: Title of the intent and shortcut that plays the last station or stops the radio; also the name of the companion control
    //% "Play or Stop Radio"
    return localizedText(QT_TRID_NOOP("intent.toggle"), QStringLiteral("Play or Stop Radio"));
}

bool ToggleRadioIntent::perform() const { return true; }

} // namespace velmora::controls
