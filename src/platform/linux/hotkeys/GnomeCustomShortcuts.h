// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace velmora::platform::linux_ {

// GNOME's own custom keyboard shortcuts, as its Settings writes them: the
// media-keys plugin's "custom-keybindings" list of paths, each path an entry
// of the relocatable "custom-keybinding" schema with a name, a command and a
// binding. gnome-settings-daemon follows changes to both as they are made.
class GnomeCustomShortcuts {
public:
    static constexpr char listSchema[] = "org.gnome.settings-daemon.plugins.media-keys";
    static constexpr char entrySchema[] = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
    static constexpr char listKey[] = "custom-keybindings";
    static constexpr char basePath[] = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";

    // Both schemas are installed (without them GSettings would abort).
    static bool isInstalled();
    // The entry's path: basePath + id + "/"; empty for an id that is no
    // path element (letters, digits and '-' only).
    static QString pathOf(const QString& id);

    // The paths in the list now.
    QStringList paths() const;
    bool contains(const QString& id) const;
    // Writes the entry, then lists it (gnome-settings-daemon reads an entry
    // when it appears in the list). False when not installed or `id` is no
    // path element.
    bool set(const QString& id, const QString& name, const QString& command, const QString& binding);
    // Takes the entry out of the list and resets its keys.
    bool remove(const QString& id);
};

// A combo in GNOME's accelerator notation: "<Control><Alt>p", "<Shift>F5",
// "<Super>space", "<Control>comma". `characters` is what the key types
// unmodified (or, for keys that type nothing, its keysym name: "F5", "Home").
// Empty when no keysym has that text.
QString gnomeAccelerator(quint64 modifiers, const QString& characters);

} // namespace velmora::platform::linux_
