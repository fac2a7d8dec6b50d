// SPDX-License-Identifier: GPL-3.0-or-later
// The song lookups while the menu is open and the radio is stopped.
#include "ManagerFixture.h"

namespace velmora {
namespace {

using test::ManagerFixture;
using test::station;

class PreviewTest : public ManagerFixture {
protected:
    // An ICY body: a little audio, then one metadata block with the title.
    static QByteArray icyBody(const QByteArray& title)
    {
        QByteArray block = "StreamTitle='" + title + "';";
        const int length = int((block.size() + 15) / 16);
        block.append(QByteArray(length * 16 - block.size(), '\0'));
        return QByteArray(16, 'a') + char(length) + block + QByteArray(16, 'a');
    }
    void answerTitleStream(const QByteArray& title)
    {
        ASSERT_TRUE(http.last().open());
        http.last().respond(200, icyBody(title), {{"icy-metaint", "16"}});
        settle();
    }
};

TEST_F(PreviewTest, CzechStationsSongShownWhileTheMenuIsOpenAndGoneWhenItCloses)
{
    preferences.setString("lastStation", "vltava");
    makeManager();
    manager->startPreview();
    ASSERT_EQ(http.exchanges.size(), 1u);
    EXPECT_EQ(http.last().request.url, *station("vltava").nowPlayingUrl);
    EXPECT_TRUE(log.isEmpty()); // the lookup station alone changes no label
    answerPoll("Smetana", "Vltava");
    // Only the row: no new track, nothing published, nothing plays.
    EXPECT_EQ(takeLog(), QStringList{"row song Smetana - Vltava"});
    EXPECT_TRUE(engine().starts.isEmpty());

    manager->endPreview();
    EXPECT_EQ(manager->row().label().kind(), Label::Kind::song); // deferred
    settle();
    EXPECT_EQ(takeLog(), QStringList{"row playRadio"});
}

TEST_F(PreviewTest, SlovakStationsAreLookedUpThroughTheirTitleStream)
{
    manager->startPreview(); // "_fm"
    ASSERT_EQ(http.exchanges.size(), 1u);
    EXPECT_EQ(http.last().request.url, *station("_fm").titleStreamUrl);
    answerTitleStream("Umelec - Pieseň");
    EXPECT_EQ(takeLog(), QStringList{"row song Umelec - Pieseň"});
}

TEST_F(PreviewTest, ChoosingThePreviewedStationAsTheMenuClosesKeepsItsSong)
{
    preferences.setString("lastStation", "jazz");
    makeManager();
    manager->startPreview();
    answerPoll("Coltrane", "Naima");
    takeLog();

    manager->endPreview();                    // the menu closes...
    manager->toggleStation(station("jazz")); // ...delivering the row's command first
    settle();
    const QStringList events = takeLog();
    EXPECT_TRUE(events.filter("row ").isEmpty()) << events.join(", ").toStdString();
    EXPECT_EQ(manager->row().phase, Phase::loading);
    EXPECT_EQ(manager->row().label().kind(), Label::Kind::song);
    // Published with the kept song. The poll finds that song on the row
    // already, so it is not new; the next one is.
    EXPECT_EQ(events.filter("publish").value(0), "publish Naima / Coltrane (playing)");
    answerPoll("Coltrane", "Naima");
    EXPECT_TRUE(log.isEmpty());
    scheduler.advance(30);
    answerPoll("Coltrane", "Impressions");
    EXPECT_EQ(takeLog().value(1), "track Coltrane - Impressions");
}

TEST_F(PreviewTest, ChoosingAnotherStationClearsThePreviewedSong)
{
    preferences.setString("lastStation", "jazz");
    makeManager();
    manager->startPreview();
    answerPoll("Coltrane", "Naima");
    takeLog();
    manager->endPreview();
    manager->toggleStation(station("wave"));
    settle();
    EXPECT_EQ(takeLog().value(0), "row loading");
}

TEST_F(PreviewTest, MenuOpenedWhilePlayingLooksNothingUp)
{
    manager->playStation(station("patria"));
    takeLog();
    manager->startPreview();
    settle();
    EXPECT_TRUE(http.exchanges.empty());
    EXPECT_FALSE(manager->row().lookupStation.has_value());
    manager->endPreview();
    settle();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(manager->row().label(), Label::loading());
}

TEST_F(PreviewTest, ResultAfterTheMenuClosedIsDropped)
{
    preferences.setString("lastStation", "plus");
    makeManager();
    manager->startPreview();
    auto& lookup = http.last();
    manager->endPreview();
    settle();
    EXPECT_TRUE(lookup.cancelled);
    lookup.cancelled = false; // as if the answer had already been on its way
    lookup.respond(200, test::nowPlayingBody("Too", "Late"));
    settle();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(manager->row().label(), Label::playRadio());
}

TEST_F(PreviewTest, StartingAStationCancelsTheLookup)
{
    preferences.setString("lastStation", "plus");
    makeManager();
    manager->startPreview();
    auto& lookup = http.last();
    manager->playStation(station("sro"));
    EXPECT_TRUE(lookup.cancelled);
    takeLog();
    lookup.cancelled = false;
    lookup.respond(200, test::nowPlayingBody("Too", "Late"));
    settle();
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(PreviewTest, AnAbsentResultLeavesAnEarlierPreviewedSong)
{
    preferences.setString("lastStation", "d-dur");
    makeManager();
    manager->startPreview();
    answerPoll("Bach", "Air");
    takeLog();
    manager->startPreview(); // reopened before the close was handled
    http.last().fail();
    settle();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(manager->row().label().kind(), Label::Kind::song);
    EXPECT_FALSE(manager->row().lookupStation.has_value());

    // An unusable title stream is an absent result too.
    preferences.setString("lastStation", "klasika");
    makeManager();
    manager->startPreview();
    http.last().respond(200, "no metadata here");
    settle();
    EXPECT_TRUE(log.isEmpty());
}

} // namespace
} // namespace velmora
