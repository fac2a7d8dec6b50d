// SPDX-License-Identifier: GPL-3.0-or-later
// Station texts: the intents' StationQuery (entitiesFor, entitiesMatching)
// and the command line's stationForCommandLine. Against a plain reference
// for ASCII texts (the catalog names spelt without accents, compared with
// ASCII case folding), and for any text: composed and decomposed forms,
// added combining marks and changed letter case give the same stations;
// results keep catalog order; a piece of a station's name, however spelt,
// finds that station; a text longer than maxSearchTextLength names nothing,
// not even when it holds a name, and neither does one that folds to nothing
// (empty, or only combining marks).
//
// Input: a flag byte. Free (even): the rest is the text (UTF-8). Built (odd):
// a station's name or id is cut, re-cased, given combining marks and
// surrounding blanks as the rest of the input chooses, and now and then
// repeated past the bound.

#include "app/NowCommand.h"
#include "intents/StationQuery.h"
#include "platform/Intents.h"
#include "support/FakePreferences.h"
#include "support/FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QHash>

using namespace velmora;

namespace {

// The accented letters of the catalog's names, plainly.
QString withoutAccents(const QString& name)
{
    static const QHash<QChar, QChar> plain{
        {u'á', u'a'}, {u'ä', u'a'}, {u'č', u'c'}, {u'ď', u'd'}, {u'é', u'e'}, {u'ě', u'e'}, {u'í', u'i'},
        {u'ĺ', u'l'}, {u'ľ', u'l'}, {u'ň', u'n'}, {u'ó', u'o'}, {u'ô', u'o'}, {u'ŕ', u'r'}, {u'ř', u'r'},
        {u'š', u's'}, {u'ť', u't'}, {u'ú', u'u'}, {u'ů', u'u'}, {u'ý', u'y'}, {u'ž', u'z'}, {u'Á', u'A'},
        {u'Č', u'C'}, {u'Ď', u'D'}, {u'É', u'E'}, {u'Í', u'I'}, {u'Ň', u'N'}, {u'Ó', u'O'}, {u'Ř', u'R'},
        {u'Š', u'S'}, {u'Ť', u'T'}, {u'Ú', u'U'}, {u'Ý', u'Y'}, {u'Ž', u'Z'}};
    QString out;
    for (const QChar c : name) {
        const QChar p = plain.value(c, c);
        if (p.unicode() >= 0x80)
            fuzz::fail(__FILE__, __LINE__, "a catalog name has a letter the reference cannot spell plainly",
                       fuzz::visible(name));
        out += p;
    }
    return out;
}

QByteArray asciiLower(const QString& ascii)
{
    QByteArray out = ascii.toLatin1();
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    }
    return out;
}

bool isAscii(const QString& s)
{
    for (const QChar c : s) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

QStringList ids(const QList<StationEntity>& entities)
{
    QStringList out;
    for (const StationEntity& e : entities)
        out << e.id;
    return out;
}

bool searchable(const QString& text) { return text.size() <= platform::maxSearchTextLength; }

// Nothing but combining marks once decomposed: no letter that could be
// looked for (the empty text included).
bool foldsToNothing(const QString& text)
{
    for (const QChar c : text.normalized(QString::NormalizationForm_KD)) {
        const auto category = c.category();
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining
            && category != QChar::Mark_Enclosing)
            return false;
    }
    return true;
}

QStringList referenceMatching(const QString& text)
{
    QStringList out;
    if (text.isEmpty() || !searchable(text))
        return out;
    const QByteArray wanted = asciiLower(text);
    for (const Station& s : allStations()) {
        if (asciiLower(withoutAccents(s.name)).contains(wanted))
            out << s.id;
    }
    return out;
}

std::optional<QString> referenceCommandLine(const QString& text)
{
    if (!searchable(text))
        return std::nullopt;
    for (const Station& s : allStations()) {
        if (s.id == text)
            return s.id;
    }
    for (const Station& s : allStations()) {
        if (asciiLower(withoutAccents(s.name)) == asciiLower(text))
            return s.id;
    }
    return std::nullopt;
}

std::optional<QString> commandLine(const QString& text)
{
    const auto station = stationForCommandLine(text);
    return station ? std::optional<QString>(station->id) : std::nullopt;
}

// A combining mark after every ASCII letter: diacritics do not count.
QString withMarks(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        out += c;
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            out += QChar(0x0301);
    }
    return out;
}

