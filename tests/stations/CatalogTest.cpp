// SPDX-License-Identifier: GPL-3.0-or-later
#include "stations/Station.h"
#include "support/FakePreferences.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Checks the station catalog against fixed expectations: grouping and order, stream and
// now-playing addresses, fallbacks for stored settings, and equality. Tests create a
// FakePreferences before asking the catalog anything, so a fresh one shows the defaults and
// setString() or setValue() shows the effect of a setting. Addresses are part of the Station
// value, so a test looks the station up again after changing a base. ids() reduces a group to its
// ids in order, ready to be joined and compared as one string.
QStringList ids(const QList<Station>& stations)
{
    QStringList out;
    for (const auto& s : stations)
        out << s.id;
    return out;
}

TEST(Catalog, GroupsOrderAndIds)
{
    test::FakePreferences prefs;
    const auto& groups = stationGroups();
    // Stops the test here on a wrong count, because the lines below index groups 0 and 1.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].title, QStringLiteral("🇸🇰 SK"));
    EXPECT_EQ(groups[1].title, QStringLiteral("🇨🇿 CZ"));
    // One joined string covers membership, order and duplicates at once, and a failure prints the
    // whole list.
    EXPECT_EQ(ids(groups[0].stations).join(u','),
              QStringLiteral("sro,devin,_fm,patria,slovakia-int,klasika,litera"));
    EXPECT_EQ(ids(groups[1].stations).join(u','),
              QStringLiteral("radiozurnal,dvojka,vltava,plus,wave,d-dur,jazz"));
    // Seven ids in each of the two groups above.
    EXPECT_EQ(allStations().size(), 14);
    // Index 2 is the third id of the first group, so the flat list has to keep the group order.
    EXPECT_EQ(allStations()[2], *stationWithId(QStringLiteral("_fm")));
    EXPECT_EQ(stationWithId(QStringLiteral("_fm"))->name, QStringLiteral("Rádio_FM"));
    // Ids are matched with case: "jazz" exists, "Jazz" gives an empty optional.
    EXPECT_FALSE(stationWithId(QStringLiteral("Jazz")));
    // Comparing the two has_value() results for inequality means exactly one source of titles is
    // set: both or neither fails.
    for (const auto& s : allStations())
        EXPECT_NE(s.nowPlayingUrl.has_value(), s.titleStreamUrl.has_value()) << s.id.toStdString();
}

