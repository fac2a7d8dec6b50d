// The string tables as they are in the source tree: each one well formed, every
// key in one table only, every entry translated, and every key that the code
// looks up present.
#include "intents/VelmoraShortcuts.h"
#include "platform/Intents.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks the JSON string tables against each other and against the code that uses them. loadTables
// merges the tables and collects the problems it meets, while sources and literalKeys scan the
// program's text for keys passed as literals. One test judges the tables on their own; the other
// gathers the wanted keys from the scan, a fixed list and the shortcuts' data, then looks them up
// in the merged tables. Both read the source tree afresh, so they share no state beyond this path.
const QString sourceDir = QStringLiteral(VELMORA_SOURCE_DIR);

struct Tables {
    // Key -> the tables that define it.
    QHash<QString, QStringList> files;
    // Holds one entry per key: when two tables define a key, the later table by name replaces the
    // earlier, and only `files` still shows both.
    QHash<QString, QJsonObject> entries;
    QStringList errors;
};

// Problems are gathered in `errors` rather than asserted here, so one bad table doesn't hide those
// after it. Reading by name keeps the order of tables, and so the messages, the same on each run.
Tables loadTables()
{
    Tables tables;
    const QDir dir(sourceDir + QStringLiteral("/resources/strings"));
    const QStringList names = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // A missing directory also gives an empty list, so a wrong path is reported here.
    if (names.isEmpty())
        tables.errors << QStringLiteral("no tables in ") + dir.path();
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            tables.errors << name + QStringLiteral(": cannot be read");
            continue;
        }
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            tables.errors << name + QStringLiteral(": not a JSON object: ") + error.errorString();
            continue;
        }
        const QJsonObject table = doc.object();
        for (auto it = table.begin(); it != table.end(); ++it) {
            tables.files[it.key()] << name;
            // A value that is not an object is stored as an empty one, so its key still counts as
            // defined while the error is recorded.
            tables.entries.insert(it.key(), it.value().toObject());
            if (!it.value().isObject())
                tables.errors << name + QStringLiteral(": ") + it.key() + QStringLiteral(" is not an object");
        }
    }
    return tables;
}

// Every source file of the program and the control.
QHash<QString, QString> sources()
{
    // Maps the path relative to the source tree, such as src/controls/..., to the file's text; the
    // control's check below selects files by that prefix.
    QHash<QString, QString> out;
    QDirIterator it(sourceDir + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            out.insert(QDir(sourceDir).relativeFilePath(file.fileName()), QString::fromUtf8(file.readAll()));
    }
    return out;
}

// Keys in the first argument of every call that `pattern` matches.
QSet<QString> literalKeys(const QHash<QString, QString>& files, const QString& call)
{
    // The call's name goes into the pattern unescaped, as regular expression text. The wrapper is
    // optional, so both text("quit") and text(QStringLiteral("quit")) give quit, and \s* lets the
    // literal stand on the next line. A call that passes a variable doesn't match.
    const QRegularExpression pattern(call + QStringLiteral(R"re(\(\s*(?:QStringLiteral\(|QLatin1String\()?\s*"([^"]+)")re"));
    QSet<QString> keys;
    for (const QString& text : files) {
        for (auto m = pattern.globalMatch(text); m.hasNext();)
            keys.insert(m.next().captured(1));
    }
    return keys;
}

TEST(StringTables, WellFormedTranslatedAndEachKeyOnce)
{
    const Tables tables = loadTables();
    EXPECT_TRUE(tables.errors.isEmpty()) << tables.errors.join(QLatin1Char('\n')).toStdString();
    // Without entries the loops below would pass without checking anything.
    ASSERT_FALSE(tables.entries.isEmpty());
    for (auto it = tables.files.begin(); it != tables.files.end(); ++it)
        EXPECT_EQ(it->size(), 1) << it.key().toStdString() << " is in " << it->join(QStringLiteral(", ")).toStdString();
    for (auto it = tables.entries.begin(); it != tables.entries.end(); ++it) {
        for (const char* field : {"comment", "en", "sk", "cs"}) {
            // A missing field gives an undefined value, which fails isString just as a wrong type
            // does; trimming makes a text of blanks fail too.
            const QJsonValue value = it->value(QLatin1String(field));
            EXPECT_TRUE(value.isString() && !value.toString().trimmed().isEmpty())
                << it.key().toStdString() << " (" << tables.files.value(it.key()).join(QLatin1Char(' ')).toStdString()
                << ") has no " << field;
        }
    }
}

TEST(StringTables, EveryKeyTheCodeLooksUpExists)
{
    const Tables tables = loadTables();
    const QHash<QString, QString> files = sources();
    ASSERT_FALSE(files.isEmpty());

    QSet<QString> wanted = literalKeys(files, QStringLiteral("Strings::text"));
    // A scan that matches nothing would leave few keys to check, so one key known to be in use
    // proves that the pattern still works.
    ASSERT_TRUE(wanted.contains(QStringLiteral("quit"))) << "the scan finds no lookups";
    // Keys the code picks at run time and passes on in a variable.
    const QStringList chosen = {QStringLiteral("quality.normal"), QStringLiteral("quality.high"),
                                QStringLiteral("loading"),        QStringLiteral("start.radio.to.see.track"),
                                QStringLiteral("shortcut.toggle"), QStringLiteral("shortcut.open"),
                                QStringLiteral("touchbar.tap.to.play")};
    for (const QString& key : chosen) {
        // With its quotes, a key is found only as a whole literal: "loading" doesn't match inside
        // a longer key.
        const QString literal = QLatin1Char('"') + key + QLatin1Char('"');
        EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const QString& text) { return text.contains(literal); }))
            << key.toStdString() << " is no longer in the code: drop it from this list";
        wanted.insert(key);
    }
    // The intents' titles, as the framework reads them.
    for (const velmora::platform::AppShortcut& shortcut : velmora::VelmoraShortcuts().appShortcuts()) {
        wanted.insert(shortcut.intent.title.key);
        wanted.insert(shortcut.shortTitle.key);
        for (const auto& parameter : shortcut.intent.parameters) {
            wanted.insert(parameter.title.key);
            if (parameter.type)
                wanted.insert(parameter.type->displayName.key);
        }
    }
    // Texts left without a key add an empty one to the set, which is no lookup.
    wanted.remove(QString());
    for (const QString& key : wanted)
        EXPECT_TRUE(tables.entries.contains(key)) << key.toStdString() << " is looked up but in no table";

    // The companion control reads the intents' table alone.
    QHash<QString, QString> control;
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (it.key().startsWith(QLatin1String("src/controls/")))
            control.insert(it.key(), *it);
    }
    // Only literal keys are found here, and only under src/controls/.
    const QSet<QString> controlKeys = literalKeys(control, QStringLiteral("localizedText"));
    EXPECT_TRUE(controlKeys.contains(QStringLiteral("intent.toggle")));
    // Comparing the whole list demands that intents.json is the key's one table; a key in no table
    // gives an empty list and fails as well.
    for (const QString& key : controlKeys)
        EXPECT_EQ(tables.files.value(key), QStringList{QStringLiteral("intents.json")})
            << key.toStdString() << " (the control's) is not in intents.json";
}

} // namespace