bool inCatalogOrder(const QStringList& found)
{
    qsizetype at = -1;
    const QList<Station>& all = allStations();
    for (const QString& id : found) {
        qsizetype i = at + 1;
        while (i < all.size() && all[i].id != id)
            ++i;
        if (i == all.size())
            return false;
        at = i;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietLogging();
    // The catalog's addresses come from the preferences: the defaults here.
    static test::FakePreferences prefs;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const StationQuery query;
    const QList<Station>& all = allStations();
    QString text;
    std::optional<Station> source; // the station the built text comes from
    bool wholeName = false;
    if (!(data[0] & 1)) {
        text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    } else {
        FuzzedDataProvider input(data + 1, size - 1);
        source = all[input.ConsumeIntegralInRange<qsizetype>(0, all.size() - 1)];
        const QString name = source->name;
        const qsizetype from = input.ConsumeIntegralInRange<qsizetype>(0, name.size() - 1);
        const qsizetype to = input.ConsumeIntegralInRange<qsizetype>(from + 1, name.size());
        wholeName = from == 0 && to == name.size();
        for (qsizetype i = from; i < to; ++i) {
            QChar c = name[i];
            if (input.ConsumeBool())
                c = c.isUpper() ? c.toLower() : c.toUpper();
            text += c;
            if (input.ConsumeIntegralInRange<int>(0, 7) == 0)
                text += QChar(0x0300 + input.ConsumeIntegralInRange<int>(0, 0x6f)); // a combining mark
        }
        switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 1: text = text.normalized(QString::NormalizationForm_D); break;
        case 2: text = text.normalized(QString::NormalizationForm_C); break;
        default: break;
        }
        if (input.ConsumeIntegralInRange<int>(0, 7) == 0) {
            const QString unit = text + (input.ConsumeBool() ? QString(QChar(0x0301)) : QString());
            text = unit.repeated(1 + platform::maxSearchTextLength / unit.size());
            wholeName = false;
        }
    }

    const QStringList matching = ids(query.entitiesMatching(text));
    const std::optional<QString> byCommandLine = commandLine(text);
    fuzz::show(fuzz::visible(text) + QStringLiteral(" -> [") + matching.join(u',') + QStringLiteral("] ")
               + fuzz::visible(byCommandLine));

    FUZZ_CHECK(inCatalogOrder(matching));
    if (!searchable(text) || foldsToNothing(text)) {
        FUZZ_CHECK_MSG(matching.isEmpty(), fuzz::visible(text) + QStringLiteral(" -> ") + matching.join(u','));
        FUZZ_CHECK(!byCommandLine);
        FUZZ_CHECK(query.entitiesFor({text}).isEmpty());
        return 0;
    }
    if (isAscii(text)) {
        FUZZ_CHECK_MSG(matching == referenceMatching(text), matching.join(u','));
        FUZZ_CHECK(byCommandLine == referenceCommandLine(text));
    }
    // Spelling does not count: accents added, letter case changed, either
    // normal form (as long as the respelt text is within the bound too).
    for (const auto form : {QString::NormalizationForm_D, QString::NormalizationForm_C}) {
        const QString respelt = text.normalized(form);
        if (searchable(respelt))
            FUZZ_CHECK(ids(query.entitiesMatching(respelt)) == matching);
    }
    if (isAscii(text) && searchable(withMarks(text))) {
        FUZZ_CHECK(ids(query.entitiesMatching(withMarks(text))) == matching);
        FUZZ_CHECK(ids(query.entitiesMatching(text.toUpper())) == matching);
        if (!stationWithId(text)) // ids match exactly, names by their letters
            FUZZ_CHECK(commandLine(withMarks(text.toUpper())) == byCommandLine);
    }
    if (byCommandLine && *byCommandLine != text)
        FUZZ_CHECK(foldedForMatching(stationWithId(*byCommandLine)->name) == foldedForMatching(text));

    if (source) {
        FUZZ_CHECK_MSG(matching.contains(source->id), fuzz::visible(text) + QStringLiteral(" misses ") + source->id);
        if (wholeName)
            FUZZ_CHECK(byCommandLine && (*byCommandLine == source->id || *byCommandLine == text));
    }

    // entitiesFor: the text's lines as identifiers, in order, unknown ones left out.
    const QStringList lines = text.split(u'\n');
    QStringList expectedIds;
    for (const QString& line : lines) {
        for (const Station& s : all) {
            if (s.id == line) {
                expectedIds << s.id;
                break;
            }
        }
    }
    FUZZ_CHECK(ids(query.entitiesFor(lines)) == expectedIds);
    return 0;
}
