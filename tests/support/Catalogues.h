// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QXmlStreamReader>

namespace velmora::test {

// One translations/velmora_<language>.ts as the tests read it.
struct Catalogue {
    QString language;
    // Filled for each message that has a source element, finished or not; if an id occurs twice,
    // the later text replaces the earlier one.
    QMap<QString, QString> source;       // id -> English text
    QMap<QString, QString> translations; // id -> finished translation
    QStringList unfinished;              // "id (why)"
    // Empty after a clean read. After a parse error the maps still hold what was read before it,
    // so check this first.
    QString error;
};

inline QString translationsDir() { return QStringLiteral(VELMORA_SOURCE_DIR "/translations"); }

// The languages that translations/ has a velmora_<language>.ts for, by name.
inline QStringList catalogueLanguages()
{
    QStringList languages;
    // Cuts the prefix and the three characters of ".ts": "velmora_de.ts" has 13 characters, 13 - 8
    // - 3 = 2, which leaves "de".
    for (const QString& name : QDir(translationsDir()).entryList({QStringLiteral("velmora_*.ts")}, QDir::Files, QDir::Name))
        languages.append(name.mid(int(qstrlen("velmora_")), name.size() - int(qstrlen("velmora_")) - 3));
    return languages;
}

inline Catalogue readCatalogue(const QString& language)
{
    Catalogue c;
    QFile file(translationsDir() + QStringLiteral("/velmora_%1.ts").arg(language));
    if (!file.open(QIODevice::ReadOnly)) {
        c.error = file.fileName() + QStringLiteral(": cannot be read");
        return c;
    }
    QXmlStreamReader xml(&file);
    QString id;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("TS")) {
            c.language = xml.attributes().value(QLatin1String("language")).toString();
        } else if (xml.name() == QLatin1String("message")) {
            // Kept across loop turns, because the source and translation elements that follow
            // inside the message are filed under it.
            id = xml.attributes().value(QLatin1String("id")).toString();
        } else if (xml.name() == QLatin1String("source")) {
            c.source.insert(id, xml.readElementText());
        } else if (xml.name() == QLatin1String("translation")) {
            // Has to be read before the text: readElementText moves the reader on to the end tag,
            // where the attributes are gone. A child element inside the text raises a parse error,
            // which ends the loop.
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            const QString text = xml.readElementText();
            // Whatever the type attribute says, its presence keeps the text out of translations:
            // type="unfinished" is listed as "id (unfinished)", and blank text without a type as
            // "id (empty)".
            if (type.isEmpty() && !text.trimmed().isEmpty())
                c.translations.insert(id, text);
            else
                c.unfinished << id + QStringLiteral(" (") + (type.isEmpty() ? QStringLiteral("empty") : type) + u')';
        }
    }
    if (xml.hasError())
        c.error = file.fileName() + QStringLiteral(": ") + xml.errorString();
    return c;
}

} // namespace velmora::test
