// SPDX-License-Identifier: GPL-3.0-or-later
#include "trackinfo/SongText.h"

#include <algorithm>
#include <vector>

namespace velmora {
namespace {

// Makes song texts fit for one line and keeps their bidi isolates balanced. Both public functions
// copy the text while a stack holds the output positions of the isolates still open; a closer pops
// the innermost one, or is dropped when none is open. What is left on the stack at the end are
// openers never closed, which a second pass removes. Tab and line feed are controls as well, so
// becomesSpace has to be asked before isControl.
bool becomesSpace(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x0085 || c == 0x2028
        || c == 0x2029;
}

bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }
bool isEmbeddingOrOverride(char16_t c) { return c >= 0x202a && c <= 0x202e; }
bool isIsolateOpener(char16_t c) { return c >= 0x2066 && c <= 0x2068; }
constexpr char16_t popDirectionalIsolate = 0x2069;

// `text` without the isolate openers at `openers` (ascending positions), the
// ones never closed: they would isolate whatever a surface shows after the
// text.
QString withoutOpeners(const QString& text, const std::vector<qsizetype>& openers)
{
    if (openers.empty())
        return text;
    QString kept;
    kept.reserve(text.size());
    auto next = openers.begin();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Positions ascend because the output only grows and pops take the last one, so a single
        // iterator moving along with i meets them all.
        if (next != openers.end() && *next == i) {
            ++next;
            continue;
        }
        kept.append(text[i]);
    }
    return kept;
}

} // namespace

QString cleanedSongText(QStringView text)
{
    QString out;
    out.reserve(std::min(text.size(), maxSongTextLength));
    // Where the isolates still waiting for their closer stand in `out`.
    std::vector<qsizetype> openIsolates;
    // Dropped characters do not count towards the bound, but openers removed at the end do, so the
    // result can be shorter than the bound.
    for (qsizetype i = 0; i < text.size() && out.size() < maxSongTextLength; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // With 1023 units held a pair would make 1025, so the text ends at 1023 rather than
            // with half a character.
            if (out.size() + 2 > maxSongTextLength)
                break;
            out.append(c);
            out.append(text[i + 1]);
            ++i;
            continue;
        }
        const char16_t u = c.unicode();
        if (c.isSurrogate()) {
            out.append(QChar::ReplacementCharacter);
        } else if (becomesSpace(u)) {
            out.append(u' ');
        } else if (isControl(u) || isEmbeddingOrOverride(u)) {
            continue;
        } else if (isIsolateOpener(u)) {
            openIsolates.push_back(out.size());
            out.append(c);
        } else if (u == popDirectionalIsolate) {
            if (openIsolates.empty())
                continue;
            openIsolates.pop_back();
            out.append(c);
        } else {
            out.append(c);
        }
    }
    // An isolate whose closer lay beyond the bound counts as never closed, and loses its opener
    // here.
    return withoutOpeners(out, openIsolates);
}

QString withPairedIsolates(QStringView text)
{
    QString out;
    out.reserve(text.size());
    std::vector<qsizetype> openIsolates;
    // Going unit by unit is enough: no surrogate is an isolate character, so pairs are copied
    // whole.
    for (const QChar c : text) {
        if (isIsolateOpener(c.unicode())) {
            openIsolates.push_back(out.size());
        } else if (c.unicode() == popDirectionalIsolate) {
            if (openIsolates.empty())
                continue;
            openIsolates.pop_back();
        }
        out.append(c);
    }
    return withoutOpeners(out, openIsolates);
}

} // namespace velmora
