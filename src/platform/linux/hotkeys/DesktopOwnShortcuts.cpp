// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/hotkeys/DesktopOwnShortcuts.h"

#include "platform/HotKeys.h"
#include "platform/Log.h"
#include "platform/linux/hotkeys/HotKeyBackend.h"
#include "platform/linux/hotkeys/PortalHotKeys.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora::platform {

namespace linux_ {

// Decides whether the desktop's own shortcuts should stand in for global hot keys, and carries out
// the GNOME variant. The session is looked at afresh for each offer, while the check of whether
// the executable is the one on PATH is made once, at construction. Storing a shortcut first turns
// the key combination into GNOME's notation; finding and removing one need only its id.
DesktopSession DesktopSession::current()
{
    DesktopSession session;
    session.wayland = runsOnWayland();
    session.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    // The cast gives null when the hot keys are plain X11 grabs. A portal service that has not
    // settled on grabs counts as the portal, even while its answer is awaited.
    auto* portal = dynamic_cast<PortalHotKeys*>(&HotKeys::shared());
    session.portalShortcuts = portal && portal->mode() != PortalHotKeys::Mode::grabs;
    session.gnomeSchemas = GnomeCustomShortcuts::isInstalled();
    return session;
}

DesktopShortcuts::Offer offerFor(const DesktopSession& session)
{
    if (session.portalShortcuts || !session.wayland)
        return DesktopShortcuts::Offer::none;
    // The variable is a colon-separated list, so "ubuntu:GNOME" matches by its second name, while
    // a lone "GNOME-Classic" does not.
    const QStringList desktops = session.currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const bool gnome = desktops.contains(QLatin1String("GNOME"), Qt::CaseInsensitive);
    return gnome && session.gnomeSchemas ? DesktopShortcuts::Offer::customShortcuts : DesktopShortcuts::Offer::commands;
}

QString commandLineFor(const QString& program, bool programIsOnPath, const QString& subcommand)
{
    if (programIsOnPath)
        return QStringLiteral("velmora ") + subcommand;
    QString quoted = program;
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1String("' ") + subcommand;
}

DesktopOwnShortcuts::DesktopOwnShortcuts(QString program, std::function<DesktopSession()> session)
    : m_program(std::move(program)), m_session(std::move(session))
{
    // The short name is used only if it runs this very executable. Canonical paths see through
    // symlinks, so a link in a PATH directory counts.
    const QString found = QStandardPaths::findExecutable(QStringLiteral("velmora"));
    m_onPath = !found.isEmpty() && !m_program.isEmpty() &&
               QFileInfo(found).canonicalFilePath() == QFileInfo(m_program).canonicalFilePath();
}

DesktopShortcuts::Offer DesktopOwnShortcuts::offer() { return offerFor(m_session()); }

QString DesktopOwnShortcuts::commandLine(const QString& subcommand) const
{
    return commandLineFor(m_program, m_onPath, subcommand);
}

bool DesktopOwnShortcuts::hasCustomShortcut(const QString& id) const { return m_gnome.contains(id); }

bool DesktopOwnShortcuts::setCustomShortcut(const QString& id, const QString& name, const QString& command,
                                            quint64 modifiers, const QString& characters)
{
    // Converted before anything is written, so a key without an accelerator leaves GNOME's
    // settings untouched.
    const QString binding = gnomeAccelerator(modifiers, characters);
    if (binding.isEmpty()) {
        qCWarning(lcVelmora).noquote() << "No GNOME accelerator for the key" << characters;
        return false;
    }
    return m_gnome.set(id, name, command, binding);
}

bool DesktopOwnShortcuts::removeCustomShortcut(const QString& id) { return m_gnome.remove(id); }

} // namespace linux_

std::unique_ptr<DesktopShortcuts> DesktopShortcuts::makeDefault()
{
    return std::make_unique<linux_::DesktopOwnShortcuts>(QCoreApplication::applicationFilePath(),
                                                         &linux_::DesktopSession::current);
}

} // namespace velmora::platform
