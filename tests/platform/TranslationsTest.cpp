// SPDX-License-Identifier: GPL-3.0-or-later
// The translations as they are in the source tree: every id translated into
// every language, the .ts files as lupdate would write them from the sources
// now, and the user's language picked by the program and the control.
#include "intents/Commands.h"
#include "intents/VelmoraShortcuts.h"
#include "platform/Intents.h"
#include "platform/Strings.h"
#include "support/Catalogues.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using platform::Strings;
using test::Catalogue;
using test::readCatalogue;
using test::translationsDir;

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(Translations, EveryIdHasAFinishedTranslationInEveryLanguage)
{
    const QStringList languages = test::catalogueLanguages();
    EXPECT_TRUE(languages.contains(QStringLiteral("sk")) && languages.contains(QStringLiteral("cs")))
        << languages.join(u' ').toStdString();
    for (const QString& language : languages) {
        SCOPED_TRACE(language.toStdString());
        const Catalogue c = readCatalogue(language);
        ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
        EXPECT_EQ(c.language, language);
        ASSERT_GT(c.source.size(), 30);
        EXPECT_TRUE(c.unfinished.isEmpty()) << c.unfinished.join(QStringLiteral(", ")).toStdString();
        for (auto it = c.source.cbegin(); it != c.source.cend(); ++it) {
            EXPECT_FALSE(it.value().trimmed().isEmpty()) << it.key().toStdString() << " has no English text (//%)";
            EXPECT_TRUE(c.translations.contains(it.key())) << it.key().toStdString();
        }
        // A text with a placeholder keeps it in translation.
        for (auto it = c.translations.cbegin(); it != c.translations.cend(); ++it)
            EXPECT_EQ(it.value().contains(QLatin1String("%1")), c.source.value(it.key()).contains(QLatin1String("%1")))
                << it.key().toStdString();
    }
}

// Run over the sources now, lupdate leaves every .ts file as it is: no id,
// English text or comment has changed in the code without the .ts files.
TEST(Translations, TheTsFilesAreUpToDateWithTheSources)
{
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid());
    const QStringList files = QDir(translationsDir()).entryList({QStringLiteral("velmora_*.ts")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files)
        ASSERT_TRUE(QFile::copy(translationsDir() + u'/' + name, copy.filePath(name)));
    const test::CommandRun run = test::runCommand(
        QStringLiteral("cmake"), {QStringLiteral("-DLUPDATE=" VELMORA_LUPDATE), QStringLiteral("-DSOURCE_DIR=" VELMORA_SOURCE_DIR),
                                  QStringLiteral("-DTS_DIR=") + copy.path(), QStringLiteral("-P"),
                                  QStringLiteral(VELMORA_SOURCE_DIR "/translations/lupdate.cmake")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    for (const QString& name : files)
        EXPECT_TRUE(readAll(copy.filePath(name)) == readAll(translationsDir() + u'/' + name))
            << name.toStdString() << " is not what lupdate makes of the sources: run scripts/update-translations";
}

// Texts whose id is known only at run time travel as data; each one has to be
// in the catalogues all the same.
TEST(Translations, TheIntentsTextsAreInTheCatalogues)
{
    const Catalogue c = readCatalogue(QStringLiteral("sk"));
    QStringList ids;
    for (const platform::AppShortcut& shortcut : VelmoraShortcuts().appShortcuts()) {
        ids << shortcut.intent.title.key << shortcut.shortTitle.key;
        for (const auto& parameter : shortcut.intent.parameters) {
            ids << parameter.title.key;
            if (parameter.type)
                ids << parameter.type->displayName.key;
        }
    }
    ids.removeAll(QString());
    ASSERT_FALSE(ids.isEmpty());
    for (const QString& id : ids)
        EXPECT_TRUE(c.translations.contains(id)) << id.toStdString();
}

TEST(Translations, LookupsFollowTheChosenLanguage)
{
    const Catalogue sk = readCatalogue(QStringLiteral("sk"));
    const Catalogue cs = readCatalogue(QStringLiteral("cs"));
    Strings::setLanguage(QStringLiteral("sk"));
    EXPECT_EQ(Strings::language(), QStringLiteral("sk"));
    EXPECT_EQ(qtTrId("stop"), sk.translations.value(QStringLiteral("stop")));
    Strings::setLanguage(QStringLiteral("cs"));
    EXPECT_EQ(Strings::text("quality.high"), cs.translations.value(QStringLiteral("quality.high")));
    // No catalogue for the language: English, from the sources' own texts.
    Strings::setLanguage(QStringLiteral("de"));
    EXPECT_EQ(Strings::language(), QStringLiteral("en"));
    EXPECT_EQ(qtTrId("stop"), sk.source.value(QStringLiteral("stop")));
    // An id without a text shows the id.
    EXPECT_EQ(qtTrId("no.such.id"), QStringLiteral("no.such.id"));
    EXPECT_EQ(Strings::text(QStringLiteral("no.such.id")), QStringLiteral("no.such.id"));
    Strings::setLanguage(QString());
}

// The languages as the user gives them: LANGUAGE (a priority list) and the
// locale, for the program (its help, velmora now) and for the control.
TEST(Translations, TheUsersLanguageIsPickedByTheProgramAndTheControl)
{
    const Catalogue sk = readCatalogue(QStringLiteral("sk"));
    const Catalogue cs = readCatalogue(QStringLiteral("cs"));
    const QString unknown = QStringLiteral("no-such-station");
    const struct {
        const char* language;
        const char* lang;
        const Catalogue* expected; // nullptr: English
    } cases[] = {
        {"cs", "C.UTF-8", &cs},
        {"sk:en", "C.UTF-8", &sk},
        {"de:cs:en", "C.UTF-8", &cs},
        {"de", "C.UTF-8", nullptr},
        {"", "sk_SK.UTF-8", &sk},
        {"", "cs_CZ.UTF-8", &cs},
        {"", "C.UTF-8", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("LANGUAGE=") + c.language + " LANG=" + c.lang);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        env.insert(QStringLiteral("LANGUAGE"), QLatin1String(c.language));
        env.insert(QStringLiteral("LANG"), QLatin1String(c.lang));
        auto text = [&](const char* id) {
            const QString key = QLatin1String(id);
            return c.expected ? c.expected->translations.value(key) : sk.source.value(key);
        };

        const test::CommandRun control = test::runCommand(test::builtExecutable("velmora-control"), {QStringLiteral("--describe")}, env);
        ASSERT_EQ(control.exitCode, 0) << control.err.toStdString();
        EXPECT_TRUE(control.outLines().contains(QStringLiteral("name: ") + text("intent.toggle"))) << control.out.toStdString();
        EXPECT_TRUE(control.outLines().contains(QStringLiteral("description: ") + text("control.description")))
            << control.out.toStdString();

        const test::CommandRun help = test::velmora({QStringLiteral("--help")}, env);
        EXPECT_EQ(help.outLines().value(0), text("cli.help.usage"));

        const test::CommandRun now = test::velmora({QStringLiteral("now"), unknown}, env);
        EXPECT_EQ(now.exitCode, 2);
        EXPECT_EQ(now.errLines(), QStringList{QStringLiteral("velmora now: ") + text("now.unknown.station").arg(unknown)});
    }
}

} // namespace
} // namespace velmora
