#include "ToggleRadioIntent.h"

#include "ControlStrings.h"

namespace velmora::controls {

QString ToggleRadioIntent::title()
{
    return localizedText(QStringLiteral("intent.toggle"), QStringLiteral("Play or Stop Radio"));
}

bool ToggleRadioIntent::perform() const { return true; }

} // namespace velmora::controls
