// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/hotkeys/HotKeyBackend.h"

#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/linux/hotkeys/PortalHotKeys.h"
#include "platform/linux/hotkeys/XcbHotKeys.h"

namespace velmora::platform {

namespace linux_ {

// Chooses where global hot keys come from: X11 key grabs alone, or the desktop portal with the
// grabs held in reserve. The choice depends only on a session value made of the environment, the
// stored preference and the session bus, so it can be made for a session other than the running
// one.
bool runsOnWayland()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

HotKeySession HotKeySession::current()
{
    HotKeySession session;
    session.wayland = runsOnWayland();
    session.preference = Preferences::shared().string(QStringLiteral("hotKeyBackend")).value_or(QString());
    session.bus = QDBusConnection::sessionBus();
    return session;
}

std::unique_ptr<HotKeys> makeHotKeys(const HotKeySession& session)
{
    // Case and surrounding blanks do not matter: " Portal " counts as "portal". An unknown value
    // sets neither flag and so falls through to the automatic choice.
    const QString preference = session.preference.trimmed().toLower();
    const bool forcedX11 = preference == QLatin1String("x11");
    const bool forcedPortal = preference == QLatin1String("portal");
    if (!forcedX11 && !forcedPortal && !preference.isEmpty() && preference != QLatin1String("auto"))
        qCWarning(lcVelmora).noquote() << "Unknown hotKeyBackend" << session.preference << "- using auto";

    // Whether the portal offers global shortcuts is asked in the background:
    // the tray icon does not wait for it.
    if (!forcedX11 && (forcedPortal || session.wayland))
        return std::make_unique<PortalHotKeys>(session.bus, std::make_unique<XcbHotKeys>());
    // Reached when "x11" is forced, even on Wayland, and for the automatic choice outside Wayland.
    return std::make_unique<XcbHotKeys>();
}

} // namespace linux_

std::unique_ptr<HotKeys> HotKeys::makeDefault() { return linux_::makeHotKeys(linux_::HotKeySession::current()); }

} // namespace velmora::platform
