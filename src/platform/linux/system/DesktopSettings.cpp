// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/system/DesktopSettings.h"

#include "platform/Log.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace velmora::platform::linux_ {
namespace {

// Finds and starts the settings program that suits the running desktop. Each table row ties a
// desktop name and a page to one program and at most one argument. The search takes the desktop
// names in the order the environment lists them and, for each, the rows in table order, so the
// order of rows sets the preference between programs for the same desktop and page.
struct Tool {
    const char* desktop; // an entry of XDG_CURRENT_DESKTOP, compared without case
    SettingsPage page;
    const char* program;
    const char* argument; // nullptr: none
};

// Plasma 6 ships "systemsettings", Plasma 5 "systemsettings5"; the first one
// installed wins.
constexpr Tool tools[] = {
    {"GNOME", SettingsPage::notifications, "gnome-control-center", "notifications"},
    {"Unity", SettingsPage::notifications, "gnome-control-center", "notifications"},
    {"Budgie", SettingsPage::notifications, "budgie-control-center", "notifications"},
    {"KDE", SettingsPage::notifications, "systemsettings", "kcm_notifications"},
    {"KDE", SettingsPage::notifications, "systemsettings5", "kcm_notifications"},
    {"XFCE", SettingsPage::notifications, "xfce4-notifyd-config", nullptr},
    {"X-Cinnamon", SettingsPage::notifications, "cinnamon-settings", "notifications"},
    {"MATE", SettingsPage::notifications, "mate-notification-properties", nullptr},
    {"LXQt", SettingsPage::notifications, "lxqt-config-notificationd", nullptr},

    {"GNOME", SettingsPage::startupApplications, "gnome-tweaks", nullptr},
    {"KDE", SettingsPage::startupApplications, "systemsettings", "kcm_autostart"},
    {"KDE", SettingsPage::startupApplications, "systemsettings5", "kcm_autostart"},
    {"XFCE", SettingsPage::startupApplications, "xfce4-session-settings", nullptr},
    {"X-Cinnamon", SettingsPage::startupApplications, "cinnamon-session-properties", nullptr},
    {"MATE", SettingsPage::startupApplications, "mate-session-properties", nullptr},
    {"LXQt", SettingsPage::startupApplications, "lxqt-config-session", nullptr},
};

} // namespace

bool openDesktopSettings(SettingsPage page)
{
    // The variable may hold several names: with "ubuntu:GNOME" the first matches no row, and the
    // second leads to the GNOME ones. Unset or empty, it gives an empty list and the result is
    // false.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    for (const QString& desktop : desktops) {
        for (const Tool& tool : tools) {
            if (tool.page != page || desktop.compare(QLatin1String(tool.desktop), Qt::CaseInsensitive) != 0)
                continue;
            const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool.program));
            // Not installed: a later row may name another program for the same desktop, as the two
            // KDE rows do.
            if (program.isEmpty())
                continue;
            QStringList arguments;
            if (tool.argument)
                arguments << QString::fromLatin1(tool.argument);
            // Detached, so the tool outlives this program. A failed start is logged and the search
            // goes on.
            if (QProcess::startDetached(program, arguments))
                return true;
            qCWarning(lcVelmora).noquote() << "Could not start" << program;
        }
    }
    return false;
}

} // namespace velmora::platform::linux_
