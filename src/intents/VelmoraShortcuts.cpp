// SPDX-License-Identifier: GPL-3.0-or-later
#include "intents/VelmoraShortcuts.h"

#include "intents/IntentTexts.h"
#include "intents/OpenMenuIntent.h"
#include "intents/PlayStationIntent.h"
#include "intents/StopRadioIntent.h"
#include "intents/ToggleRadioIntent.h"

namespace velmora {

// Builds the shortcuts that pair each intent's type with phrases, a short title and an image name,
// and hands them to the shared intent center. Titles go in as translation ids, while the phrases
// are literal English text with tokens in place of the application and station names.
QList<platform::AppShortcut> VelmoraShortcuts::appShortcuts() const
{
    const QString app = QString::fromLatin1(platform::applicationNameToken);
    // Stays unexpanded here. It names the parameter that PlayStationIntent declares, so renaming
    // one means renaming both.
    const QString station = QStringLiteral("${station}");
    return {
        {PlayStationIntent::type(),
         {QStringLiteral("Play ") + station + QStringLiteral(" in ") + app,
          QStringLiteral("Listen to ") + station + QStringLiteral(" in ") + app},
         {QString::fromLatin1(intent_texts::playStation)},
         QStringLiteral("radio")},
        {ToggleRadioIntent::type(),
         {QStringLiteral("Play ") + app, QStringLiteral("Toggle ") + app},
         {QString::fromLatin1(intent_texts::toggleRadio)},
         QStringLiteral("playpause.fill")},
        {StopRadioIntent::type(),
         {QStringLiteral("Stop ") + app},
         {QString::fromLatin1(intent_texts::stopRadio)},
         QStringLiteral("stop.fill")},
        {OpenMenuIntent::type(),
         {QStringLiteral("Open ") + app},
         {QString::fromLatin1(intent_texts::openMenu)},
         QStringLiteral("menubar.rectangle")},
    };
}

void VelmoraShortcuts::updateAppShortcutParameters()
{
    // The provider holds no state, so a fresh temporary describes the same shortcuts each time.
    platform::IntentCenter::shared().updateAppShortcutParameters(VelmoraShortcuts());
}

} // namespace velmora
