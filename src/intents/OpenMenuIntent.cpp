// SPDX-License-Identifier: GPL-3.0-or-later
#include "intents/OpenMenuIntent.h"

#include "intents/IntentTexts.h"
#include "menubar/Menubar.h"
#include "platform/Log.h"

namespace velmora {

// Describes the menu intent to the framework and, when performed, forwards it as a click on the
// menu bar's status item. The factory ignores its arguments because the type declares no
// parameters.
platform::IntentType OpenMenuIntent::type()
{
    return {
        QString::fromLatin1(name),
        {QString::fromLatin1(intent_texts::openMenu)},
        platform::IntentKind::app,
        {},
        {},
        [](const platform::IntentArguments&) -> std::unique_ptr<platform::AppIntent> {
            return std::make_unique<OpenMenuIntent>();
        },
    };
}

void OpenMenuIntent::perform()
{
    Menubar* bar = menubar.get();
    if (!bar) {
        qCWarning(lcVelmora) << name << "performed before the menu was registered";
        return;
    }
    // Without a button there is nothing to click, so the request ends silently.
    if (bar->statusItem().hasButton())
        bar->statusItem().performClick();
}

} // namespace velmora
