// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/system/XdgLoginItems.h"

#include "platform/linux/system/DesktopSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace velmora::platform {

// Switches starting at login on and off by reading and writing .desktop files in the XDG autostart
// folders. Just the user's folder is written to; the system-wide ones are looked at. The user's
// file decides alone when it exists, and a system-wide one counts when it does not. For that
// reason taking an entry away means either deleting the user's file or leaving a hidden one that
// covers the system's. No state is kept between calls, so a change made on disk by another program
// is seen at the next one.
std::unique_ptr<LoginItems> LoginItems::makeDefault() { return std::make_unique<linux_::XdgLoginItems>(); }

namespace linux_ {
namespace {

// The same name is used in the user's and the system's folders: that match is what lets the user's
// file cover the system's.
const QString appEntryName = QStringLiteral("velmora.desktop");

// An entry starts the program unless it is hidden (XDG) or switched off by
// GNOME's own key.
bool entryIsEnabled(const QString& path)
{
    QFile file(path);
    // A file that cannot be read counts as switched off.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // Keys count in the main group alone: a Hidden=true under, say, [Desktop Action x]
            // changes nothing.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // Either key is enough to switch the entry off, whatever the other says, so the first
        // match ends the search.
        if (key == QLatin1String("Hidden") && value == QLatin1String("true"))
            return false;
        if (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))
            return false;
    }
    return true;
}

// The system-wide entry of that name that applies when the user has none.
QString systemEntry(const QString& fileName)
{
    const QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    // The first location is the user's own folder, so the search starts at the second. The rest
    // come in order of precedence, and the first file found wins.
    for (qsizetype i = 1; i < dirs.size(); ++i) {
        const QString path = dirs[i] + QStringLiteral("/autostart/") + fileName;
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

LoginItems::Result writeEntry(const QString& fileName, const QByteArray& contents)
{
    const QString folder = XdgLoginItems::autostartFolder();
    if (!QDir().mkpath(folder))
        return LoginItems::Result::failure(QStringLiteral("cannot create the folder %1").arg(folder));
    QSaveFile file(folder + u'/' + fileName);
    // The order matters: commit() is reached only after a complete write, and it puts the new file
    // in place of the old one. On a failure before that, the old entry stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit())
        return LoginItems::Result::failure(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
    return LoginItems::Result::success();
}

// Takes an entry away so that it no longer starts anything.
LoginItems::Result removeEntry(const QString& fileName)
{
    // Deleting the user's file would bring the system-wide entry back into force, so a hidden one
    // is written over it instead.
    if (!systemEntry(fileName).isEmpty())
        return writeEntry(fileName, QByteArrayLiteral("[Desktop Entry]\nType=Application\nHidden=true\n"));
    QFile file(XdgLoginItems::autostartFolder() + u'/' + fileName);
    // An entry that is not there is already gone, which counts as success.
    if (file.exists() && !file.remove())
        return LoginItems::Result::failure(QStringLiteral("cannot remove %1: %2").arg(file.fileName(), file.errorString()));
    return LoginItems::Result::success();
}

} // namespace

QString XdgLoginItems::autostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString XdgLoginItems::execLine(const QString& program)
{
    // Quoted as the desktop entry format asks, then escaped as a string value.
    QString quoted;
    // Two layers of escaping, and this inner one must come first: the backslashes it adds are
    // doubled again below. A program /opt/a$b becomes /opt/a\$b here and "/opt/a\\$b" in the file.
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    QString line = u'"' + quoted + u'"';
    // A single percent sign would start a field code such as %f in an Exec line.
    line.replace(u'%', QLatin1String("%%"));
    line.replace(u'\\', QLatin1String("\\\\"));
    line.replace(u'\n', QLatin1String("\\n"));
    line.replace(u'\r', QLatin1String("\\r"));
    line.replace(u'\t', QLatin1String("\\t"));
    return line;
}

LoginItems::Status XdgLoginItems::status()
{
    const QString own = autostartFolder() + u'/' + appEntryName;
    // The user's file settles the answer even when it is switched off; the system's is not asked
    // then.
    if (QFileInfo::exists(own))
        return entryIsEnabled(own) ? Status::enabled : Status::notRegistered;
    const QString system = systemEntry(appEntryName);
    if (!system.isEmpty() && entryIsEnabled(system))
        return Status::enabled;
    return Status::notRegistered;
}

LoginItems::Result XdgLoginItems::registerApp()
{
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Velmora\n"
                                         "Comment=Slovak and Czech public radio in the tray\n"
                                         "Exec=%1\n"
                                         "Icon=velmora\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execLine(QCoreApplication::applicationFilePath()));
    return writeEntry(appEntryName, entry.toUtf8());
}

LoginItems::Result XdgLoginItems::unregisterApp() { return removeEntry(appEntryName); }

LoginItems::Result XdgLoginItems::unregisterHelper(const QString& identifier)
{
    // The identifier comes from a setting: it must name a file in the
    // autostart folder and nothing else.
    // Anchored at both ends of the whole text: "$" alone would also match
    // before a final line break.
    static const QRegularExpression valid(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_][A-Za-z0-9._-]*")));
    if (!valid.match(identifier).hasMatch())
        return Result::failure(QStringLiteral("not a valid helper identifier: \"%1\"").arg(identifier));
    return removeEntry(identifier + QStringLiteral(".desktop"));
}

void XdgLoginItems::openLoginItemsSettings() { openDesktopSettings(SettingsPage::startupApplications); }

} // namespace linux_
} // namespace velmora::platform
