// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PlatformService.h"

#include <QString>

namespace velmora::platform {

// The desktop's registration of programs that start after login: the
// application's own entry, and the entries of helpers addressed by their
// identifier. Every call asks the desktop afresh; nothing is cached.
class LoginItems : public PlatformService<LoginItems> {
public:
    static std::unique_ptr<LoginItems> makeDefault();

    // The values of the login-item service the program was designed against.
    enum class Status {
        notRegistered = 0,
        enabled = 1,
        requiresApproval = 2, // registered, but the user has still to allow it
        notFound = 3,
    };

    // Success, or the reason of a failure (a text for the log).
    struct Result {
        bool ok = true;
        QString error;
        static Result success() { return {}; }
        static Result failure(QString reason) { return {false, std::move(reason)}; }
    };

    virtual Status status() = 0;
    virtual Result registerApp() = 0;
    virtual Result unregisterApp() = 0;
    // The helper application's own registration.
    virtual Result unregisterHelper(const QString& identifier) = 0;
    // Where the user allows or removes programs that start after login.
    virtual void openLoginItemsSettings() = 0;
};

} // namespace velmora::platform
