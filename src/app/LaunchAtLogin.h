// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora {

// Starting the program after login. The desktop's login-item registration is
// the one source of truth; nothing is cached or kept in the preferences.
class LaunchAtLogin {
public:
    // The "run after login" row's state: on exactly when the registration is enabled.
    static bool isEnabled();

    // The row's command: unregisters when enabled, registers otherwise. A
    // failed request leaves one log line "Run after login: <reason>" and
    // nothing else; a registration that awaits the user's approval opens the
    // desktop's login-item settings.
    static void toggle();

    // Once at every start: moves a choice kept by earlier versions under
    // "runAfterLogin" (with a helper program as the login item) over to the
    // program's own registration, then removes the preference.
    static void migrate();
};

} // namespace velmora
