// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PlatformService.h"

#include <QString>
#include <QtGlobal>

namespace velmora::platform {

// Keyboard shortcuts that the desktop itself keeps, for desktops that do not
// let programs take global shortcuts (a Wayland session without the portal's
// global shortcuts): a key in the desktop's own settings runs a command.
class DesktopShortcuts : public PlatformService<DesktopShortcuts> {
public:
    static std::unique_ptr<DesktopShortcuts> makeDefault();

    enum class Offer {
        none,            // programs take global shortcuts here: nothing to offer
        customShortcuts, // the desktop's keyboard settings can be given ours (GNOME)
        commands,        // the user binds the commands in the desktop's own configuration
    };
    // Asked each time the Keyboard Shortcuts window is shown.
    virtual Offer offer() = 0;

    // The command line that runs `velmora <subcommand>` as a desktop runs it
    // (no shell involved; the program's path quoted when it is not "velmora").
    virtual QString commandLine(const QString& subcommand) const = 0;

    // The desktop's custom shortcuts (customShortcuts only); `id` is ours.
    virtual bool hasCustomShortcut(const QString& id) const = 0;
    // Adds or updates `id`: a shortcut named `name` that runs `command` on the
    // combo `modifiers` (modifier bits) + the key that types `characters`;
    // false when the desktop's settings cannot be written.
    virtual bool setCustomShortcut(const QString& id, const QString& name, const QString& command,
                                   quint64 modifiers, const QString& characters) = 0;
    // Removes `id`; removing one that is not there succeeds.
    virtual bool removeCustomShortcut(const QString& id) = 0;
};

} // namespace velmora::platform
