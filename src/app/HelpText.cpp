// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HelpText.h"

#include <QStringList>

#include <algorithm>

namespace velmora {
namespace {

constexpr int indent = 2;
constexpr int gap = 2;

// The lines of `text` wrapped at `width`; explicit line breaks are kept.
QStringList wrapped(const QString& text, int width)
{
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        // A quoted example ("Play Jazz in Velmora") is one word: it is
        // copied as a whole, so it is never broken.
        QStringList words;
        bool quoted = false;
        for (const QString& piece : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (quoted)
                words.last() += QLatin1Char(' ') + piece;
            else
                words << piece;
            if (piece.count(QLatin1Char('"')) % 2)
                quoted = !quoted;
        }
        QString line;
        for (const QString& word : std::as_const(words)) {
            if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
                lines << line;
                line.clear();
            }
            if (!line.isEmpty())
                line += QLatin1Char(' ');
            line += word;
        }
        lines << line;
    }
    return lines;
}

} // namespace

QString helpTable(const QList<HelpRow>& rows, int width)
{
    qsizetype widest = 0;
    for (const HelpRow& row : rows)
        widest = std::max(widest, row.syntax.size());
    const int column = indent + int(widest) + gap;
    const QString hanging(column, QLatin1Char(' '));
    QString out;
    for (const HelpRow& row : rows) {
        const QStringList lines = wrapped(row.description, std::max(width - column, 20));
        out += QString(indent, QLatin1Char(' ')) + row.syntax.leftJustified(widest + gap) + lines.first() + u'\n';
        for (qsizetype i = 1; i < lines.size(); ++i)
            out += hanging + lines[i] + u'\n';
    }
    return out;
}

QString helpParagraph(const QString& text, int width) { return wrapped(text, width).join(u'\n') + u'\n'; }

} // namespace velmora
