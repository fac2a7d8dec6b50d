// SPDX-License-Identifier: GPL-3.0-or-later
// What `cmake --install` puts into a prefix, read as a desktop would read it,
// and the station lists that the shell completion and the manual page carry.
#include "intents/Commands.h"
#include "stations/Station.h"
#include "support/Catalogues.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibrary>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::runCommand;

const int pngSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The value of a key in a desktop entry's [Desktop Entry] group.
QString desktopValue(const QString& entry, const QString& key)
{
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(QRegularExpression::escape(key)),
                                  QRegularExpression::MultilineOption);
    return line.match(entry).captured(1).trimmed();
}

class InstallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        prefix = new QTemporaryDir;
        ASSERT_TRUE(prefix->isValid());
        const test::CommandRun install = runCommand(
            QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(VELMORA_BINARY_DIR),
                                      QStringLiteral("--prefix"), prefix->path()});
        ASSERT_EQ(install.exitCode, 0) << install.out.toStdString() << install.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete prefix;
        prefix = nullptr;
    }
    static QString installed(const QString& path) { return prefix->filePath(path); }

    static QTemporaryDir* prefix;
};

QTemporaryDir* InstallTest::prefix = nullptr;

// Each entry's Icon= is found in the hicolor theme the way an icon theme
// lookup finds it: the scalable drawing and a PNG of every listed size.
TEST_F(InstallTest, EveryDesktopEntryNamesAnIconOfItsOwnThatIsInstalled)
{
    const struct {
        const char* entry;
        const char* icon;
    } cases[] = {
        {"velmora.desktop", "velmora"},
        {"velmora-control.desktop", "velmora-control"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const QString entry = readText(installed(QStringLiteral("share/applications/") + QLatin1String(c.entry)));
        ASSERT_FALSE(entry.isEmpty());
        const QString icon = desktopValue(entry, QStringLiteral("Icon"));
        EXPECT_EQ(icon, QLatin1String(c.icon));
        const QString svg = installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(icon));
        EXPECT_TRUE(readText(svg).contains(QLatin1String("<svg"))) << svg.toStdString();
        for (int size : pngSizes) {
            const QString png = installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(icon));
            const QImage image(png);
            EXPECT_EQ(image.size(), QSize(size, size)) << png.toStdString();
        }
    }
}

// The names that the tray item gives StatusNotifierItem hosts (IconName) are
// in the theme, the stopped one too.
TEST_F(InstallTest, TheTrayItemsThemedIconsAreInstalled)
{
    for (const char* icon : {"velmora", "velmora-stopped"}) {
        SCOPED_TRACE(icon);
        const QString svg = installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(QLatin1String(icon)));
        EXPECT_TRUE(readText(svg).contains(QLatin1String("<svg"))) << svg.toStdString();
        for (int size : pngSizes) {
            const QString png =
                installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(QLatin1String(icon)));
            EXPECT_EQ(QImage(png).size(), QSize(size, size)) << png.toStdString();
        }
    }
}

