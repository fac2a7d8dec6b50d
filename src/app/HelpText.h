// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace velmora {

// One row of a --help table: what to type, and what it does.
struct HelpRow {
    QString syntax;
    QString description;
};

// The rows indented by two blanks, every description starting in the same
// column after the widest syntax and wrapped at word boundaries so that no
// line is longer than `width` (a word longer than its column stands alone on
// its line). Translated descriptions differ in length, so the layout is made
// here rather than in the texts.
QString helpTable(const QList<HelpRow>& rows, int width = 79);

// A paragraph wrapped at word boundaries to `width`, ending in a line break.
QString helpParagraph(const QString& text, int width = 79);

} // namespace velmora
