// SPDX-License-Identifier: GPL-3.0-or-later
#include "intents/StationQuery.h"
#include "platform/Intents.h"
#include "platform/Strings.h"
#include "support/FakePreferences.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Checks how stations are found for the intents: by typed text, by id, and as the full list of
// suggestions. Queries return entities that carry an id and a name, and this helper reduces them
// to names so that both content and order are compared. A final test follows one entity from the
// catalog and back, and through its translated type name. Each test keeps its own fake preferences
// alive while it queries.
QStringList names(const QList<StationEntity>& entities)
{
    QStringList out;
    for (const auto& e : entities)
        out << e.name;
    return out;
}

TEST(StationQuery, MatchingIgnoresCaseAndDiacritics)
{
    test::FakePreferences prefs;
    // Case and accents are folded on both sides: "zurnal" and "ŽURNÁL" both find "Rádiožurnál".
    // Spaces count, so "fm " misses "Rádio_FM", where nothing follows the FM. When several
    // stations match, the order of the results matters too.
    struct Case {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"radio", {QStringLiteral("Rádio_FM"), QStringLiteral("Rádiožurnál")}},
        {"RÁDIO", {QStringLiteral("Rádio_FM"), QStringLiteral("Rádiožurnál")}},
        {"zurnal", {QStringLiteral("Rádiožurnál")}},
        {"ŽURNÁL", {QStringLiteral("Rádiožurnál")}},
        {"devin", {QStringLiteral("Devín")}},
        {"d-dur", {QStringLiteral("D-Dur")}},
        {"slovak", {QStringLiteral("Slovakia International")}},
        {"  jazz", {}}, // containment is literal: no trimming
        {"fm ", {}},
        {"wave", {QStringLiteral("Wave")}},
        {"xyz", {}},
        {"", {}},
        // Only combining marks fold to nothing: no letters, no station.
        {"\u0301", {}},
        {"\u0308\u20dd", {}},
    };
    // The table holds UTF-8 bytes, so the conversion is needed for the accented and combining
    // characters to arrive intact.
    for (const auto& c : cases)
        EXPECT_EQ(names(StationQuery().entitiesMatching(QString::fromUtf8(c.text))), c.expected) << c.text;
}

TEST(StationQuery, EntitiesForKeepOrderSkipUnknownAndRepeat)
{
    test::FakePreferences prefs;
    // Five ids give three entities: the unknown one is skipped, "Jazz" is skipped because ids are
    // case-sensitive, and the repeated "jazz" is answered twice.
    const auto found = StationQuery().entitiesFor(
        {QStringLiteral("jazz"), QStringLiteral("no-such-station"), QStringLiteral("devin"), QStringLiteral("Jazz"),
         QStringLiteral("jazz")});
    EXPECT_EQ(names(found), (QStringList{QStringLiteral("Jazz"), QStringLiteral("Devín"), QStringLiteral("Jazz")}));
    EXPECT_EQ(found[0], (StationEntity{QStringLiteral("jazz"), QStringLiteral("Jazz")}));
    EXPECT_TRUE(StationQuery().entitiesFor({}).isEmpty());
}

TEST(StationQuery, SuggestionsAreTheWholeCatalogInOrder)
{
    test::FakePreferences prefs;
    const auto suggested = StationQuery().suggestedEntities();
    // Stops the test on a wrong count, before first and last are read and the loop indexes the
    // catalog in step. Adding or removing a station means changing this number.
    ASSERT_EQ(suggested.size(), 14);
    EXPECT_EQ(suggested.first().name, QStringLiteral("Slovensko"));
    EXPECT_EQ(suggested.last().name, QStringLiteral("Jazz"));
    for (qsizetype i = 0; i < suggested.size(); ++i) {
        EXPECT_EQ(suggested[i].id, allStations()[i].id);
        EXPECT_EQ(suggested[i].name, allStations()[i].name);
    }
}

TEST(StationEntity, RoundTripsThroughTheCatalog)
{
    test::FakePreferences prefs;
    // The result is dereferenced unchecked, so this relies on "_fm" being in the catalog.
    const StationEntity entity = StationEntity::from(*stationWithId(QStringLiteral("_fm")));
    EXPECT_EQ(entity.id, QStringLiteral("_fm"));
    EXPECT_EQ(entity.name, QStringLiteral("Rádio_FM"));
    // The entity stores only id and name; station() looks the id up again and must arrive at the
    // same catalog entry.
    EXPECT_EQ(entity.station(), stationWithId(QStringLiteral("_fm")));
    EXPECT_EQ(entity.displayRepresentation(), (platform::AppEntity{QStringLiteral("_fm"), QStringLiteral("Rádio_FM")}));
    // An id that is not in the catalog gives an empty result, even though the entity itself is
    // well formed.
    EXPECT_FALSE((StationEntity{QStringLiteral("gone"), QStringLiteral("Gone")}.station()));

    const auto type = StationEntity::entityType();
    EXPECT_EQ(type->name, QStringLiteral("StationEntity"));
    EXPECT_EQ(type->displayName.text(), QStringLiteral("Station"));
    // The same type object is asked again after each switch, so its name must be translated when
    // text() is called, not when the type was made.
    platform::Strings::setLanguage(QStringLiteral("cs"));
    EXPECT_EQ(type->displayName.text(), QStringLiteral("Stanice"));
    platform::Strings::setLanguage(QStringLiteral("sk"));
    EXPECT_EQ(type->displayName.text(), QStringLiteral("Stanica"));
    // The language is shared by the whole process, so it is put back before later tests run.
    platform::Strings::setLanguage({});
    // Station names are shown as they stand, in every language.
    EXPECT_EQ(type->entitiesMatching(QStringLiteral("radio")).first().title, QStringLiteral("Rádio_FM"));
}

} // namespace
