// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/NowPlaying.h"
#include "platform/Strings.h"
#include "support/FakeNowPlayingCenter.h"
#include "support/FakePreferences.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;
using platform::PlaybackState;

namespace {

// Checks what publishNowPlaying hands to the platform for a station, an optional song and the
// playing flag, and how makeArtwork turns an image file into artwork. A FakeNowPlayingCenter
// records the calls merely by existing, so it has to be created before anything is published. The
// language is shared by the whole process, so tests that set it put it back at the end. The lookup
// helper reports an unknown id as a failure and carries on with a default Station instead of
// dereferencing an empty optional.
Station station(const char* id)
{
    const auto found = stationWithId(QString::fromUtf8(id));
    EXPECT_TRUE(found) << id;
    return found.value_or(Station{});
}

TEST(NowPlaying, RecordBySituation)
{
    test::FakePreferences prefs;
    // The expected second lines below are the English ones.
    platform::Strings::setLanguage(QStringLiteral("en"));
    const QString tapToPlay = QStringLiteral("Tap to play");
    const QString notAvailable = QStringLiteral("Playlist not available");
    // A song is given as artist, title, version. When playing, the version goes in brackets after
    // the title, and an empty artist gives way to the station's name: no artist, "Hello", "Remix"
    // on _fm yields "Hello (Remix)" over "Rádio_FM". When stopped, the song is ignored.
    struct Case {
        const char* what;
        const char* station;
        std::optional<Song> song;
        bool isPlaying;
        QString title;
        QString secondLine;
    } cases[] = {
        {"stopped after listening", "dvojka", std::nullopt, false, QStringLiteral("Dvojka"), tapToPlay},
        {"a stop ignores the song that was on air", "dvojka", Song{QStringLiteral("Vivoz"), QStringLiteral("Hello"), {}},
         false, QStringLiteral("Dvojka"), tapToPlay},
        {"started, no song yet", "jazz", std::nullopt, true, QStringLiteral("Jazz"), notAvailable},
        {"song with artist and version", "jazz", Song{QStringLiteral("Vivoz"), QStringLiteral("Hello"), QStringLiteral("Live")},
         true, QStringLiteral("Hello (Live)"), QStringLiteral("Vivoz")},
        {"song without artist", "plus", Song{QString(), QStringLiteral("News"), {}}, true, QStringLiteral("News"),
         QStringLiteral("Plus")},
        {"song without artist, with version", "_fm", Song{QString(), QStringLiteral("Hello"), QStringLiteral("Remix")},
         true, QStringLiteral("Hello (Remix)"), QStringLiteral("Rádio_FM")},
    };
    for (const Case& c : cases) {
        // A new centre for each case, so that the count of two covers this publication alone. The
        // fatal checks on count and type come before the record is read.
        test::FakeNowPlayingCenter center;
        publishNowPlaying(station(c.station), c.song, c.isPlaying);
        ASSERT_EQ(center.calls.size(), 2) << c.what;
        // The record first, then the state.
        ASSERT_TRUE(std::holds_alternative<platform::NowPlayingInfo>(center.calls[0])) << c.what;
        ASSERT_TRUE(std::holds_alternative<PlaybackState>(center.calls[1])) << c.what;
        EXPECT_EQ(center.info->title, c.title) << c.what;
        EXPECT_EQ(center.info->artist, c.secondLine) << c.what;
        EXPECT_EQ(center.state, c.isPlaying ? PlaybackState::playing : PlaybackState::stopped) << c.what;
    }
    platform::Strings::setLanguage(QString());
}

TEST(NowPlaying, SecondLinesFollowTheLanguage)
{
    test::FakePreferences prefs;
    test::FakeNowPlayingCenter center;
    platform::Strings::setLanguage(QStringLiteral("sk"));
    publishNowPlaying(station("vltava"), std::nullopt, false);
    EXPECT_EQ(center.info->artist, QStringLiteral("Ťuknutím spustíte"));
    // The station stays the same while language and state change, so a text kept from the Slovak
    // publication would show up here.
    platform::Strings::setLanguage(QStringLiteral("cs"));
    publishNowPlaying(station("vltava"), std::nullopt, true);
    EXPECT_EQ(center.info->artist, QStringLiteral("Seznam skladeb není dostupný"));
    platform::Strings::setLanguage(QString());
}

TEST(NowPlaying, EveryRecordCarriesTheOneArtworkWhenTheIconExists)
{
    test::FakePreferences prefs;
    test::FakeNowPlayingCenter center;
    // The icon may be absent where the tests run; the record must then carry no artwork, and the
    // test still passes.
    const bool iconExists = !imageResourcePath(QStringLiteral("AppIcon")).isEmpty();
    publishNowPlaying(station("jazz"), std::nullopt, true);
    const auto first = center.info->artwork;
    publishNowPlaying(station("jazz"), Song{QStringLiteral("A"), QStringLiteral("B"), {}}, true);
    publishNowPlaying(station("jazz"), std::nullopt, false);
    EXPECT_EQ(first != nullptr, iconExists);
    // Compares pointers, not pixels: the third record, a stopped one, must share the very object
    // of the first.
    EXPECT_EQ(center.info->artwork, first) << "the artwork is made once and kept";
    if (first) {
        const QImage image = first->imageForSize(QSize(16, 16));
        EXPECT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), first->bounds());
    }
}

TEST(NowPlaying, ArtworkFromAnImage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image(48, 32, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("icon.png"));
    ASSERT_TRUE(image.save(path));

    const auto artwork = makeArtwork(path);
    ASSERT_TRUE(artwork);
    // The loop below also asks with an invalid QSize(). A loaded PNG may have another pixel format
    // than ARGB32, so the expected image is converted to the returned format before comparing.
    EXPECT_EQ(artwork->bounds(), QSize(48, 32));
    // The same image for every size; the display scales it.
    for (QSize requested : {QSize(16, 16), QSize(512, 512), QSize()})
        EXPECT_EQ(artwork->imageForSize(requested), image.convertToFormat(artwork->imageForSize(requested).format()));

    EXPECT_FALSE(makeArtwork(dir.filePath(QStringLiteral("missing.png"))));
    const QString notAnImage = dir.filePath(QStringLiteral("text.png"));
    QFile file(notAnImage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    // Closing flushes the text to disk; otherwise makeArtwork might meet an empty file and the
    // content would go untested.
    file.close();
    EXPECT_FALSE(makeArtwork(notAnImage));
}

} // namespace
