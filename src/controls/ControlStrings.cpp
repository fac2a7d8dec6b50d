#include "ControlStrings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmora::controls {
namespace {

QString language()
{
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(var);
        if (value.isEmpty())
            continue;
        for (const QString& item : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            const QString lang = item.left(2).toLower();
            if (lang == QLatin1String("sk") || lang == QLatin1String("cs") || lang == QLatin1String("en"))
                return lang;
        }
        break;
    }
    return QStringLiteral("en");
}

const QJsonObject& table()
{
    static const QJsonObject loaded = [] {
        QFile file(QStringLiteral(":/strings/intents.json"));
        if (!file.open(QIODevice::ReadOnly))
            return QJsonObject();
        return QJsonDocument::fromJson(file.readAll()).object();
    }();
    return loaded;
}

} // namespace

QString localizedText(const QString& key, const QString& defaultValue)
{
    const QJsonObject entry = table().value(key).toObject();
    const QString text = entry.value(language()).toString();
    return text.isEmpty() ? defaultValue : text;
}

} // namespace velmora::controls
