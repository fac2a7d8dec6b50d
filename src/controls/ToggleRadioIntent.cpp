// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToggleRadioIntent.h"

#include "intents/IntentTexts.h"
#include "platform/Strings.h"

namespace velmora::controls {

// Looks up the control's title from its translation id on each call; performing the intent here
// only reports success.
QString ToggleRadioIntent::title()
{
    return platform::Strings::text(intent_texts::toggleRadio);
}

bool ToggleRadioIntent::perform() const { return true; }

} // namespace velmora::controls
