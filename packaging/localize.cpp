// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-localize: writes a desktop entry or an AppStream metainfo file from
// its template, with each text that the template names by id ("@desktop.comment@")
// in English and in every language that has a finished translation:
//
//   velmora-localize desktop|metainfo TEMPLATE OUTPUT [NAME=VALUE ...] -- TS...
//
// NAME=VALUE replaces "@NAME@" as it stands (the version, for example). The
// English text is the source text of the first .ts file. A placeholder that
// is neither an id nor a NAME is an error, so no template ships one.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>
#include <QXmlStreamReader>

#include <cstdio>

namespace {

// One text under its id, merged from every catalogue read. QMap keeps the languages sorted, so the
// translated lines come out in the same order whatever the order of the .ts arguments.
struct Message {
    QString source;
    QMap<QString, QString> translations; // language -> finished translation
};

// Adds one .ts file to messages, which the calls for all catalogues share. On false, error is set
// and messages may already hold part of the file, so the caller must give up.
bool readCatalogue(const QString& path, QMap<QString, Message>& messages, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": cannot be read");
        return false;
    }
    QXmlStreamReader xml(&file);
    QString language;
    QString id;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("TS")) {
            language = xml.attributes().value(QLatin1String("language")).toString();
        } else if (name == QLatin1String("message")) {
            // The id stays in force for the source and translation elements that follow. A message
            // without an id attribute clears it, so its texts are skipped instead of landing under
            // the previous id.
            id = xml.attributes().value(QLatin1String("id")).toString();
        } else if (name == QLatin1String("source") && !id.isEmpty()) {
            const QString text = xml.readElementText();
            // The first non-empty source wins; later catalogues add translations but never change
            // the English text.
            if (messages[id].source.isEmpty())
                messages[id].source = text;
        } else if (name == QLatin1String("translation") && !id.isEmpty()) {
            // A finished translation has no type attribute; unfinished and obsolete ones carry a
            // value there.
            const bool finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            const QString text = xml.readElementText();
            // An empty text is left out, so no blank line is written for that language. If two
            // catalogues share a language, the later one replaces the earlier translation.
            if (finished && !text.isEmpty() && !language.isEmpty())
                messages[id].translations.insert(language, text);
        }
    }
    // The loop also ends on malformed XML, because atEnd() is then true; only this check tells an
    // error from a complete file.
    if (xml.hasError()) {
        *error = QStringLiteral("%1:%2: %3").arg(path).arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    if (language.isEmpty()) {
        *error = path + QStringLiteral(": no language");
        return false;
    }
    return true;
}

QString escapedXml(QString text)
{
    // The ampersand goes first: replaced last, it would turn "a<b" into "a&amp;lt;b". Quotes stay,
    // since the result is only used as element content.
    return text.replace(u'&', QLatin1String("&amp;")).replace(u'<', QLatin1String("&lt;")).replace(u'>', QLatin1String("&gt;"));
}

// A desktop entry's value holds no line breaks: they are written as \n.
QString escapedDesktop(QString text)
{
    // Backslashes are doubled before line breaks are replaced, or the backslash of each new \n
    // would be doubled too.
    return text.replace(u'\\', QLatin1String("\\\\")).replace(u'\n', QLatin1String("\\n"));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream err(stderr);
    // The kind, template and output take indexes 0 to 2, so the separator can stand at 3 at the
    // earliest; a missing one gives -1 and fails the same test.
    const qsizetype separator = args.indexOf(QStringLiteral("--"));
    if (args.size() < 5 || separator < 3
        || (args[0] != QLatin1String("desktop") && args[0] != QLatin1String("metainfo"))) {
        err << "usage: velmora-localize desktop|metainfo TEMPLATE OUTPUT [NAME=VALUE ...] -- TS...\n";
        return 2;
    }
    const bool desktop = args[0] == QLatin1String("desktop");
    QMap<QString, QString> defines;
    // Only the first equals sign splits, so "A=b=c" defines A as "b=c".
    for (const QString& define : args.mid(3, separator - 3))
        defines.insert(define.section(u'=', 0, 0), define.section(u'=', 1));
    QMap<QString, Message> messages;
    for (const QString& ts : args.mid(separator + 1)) {
        QString error;
        if (!readCatalogue(ts, messages, &error)) {
            err << "velmora-localize: " << error << '\n';
            return 1;
        }
    }

    QFile input(args[1]);
    if (!input.open(QIODevice::ReadOnly)) {
        err << "velmora-localize: cannot read " << args[1] << '\n';
        return 1;
    }
    static const QRegularExpression desktopLine(QStringLiteral("^([A-Za-z0-9-]+)=@([A-Za-z0-9_.]+)@$"));
    // Captures the indent, tag, attributes and id; \2 demands the matching closing tag. As in the
    // desktop pattern, the placeholder must be the whole value.
    static const QRegularExpression xmlLine(QStringLiteral("^(\\s*)<([a-z_]+)([^>]*)>@([A-Za-z0-9_.]+)@</\\2>$"));
    static const QRegularExpression placeholder(QStringLiteral("@([A-Za-z0-9_.]+)@"));
    QStringList out;
    const QStringList lines = QString::fromUtf8(input.readAll()).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Defines go in before the line is matched, so a value that forms a placeholder is then
        // looked up as an id.
        for (auto it = defines.cbegin(); it != defines.cend(); ++it)
            line.replace(u'@' + it.key() + u'@', it.value());
        const QRegularExpressionMatch m = (desktop ? desktopLine : xmlLine).match(line);
        const QString id = m.hasMatch() ? m.captured(desktop ? 2 : 4) : QString();
        if (m.hasMatch() && messages.contains(id)) {
            const Message& message = messages[id];
            if (desktop) {
                // The English line comes first without a language, then one per translation:
                // Comment=..., then Comment[sk]=... for a catalogue whose language is sk.
                out << m.captured(1) + u'=' + escapedDesktop(message.source);
                for (auto t = message.translations.cbegin(); t != message.translations.cend(); ++t)
                    out << m.captured(1) + u'[' + t.key() + QStringLiteral("]=") + escapedDesktop(t.value());
            } else {
                const QString open = m.captured(1) + u'<' + m.captured(2);
                const QString close = QStringLiteral("</") + m.captured(2) + u'>';
                out << open + m.captured(3) + u'>' + escapedXml(message.source) + close;
                for (auto t = message.translations.cbegin(); t != message.translations.cend(); ++t)
                    out << open + QStringLiteral(" xml:lang=\"") + t.key() + u'"' + m.captured(3) + u'>'
                            + escapedXml(t.value()) + close;
            }
            continue;
        }
        // Also catches a known id that shares its line with other text, since only whole values
        // are expanded above.
        if (const QRegularExpressionMatch left = placeholder.match(line); left.hasMatch()) {
            err << args[1] << ':' << i + 1 << ": no text has the id " << left.captured(1) << '\n';
            return 1;
        }
        out << line;
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier output
    // file intact. The joined lines keep the template's final line break, because split() left an
    // empty last item for it.
    QSaveFile output(args[2]);
    if (!output.open(QIODevice::WriteOnly) || output.write(out.join(u'\n').toUtf8()) < 0 || !output.commit()) {
        err << "velmora-localize: cannot write " << args[2] << '\n';
        return 1;
    }
    return 0;
}