TEST(Catalog, AddressesAtBothQualities)
{
    test::FakePreferences prefs;
    // File names cannot be worked out from ids: "wave" is served as radio_wave and "d-dur" as
    // ddur. Quality may change the number in the name (FM_128, FM_256) or the suffix and format
    // (.mp3, _high.aac).
    struct Case {
        const char* id;
        StreamQuality quality;
        const char* url;
    } cases[] = {
        {"_fm", StreamQuality::normal, "https://live.slovakradio.sk:8001/FM_128.mp3"},
        {"_fm", StreamQuality::high, "https://live.slovakradio.sk:8001/FM_256.mp3"},
        {"slovakia-int", StreamQuality::normal, "https://live.slovakradio.sk:8001/RSI_128.mp3"},
        {"wave", StreamQuality::normal, "https://rozhlas.stream/radio_wave.mp3"},
        {"wave", StreamQuality::high, "https://rozhlas.stream/radio_wave_high.aac"},
        {"d-dur", StreamQuality::high, "https://rozhlas.stream/ddur_high.aac"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(streamUrlForQuality(*stationWithId(QString::fromLatin1(c.id)), c.quality).toString(),
                  QString::fromLatin1(c.url))
            << c.id;
    EXPECT_EQ(stationWithId(QStringLiteral("devin"))->titleStreamUrl->toString(),
              QStringLiteral("https://live.slovakradio.sk:8001/Devin_32.mp3"));
    EXPECT_EQ(stationWithId(QStringLiteral("d-dur"))->nowPlayingUrl->toString(),
              QStringLiteral("https://api.rozhlas.cz/data/v2/playlist/now/d-dur.json"));
    // The same station is "wave" as an id, radio_wave in the stream address and radiowave here, so
    // each spelling needs its own check.
    EXPECT_EQ(stationWithId(QStringLiteral("wave"))->nowPlayingUrl->toString(),
              QStringLiteral("https://api.rozhlas.cz/data/v2/playlist/now/radiowave.json"));
}

TEST(Catalog, AddressesFollowTheBaseSettings)
{
    test::FakePreferences prefs;
    // This base ends in a slash and the next one does not; both must give exactly one slash before
    // the file name.
    prefs.setString(QStringLiteral("slovakStreamBase"), QStringLiteral("http://127.0.0.1:8001/"));
    prefs.setString(QStringLiteral("czechStreamBase"), QStringLiteral("http://127.0.0.1:9000"));
    prefs.setString(QStringLiteral("nowPlayingServiceBase"), QStringLiteral("http://localhost:9001"));
    EXPECT_EQ(stationWithId(QStringLiteral("sro"))->normalStreamUrl.toString(),
              QStringLiteral("http://127.0.0.1:8001/Slovensko_128.mp3"));
    EXPECT_EQ(stationWithId(QStringLiteral("jazz"))->highStreamUrl.toString(),
              QStringLiteral("http://127.0.0.1:9000/jazz_high.aac"));
    EXPECT_EQ(stationWithId(QStringLiteral("jazz"))->nowPlayingUrl->toString(),
              QStringLiteral("http://localhost:9001/data/v2/playlist/now/jazz.json"));
    // A bad base falls back to the built-in one.
    prefs.setString(QStringLiteral("czechStreamBase"), QStringLiteral("rozhlas stream"));
    EXPECT_EQ(stationWithId(QStringLiteral("jazz"))->highStreamUrl.toString(),
              QStringLiteral("https://rozhlas.stream/jazz_high.aac"));
}

TEST(Catalog, RememberedStationAndStoredQuality)
{
    struct Case {
        QJsonValue lastStation; // Undefined: absent
        const char* expected;
    } stations[] = {
        {QJsonValue::Undefined, "_fm"},
        {QStringLiteral("jazz"), "jazz"},
        {QStringLiteral("Jazz"), "_fm"},
        {QStringLiteral("radio_wave"), "_fm"},
        {QStringLiteral(""), "_fm"},
        {42, "_fm"},
        {true, "_fm"},
    };
    for (const auto& c : stations) {
        // New preferences for each row, so that a value stored by one row cannot reach the next.
        test::FakePreferences prefs;
        if (!c.lastStation.isUndefined())
            prefs.setValue(QStringLiteral("lastStation"), c.lastStation);
        // A string that is no exact id and a value that is no string both end at "_fm".
        EXPECT_EQ(rememberedStation().id, QString::fromLatin1(c.expected));
    }
    struct QualityCase {
        QJsonValue stored;
        StreamQuality expected;
    } qualities[] = {
        {QJsonValue::Undefined, StreamQuality::normal}, {QStringLiteral("high"), StreamQuality::high},
        {QStringLiteral("normal"), StreamQuality::normal}, {QStringLiteral("HIGH"), StreamQuality::normal},
        {QStringLiteral("best"), StreamQuality::normal}, {1, StreamQuality::normal},
    };
    for (const auto& c : qualities) {
        test::FakePreferences prefs;
        if (!c.stored.isUndefined())
            prefs.setValue(QStringLiteral("streamQuality"), c.stored);
        EXPECT_EQ(storedQuality(), c.expected) << c.stored.toString().toStdString();
    }
    // These are the spellings storedQuality() accepts above, so a written quality reads back
    // unchanged.
    EXPECT_EQ(rawValue(StreamQuality::high), QStringLiteral("high"));
    EXPECT_EQ(rawValue(StreamQuality::normal), QStringLiteral("normal"));
}

TEST(Catalog, EqualityAndHashFollowEveryField)
{
    test::FakePreferences prefs;
    Station a = *stationWithId(QStringLiteral("vltava"));
    Station b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // This only makes a difference because vltava has a now-playing address; with a station that
    // lacks one, b would stay equal to a.
    b.nowPlayingUrl.reset();
    EXPECT_NE(a, b);
    // Unequal values may share a hash in general. Expecting different ones here shows that the
    // optional address takes part in the hash.
    EXPECT_NE(qHash(a), qHash(b));
    EXPECT_NE(*stationWithId(QStringLiteral("sro")), *stationWithId(QStringLiteral("devin")));
}

} // namespace
