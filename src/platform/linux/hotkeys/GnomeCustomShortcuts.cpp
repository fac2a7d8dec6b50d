// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/hotkeys/GnomeCustomShortcuts.h"

#include "platform/KeyModifiers.h"
#include "platform/Log.h"

#include <gio/gio.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace velmora::platform::linux_ {
namespace {

// Keeps shortcuts in GNOME's settings, each as an entry at its own path plus a mention in one
// shared list, and spells key combinations the way GNOME reads them. An operation derives the path
// from the id and checks that the schemas are installed before it opens a settings object, which
// is released when the operation ends. The list is read, changed and written back whole, so paths
// that others put there stay in it.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Settings = std::unique_ptr<GSettings, ObjectUnref>;

bool schemaInstalled(const char* id)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // There is no default source when no schemas are installed at all.
    if (!source)
        return false;
    // TRUE searches the parent sources too, so a schema in any of the system's data directories is
    // found. The result is a reference of our own, released below.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, id, TRUE);
    if (!schema)
        return false;
    g_settings_schema_unref(schema);
    return true;
}

Settings listSettings() { return Settings(g_settings_new(GnomeCustomShortcuts::listSchema)); }

Settings entrySettings(const QString& path)
{
    return Settings(g_settings_new_with_path(GnomeCustomShortcuts::entrySchema, path.toUtf8().constData()));
}

QStringList readPaths(GSettings* list)
{
    QStringList paths;
    gchar** values = g_settings_get_strv(list, GnomeCustomShortcuts::listKey);
    for (gchar** value = values; value && *value; ++value)
        paths << QString::fromUtf8(*value);
    // Frees the strings along with the array, which is why the loop copies them.
    g_strfreev(values);
    return paths;
}

bool writePaths(GSettings* list, const QStringList& paths)
{
    // These arrays own the text the pointers below refer to, so they must live until the settings
    // call returns.
    std::vector<QByteArray> bytes;
    bytes.reserve(std::size_t(paths.size()));
    std::vector<const gchar*> values;
    for (const QString& path : paths)
        bytes.push_back(path.toUtf8());
    for (const QByteArray& b : bytes)
        values.push_back(b.constData());
    // GLib finds the end of the array by this null; for an empty list it is the only element.
    values.push_back(nullptr);
    return g_settings_set_strv(list, GnomeCustomShortcuts::listKey, values.data());
}

bool setString(GSettings* settings, const char* key, const QString& value)
{
    return g_settings_set_string(settings, key, value.toUtf8().constData());
}

} // namespace

bool GnomeCustomShortcuts::isInstalled() { return schemaInstalled(listSchema) && schemaInstalled(entrySchema); }

QString GnomeCustomShortcuts::pathOf(const QString& id)
{
    if (id.isEmpty())
        return {};
    // The id becomes a single path element: "play-1" gives basePath followed by "play-1/", while a
    // '/' inside it would address some other path.
    for (QChar c : id) {
        if (!(c.isDigit() || c == QLatin1Char('-') || (c.unicode() < 128 && c.isLetter())))
            return {};
    }
    return QLatin1String(basePath) + id + QLatin1Char('/');
}

QStringList GnomeCustomShortcuts::paths() const
{
    if (!isInstalled())
        return {};
    return readPaths(listSettings().get());
}

bool GnomeCustomShortcuts::contains(const QString& id) const
{
    const QString path = pathOf(id);
    return !path.isEmpty() && paths().contains(path);
}

bool GnomeCustomShortcuts::set(const QString& id, const QString& name, const QString& command, const QString& binding)
{
    const QString path = pathOf(id);
    if (path.isEmpty() || !isInstalled())
        return false;
    const Settings entry = entrySettings(path);
    // The first failed write skips the others and keeps a new entry out of the list, so GNOME is
    // not pointed to a half-written one.
    bool written = setString(entry.get(), "name", name) && setString(entry.get(), "command", command) &&
                   setString(entry.get(), "binding", binding);
    const Settings list = listSettings();
    QStringList paths = readPaths(list.get());
    // Changing a shortcut that is listed already rewrites only its entry; adding the path again
    // would list it twice.
    if (written && !paths.contains(path)) {
        paths << path;
        written = writePaths(list.get(), paths);
    }
    // Written through before a short-lived caller (or a reader) goes on.
    g_settings_sync();
    if (!written)
        qCWarning(lcVelmora).noquote() << "Could not write GNOME's custom shortcut" << path;
    return written;
}

bool GnomeCustomShortcuts::remove(const QString& id)
{
    const QString path = pathOf(id);
    if (path.isEmpty() || !isInstalled())
        return false;
    const Settings list = listSettings();
    QStringList paths = readPaths(list.get());
    bool done = true;
    // An id that is not in the list needs no list write and still counts as removed.
    if (paths.removeAll(path) > 0)
        done = writePaths(list.get(), paths);
    const Settings entry = entrySettings(path);
    for (const char* key : {"name", "command", "binding"})
        g_settings_reset(entry.get(), key);
    g_settings_sync();
    if (!done)
        qCWarning(lcVelmora).noquote() << "Could not remove GNOME's custom shortcut" << path;
    return done;
}

QString gnomeAccelerator(quint64 modifiers, const QString& characters)
{
    if (characters.isEmpty())
        return {};
    xkb_keysym_t keysym = XKB_KEY_NoSymbol;
    const QList<uint> codePoints = characters.toUcs4();
    // A single code point is looked up as a character, in lower case so that "P" and "p" give the
    // same keysym; Shift is told by the modifiers alone. "F5" has two code points and goes by name
    // below.
    if (codePoints.size() == 1)
        keysym = xkb_utf32_to_keysym(QChar::toLower(char32_t(codePoints.first())));
    if (keysym == XKB_KEY_NoSymbol) // a key that types nothing goes by its keysym name
        keysym = xkb_keysym_from_name(characters.toUtf8().constData(), XKB_KEYSYM_NO_FLAGS);
    char name[64];
    // The keysym's name goes into the result, not the typed text, so "," becomes "comma".
    if (keysym == XKB_KEY_NoSymbol || xkb_keysym_get_name(keysym, name, sizeof name) <= 0)
        return {};
    QString accelerator;
    // The fixed order gives a combination one spelling: control and option with "P" make
    // "<Control><Alt>p".
    if (modifiers & modifier::control)
        accelerator += QLatin1String("<Control>");
    if (modifiers & modifier::option)
        accelerator += QLatin1String("<Alt>");
    if (modifiers & modifier::shift)
        accelerator += QLatin1String("<Shift>");
    if (modifiers & modifier::command)
        accelerator += QLatin1String("<Super>");
    return accelerator + QString::fromUtf8(name);
}

} // namespace velmora::platform::linux_
