// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LaunchAtLogin.h"

#include "platform/LoginItems.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"

namespace velmora {
namespace {

const QString legacyKey = QStringLiteral("runAfterLogin");

using platform::LoginItems;

} // namespace

bool LaunchAtLogin::isEnabled() { return LoginItems::shared().status() == LoginItems::Status::enabled; }

void LaunchAtLogin::toggle()
{
    LoginItems& items = LoginItems::shared();
    // A registration awaiting approval is not enabled, so toggling then registers again rather
    // than withdrawing it.
    const LoginItems::Result result =
        items.status() == LoginItems::Status::enabled ? items.unregisterApp() : items.registerApp();
    if (!result.ok)
        qCWarning(lcVelmora).noquote() << QStringLiteral("Run after login: ") + result.error;
    // Read afresh, as the request may have changed it; reached after a failed request too.
    if (items.status() == LoginItems::Status::requiresApproval)
        items.openLoginItemsSettings();
}

void LaunchAtLogin::migrate()
{
    auto& prefs = platform::Preferences::shared();
    if (!prefs.contains(legacyKey))
        return;
    // A stored false registers nothing and is merely dropped below.
    if (prefs.boolean(legacyKey).value_or(false)) {
        // Errors are of no use here: the old helper may be long gone.
        LoginItems& items = LoginItems::shared();
        items.unregisterHelper(settings::legacyLoginHelperId());
        items.registerApp();
    }
    // Removed even if registering failed: later starts then return early and cannot override what
    // the user has since chosen.
    prefs.remove(legacyKey);
}

} // namespace velmora
