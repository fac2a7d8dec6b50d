// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/LoginItems.h"

namespace velmora::platform::linux_ {

// Login items as XDG autostart entries: the application's own is
// $XDG_CONFIG_HOME/autostart/velmora.desktop, a helper's is
// "<identifier>.desktop" beside it. An entry is enabled when it exists and is
// not hidden; the desktop asks for no approval, so that status never occurs.
// An entry installed system-wide (XDG_CONFIG_DIRS) counts too, and is
// switched off the XDG way: by a hidden entry of the user's.
class XdgLoginItems final : public LoginItems {
public:
    Status status() override;
    Result registerApp() override;
    Result unregisterApp() override;
    Result unregisterHelper(const QString& identifier) override;
    void openLoginItemsSettings() override;

    // The folder of the user's autostart entries.
    static QString autostartFolder();
    // The Exec line that starts this very program, quoted for a desktop entry.
    static QString execLine(const QString& program);
};

} // namespace velmora::platform::linux_
