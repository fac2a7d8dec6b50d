// SPDX-License-Identifier: GPL-3.0-or-later
#include "manager/SongRow.h"
#include "support/FakePreferences.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;

namespace {

// The artist is fixed, so two songs built here differ by title or version alone. Without a version
// the field stays nullopt, which compares unequal to a named one such as "Live".
Song song(const char* title, std::optional<QString> version = std::nullopt)
{
    return Song{QStringLiteral("Artist"), QString::fromUtf8(title), std::move(version)};
}

class SongRowTest : public ::testing::Test {
protected:
    test::FakePreferences prefs;
    // Both ids have to stay in the station list, because the lookup result is dereferenced at
    // once. The cases use fm as the previewed station and jazz as the other one.
    Station fm = *stationWithId(QStringLiteral("_fm"));
    Station jazz = *stationWithId(QStringLiteral("jazz"));
};

// Walks one row through a whole start. The label follows phase and song together: with no song,
// loading gives "loading" and playing gives "notAvailable", while a song replaces either text.
TEST_F(SongRowTest, NewRowThroughAStart)
{
    SongRow row;
    EXPECT_EQ(row.label(), Label::playRadio());
    row.enterLoading(fm);
    EXPECT_EQ(row.label(), Label::loading());
    row.markAudioStarted();
    EXPECT_EQ(row.phase, Phase::playing);
    EXPECT_EQ(row.label(), Label::notAvailable());
    row.setSong(song("One"));
    EXPECT_EQ(row.label(), Label::ofSong(song("One")));
    row.enterStopped();
    // Comparing with a fresh row checks the fields as well as the label, so a stop may not leave
    // the old song behind.
    EXPECT_EQ(row, SongRow());
}

// Labels compare by kind and by the full song, version included. A label that ignored the version
// would hide a change from "One" to "One" (Live).
TEST_F(SongRowTest, LabelEquality)
{
    EXPECT_NE(Label::ofSong(song("One")), Label::ofSong(song("One", QStringLiteral("Live"))));
    EXPECT_NE(Label::ofSong(song("One", QStringLiteral("Live"))), Label::ofSong(song("One", QStringLiteral("Remix"))));
    EXPECT_EQ(Label::ofSong(song("One")), Label::ofSong(song("One")));
    EXPECT_NE(Label::loading(), Label::notAvailable());
    // Even a song with empty fields is a song label, so equality can't rest on the displayed text
    // alone.
    EXPECT_NE(Label::playRadio(), Label::ofSong(Song{}));
}

// Each case starts from a row, applies one mutation, and names the row and
// label it must leave.
TEST_F(SongRowTest, Mutations)
{
    // The fields are set directly because setSong does nothing on a stopped row. The phase is left
    // at its default, which is stopped.
    const auto stoppedWithPreview = [&] {
        SongRow r;
        r.song = song("Preview");
        r.previewStation = fm;
        return r;
    };
    // No previewStation is set, which marks the song as the playing station's own and not one
    // found by a lookup.
    const auto playingWithSong = [&] {
        SongRow r;
        r.phase = Phase::playing;
        r.song = song("One");
        return r;
    };
    // Takes the row by value, so the lookup station is added to a copy.
    const auto withLookup = [&](SongRow r, const Station& s) {
        r.lookupStation = s;
        return r;
    };
    // Built by hand, since enterLoading drops previewStation and so can't leave a row that is
    // loading and still has a preview.
    const auto loadingWithPreview = [&] {
        SongRow r = stoppedWithPreview();
        r.phase = Phase::loading;
        return r;
    };

    // expectChange lists just the fields that may differ from `before`. A mutation that touches
    // another compared field therefore fails the case, and an empty lambda demands that nothing
    // changes.
    struct Case {
        const char* name;
        SongRow before;
        std::function<void(SongRow&)> mutate;
        std::function<void(SongRow&)> expectChange; // applied to `before`
        Label label;
    } cases[] = {
        {"setSong while stopped changes nothing", stoppedWithPreview(),
         [&](SongRow& r) { r.setSong(song("Late")); }, [](SongRow&) {}, Label::ofSong(song("Preview"))},
        {"setSong absent while stopped changes nothing", stoppedWithPreview(),
         [&](SongRow& r) { r.setSong(std::nullopt); }, [](SongRow&) {}, Label::ofSong(song("Preview"))},
        {"setSong absent while playing", playingWithSong(), [](SongRow& r) { r.setSong(std::nullopt); },
         [](SongRow& r) { r.song.reset(); }, Label::notAvailable()},
        {"setSong absent while loading", loadingWithPreview(), [](SongRow& r) { r.setSong(std::nullopt); },
         [](SongRow& r) { r.song.reset(); }, Label::loading()},
        {"setSong keeps the preview station", loadingWithPreview(), [&](SongRow& r) { r.setSong(song("Own")); },
         [&](SongRow& r) { r.song = song("Own"); }, Label::ofSong(song("Own"))},
        {"setSong with another version", playingWithSong(),
         [&](SongRow& r) { r.setSong(song("One", QStringLiteral("Live"))); },
         [&](SongRow& r) { r.song = song("One", QStringLiteral("Live")); },
         Label::ofSong(song("One", QStringLiteral("Live")))},
        {"markAudioStarted while stopped", SongRow(), [](SongRow& r) { r.markAudioStarted(); }, [](SongRow&) {},
         Label::playRadio()},
        {"markAudioStarted while playing", playingWithSong(), [](SongRow& r) { r.markAudioStarted(); },
         [](SongRow&) {}, Label::ofSong(song("One"))},
        {"enterLoading of the previewed station keeps its song", withLookup(stoppedWithPreview(), fm),
         [&](SongRow& r) { r.enterLoading(fm); },
         [](SongRow& r) {
             // The song isn't reset here: fm was previewed and fm is started, so its song stays on
             // screen while the stream loads. The lookup ends too, so a late result for it will be
             // stale.
             r.phase = Phase::loading;
             r.previewStation.reset();
             r.lookupStation.reset();
         },
         Label::ofSong(song("Preview"))},
        {"enterLoading of another station clears the preview", stoppedWithPreview(),
         [&](SongRow& r) { r.enterLoading(jazz); },
         [](SongRow& r) {
             // The preview belongs to fm but jazz starts, so keeping the song would show it under
             // the wrong station.
             r.phase = Phase::loading;
             r.song.reset();
             r.previewStation.reset();
         },
         Label::loading()},
        {"enterLoading while loading the previewed station clears it", loadingWithPreview(),
         [&](SongRow& r) { r.enterLoading(fm); },
         [](SongRow& r) {
             // The station matches the preview, yet the song goes, because the row was already
             // loading. A preview survives only a start from stopped.
             r.song.reset();
             r.previewStation.reset();
         },
         Label::loading()},
        {"restarting a playing station clears its song", playingWithSong(), [&](SongRow& r) { r.enterLoading(fm); },
         [](SongRow& r) {
             // Without a previewStation there is nothing to carry over, so a restart shows
             // "loading" until a song is set again.
             r.phase = Phase::loading;
             r.song.reset();
         },
         Label::loading()},
        {"applyLookup with a song", withLookup(SongRow(), fm), [&](SongRow& r) { r.applyLookup(song("Found"), fm); },
         [&](SongRow& r) {
             // The result is taken because the running lookup is for fm. The song is stored with
             // its station, which lets a later enterLoading tell whether it may be kept.
             r.lookupStation.reset();
             r.song = song("Found");
             r.previewStation = fm;
         },
         Label::ofSong(song("Found"))},
        {"applyLookup without a song keeps the earlier preview", withLookup(stoppedWithPreview(), fm),
         [&](SongRow& r) { r.applyLookup(std::nullopt, fm); }, [](SongRow& r) { r.lookupStation.reset(); },
         Label::ofSong(song("Preview"))},
        {"applyLookup for another station is stale", withLookup(SongRow(), jazz),
         [&](SongRow& r) { r.applyLookup(song("Found"), fm); }, [](SongRow&) {}, Label::playRadio()},
        {"applyLookup without a running lookup is stale", stoppedWithPreview(),
         [&](SongRow& r) { r.applyLookup(song("Found"), fm); }, [](SongRow&) {}, Label::ofSong(song("Preview"))},
        {"applyLookup does not look at the phase", withLookup(playingWithSong(), fm),
         [&](SongRow& r) { r.applyLookup(song("Found"), fm); },
         [&](SongRow& r) {
             // The phase stays playing while the found song replaces "One". The lookup station is
             // the sole guard, so a start has to clear it, as enterLoading does.
             r.lookupStation.reset();
             r.song = song("Found");
             r.previewStation = fm;
         },
         Label::ofSong(song("Found"))},
        {"endLookup while stopped clears the preview", withLookup(stoppedWithPreview(), jazz),
         [](SongRow& r) { r.endLookup(); }, [](SongRow& r) { r = SongRow(); }, Label::playRadio()},
        {"endLookup while loading keeps the preview", withLookup(loadingWithPreview(), jazz),
         [](SongRow& r) { r.endLookup(); }, [](SongRow& r) { r.lookupStation.reset(); },
         Label::ofSong(song("Preview"))},
        {"enterStopped clears everything", withLookup(loadingWithPreview(), jazz), [](SongRow& r) { r.enterStopped(); },
         [](SongRow& r) { r = SongRow(); }, Label::playRadio()},
    };
    for (const auto& c : cases) {
        // Two copies of `before` go separate ways, one through the method under test and one
        // through the expected edits, so neither can affect the other.
        SongRow row = c.before;
        c.mutate(row);
        SongRow expected = c.before;
        c.expectChange(expected);
        EXPECT_EQ(row, expected) << c.name;
        // The label is checked apart from the row because it is derived from it: equal rows would
        // not reveal a wrong choice of text.
        EXPECT_EQ(row.label(), c.label) << c.name;
    }
}

} // namespace