// The launcher has an icon of its own; inside the program the control keeps
// its image (a symbol name), and the installed control describes itself as the
// built one does.
TEST_F(InstallTest, TheInstalledControlKeepsItsImageName)
{
    const test::CommandRun built = runCommand(QStringLiteral(VELMORA_BINARY_DIR "/velmora-control"), {QStringLiteral("--describe")});
    ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
    const QStringList images = built.outLines().filter(QRegularExpression(QStringLiteral("^image: \\S+$")));
    ASSERT_EQ(images.size(), 1) << built.out.toStdString();
    const QString launcher = desktopValue(readText(installed(QStringLiteral("share/applications/velmora-control.desktop"))),
                                          QStringLiteral("Icon"));
    ASSERT_FALSE(launcher.isEmpty());
    EXPECT_NE(images.first(), QStringLiteral("image: ") + launcher) << "a symbol, not the launcher's icon";

    const test::CommandRun run = runCommand(installed(QStringLiteral("bin/velmora-control")), {QStringLiteral("--describe")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.outLines(), built.outLines());
}

// The desktop entries and the metainfo carry the translations' texts, in
// every language of translations/.
// The sound server output is a module that the program looks for relative to
// its own folder: the installation puts it there, and it loads.
TEST_F(InstallTest, TheSoundServerOutputModuleIsWhereTheInstalledProgramLooks)
{
    const QString module = QDir::cleanPath(installed(QStringLiteral("bin/" VELMORA_MODULE_RELDIR "/" VELMORA_PULSE_MODULE_NAME)));
    ASSERT_TRUE(QFileInfo::exists(module)) << module.toStdString();
    QLibrary library(module);
    EXPECT_NE(library.resolve("velmora_register_pulse_output"), nullptr) << library.errorString().toStdString();
}

TEST_F(InstallTest, DesktopEntriesAndMetainfoSpeakEveryLanguage)
{
    const QString metainfo = readText(installed(QStringLiteral("share/metainfo/app.velmora.Velmora.metainfo.xml")));
    ASSERT_FALSE(metainfo.isEmpty());
    const QStringList languages = test::catalogueLanguages();
    ASSERT_FALSE(languages.isEmpty());
    for (const QString& language : languages) {
        SCOPED_TRACE(language.toStdString());
        const test::Catalogue catalogue = test::readCatalogue(language);
        ASSERT_TRUE(catalogue.error.isEmpty()) << catalogue.error.toStdString();
        const struct {
            const char* entry;
            const char* key;
            const char* id;
        } texts[] = {
            {"velmora.desktop", "GenericName", "desktop.generic.name"},
            {"velmora.desktop", "Comment", "desktop.comment"},
            {"velmora.desktop", "Keywords", "desktop.keywords"},
            {"velmora-control.desktop", "Name", "intent.toggle"},
            {"velmora-control.desktop", "Comment", "control.description"},
        };
        for (const auto& t : texts) {
            const QString entry = readText(installed(QStringLiteral("share/applications/") + QLatin1String(t.entry)));
            const QString id = QLatin1String(t.id);
            EXPECT_EQ(desktopValue(entry, QLatin1String(t.key)), catalogue.source.value(id)) << t.entry << " " << t.key;
            EXPECT_EQ(desktopValue(entry, QLatin1String(t.key) + u'[' + language + u']'), catalogue.translations.value(id))
                << t.entry << " " << t.key;
        }
        EXPECT_TRUE(metainfo.contains(QStringLiteral("<summary xml:lang=\"%1\">%2</summary>")
                                          .arg(language, catalogue.translations.value(QStringLiteral("desktop.comment")))));
        EXPECT_TRUE(metainfo.contains(QStringLiteral("<p xml:lang=\"%1\">%2</p>")
                                          .arg(language, catalogue.translations.value(QStringLiteral("metainfo.description")))));
    }
}

QStringList catalogIds()
{
    QStringList ids;
    for (const Station& station : allStations())
        ids.append(station.id);
    return ids;
}

QStringList allMatches(const QString& text, const QString& pattern)
{
    QStringList found;
    const QRegularExpression re(pattern, QRegularExpression::MultilineOption);
    for (auto it = re.globalMatch(text); it.hasNext();)
        found.append(it.next().captured(1));
    return found;
}

// The shells complete station ids from lists of their own, and the manual
// page names them: each list is the catalog, in its order.
TEST(CompletionTest, StationListsAreTheCatalog)
{
    const QString source = QStringLiteral(VELMORA_SOURCE_DIR "/resources/");
    const QString bash = readText(source + QStringLiteral("completion/velmora.bash"));
    const QString zsh = readText(source + QStringLiteral("completion/_velmora"));
    const QString fish = readText(source + QStringLiteral("completion/velmora.fish"));
    const QString man = readText(source + QStringLiteral("man/velmora.1"));
    const QString zshList = zsh.section(QStringLiteral("stations=("), 1, 1).section(QLatin1Char(')'), 0, 0);
    const QString manList = man.section(QStringLiteral("lists them:"), 1, 1).section(QStringLiteral("or a station"), 0, 0);

    const struct {
        const char* file;
        QStringList ids;
    } lists[] = {
        {"velmora.bash", allMatches(bash, QStringLiteral("^_velmora_stations=\"([^\"]*)\"")).value(0).split(QLatin1Char(' '))},
        {"_velmora", allMatches(zshList, QStringLiteral("^\\s*'([^:']+):"))},
        {"velmora.fish", allMatches(fish, QStringLiteral("^([a-z_-]+)\\\\t"))},
        {"velmora.1", allMatches(manList, QStringLiteral("^\\.BR? (\\S+?)(?: ,| \\))?$")).replaceInStrings(QStringLiteral("\\-"), QStringLiteral("-"))},
    };
    const std::string catalog = catalogIds().join(QLatin1Char(' ')).toStdString();
    for (const auto& list : lists)
        EXPECT_EQ(list.ids.join(QLatin1Char(' ')).toStdString(), catalog) << list.file;
}

} // namespace
} // namespace velmora
