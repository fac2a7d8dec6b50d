// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DesktopShortcuts.h"
#include "platform/linux/hotkeys/GnomeCustomShortcuts.h"

#include <functional>

namespace velmora::platform::linux_ {

// What decides the offer: a Wayland session passes X11 key grabs on only while
// an X11 window has the focus, so there, without the portal's global shortcuts,
// the desktop's own shortcuts are the way; on X11 the grabs work everywhere.
struct DesktopSession {
    bool wayland = false;
    QString currentDesktop;       // XDG_CURRENT_DESKTOP ("GNOME", "ubuntu:GNOME", "sway")
    bool portalShortcuts = false; // the hot keys go through the portal now
    bool gnomeSchemas = false;    // GNOME's custom-keybinding schemas are installed

    static DesktopSession current();
};

DesktopShortcuts::Offer offerFor(const DesktopSession& session);

// The command line of `program subcommand` for a desktop to run: "velmora
// toggle" when `program` is the "velmora" found on PATH, else its absolute
// path in POSIX single quotes, which both GLib's command-line parsing (GNOME)
// and sh -c (sway's exec) read back as exactly that path.
QString commandLineFor(const QString& program, bool programIsOnPath, const QString& subcommand);

class DesktopOwnShortcuts final : public DesktopShortcuts {
public:
    // `program`: the velmora executable; `session` is asked at each offer.
    DesktopOwnShortcuts(QString program, std::function<DesktopSession()> session);

    Offer offer() override;
    QString commandLine(const QString& subcommand) const override;
    bool hasCustomShortcut(const QString& id) const override;
    bool setCustomShortcut(const QString& id, const QString& name, const QString& command, quint64 modifiers,
                           const QString& characters) override;
    bool removeCustomShortcut(const QString& id) override;

private:
    QString m_program;
    bool m_onPath = false;
    std::function<DesktopSession()> m_session;
    GnomeCustomShortcuts m_gnome;
};

} // namespace velmora::platform::linux_
