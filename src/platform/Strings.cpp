#include "platform/Strings.h"

#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace velmora::platform {
namespace {

struct Tables {
    QHash<QString, QJsonObject> entries;
    QString forcedLanguage;
};

Tables& tables()
{
    static Tables t = [] {
        Tables loaded;
        const QDir dir(QStringLiteral(":/strings"));
        for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
            if (!doc.isObject()) {
                qCWarning(lcVelmora).noquote() << "String table" << name << "does not parse:" << error.errorString();
                continue;
            }
            const QJsonObject object = doc.object();
            for (auto it = object.begin(); it != object.end(); ++it)
                loaded.entries.insert(it.key(), it.value().toObject());
        }
        return loaded;
    }();
    return t;
}

QString localeLanguage()
{
    // LANGUAGE is a priority list ("sk:cs:en"); the others are one locale name.
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(var);
        if (value.isEmpty())
            continue;
        for (const QString& item : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            const QString lang = item.left(2).toLower();
            if (lang == QLatin1String("sk") || lang == QLatin1String("cs") || lang == QLatin1String("en"))
                return lang;
            if (item == QLatin1String("C") || item.startsWith(QLatin1String("C.")) || item == QLatin1String("POSIX"))
                return QStringLiteral("en");
        }
        return QStringLiteral("en");
    }
    return QStringLiteral("en");
}

} // namespace

QString Strings::language()
{
    const QString& forced = tables().forcedLanguage;
    if (!forced.isEmpty())
        return forced;
    static const QString fromLocale = localeLanguage();
    return fromLocale;
}

void Strings::setLanguage(const QString& language) { tables().forcedLanguage = language; }

QString Strings::text(const char* key) { return text(QString::fromUtf8(key)); }

QString Strings::text(const QString& key) { return text(key, key); }

QString Strings::text(const QString& key, const QString& defaultText)
{
    const auto it = tables().entries.constFind(key);
    if (it == tables().entries.constEnd())
        return defaultText;
    const QString translated = it->value(language()).toString();
    if (!translated.isEmpty())
        return translated;
    const QString english = it->value(QStringLiteral("en")).toString();
    return english.isEmpty() ? defaultText : english;
}

} // namespace velmora::platform
