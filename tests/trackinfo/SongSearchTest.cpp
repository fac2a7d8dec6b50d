// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakePreferences.h"
#include "support/FakeWorkspace.h"
#include "trackinfo/SongSearch.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(SongSearch, QueryAndEncodingTable)
{
    struct Case {
        const char* artist;
        const char* title;
        std::optional<QString> version;
        const char* encoded;
    };
    // The version is left out of the query: "Live" does not show up in the first row. A tab and a
    // U+00A0 at the ends are trimmed but a final line feed is not, hence %0A, and inner double
    // spaces stay. A space becomes %20, not a plus sign.
    const Case cases[] = {
        {"Vivoz", "Hello", QStringLiteral("Live"), "Vivoz%20Hello"},
        {"", "News", std::nullopt, "News"},
        {"Antonín Dvořák", "Largo", std::nullopt, "Anton%C3%ADn%20Dvo%C5%99%C3%A1k%20Largo"},
        {"AC/DC", "Back in Black", std::nullopt, "AC%2FDC%20Back%20in%20Black"},
        {"A+B&C", "'*'", std::nullopt, "A%2BB%26C%20%27%2A%27"},
        {"-._~", "x", std::nullopt, "-._~%20x"},
        {"A  B", "C", std::nullopt, "A%20%20B%20C"},
        {"\tA", "B\u00a0", std::nullopt, "A%20B"},
        {"A", "B\n", std::nullopt, "A%20B%0A"},
        {"?#[]@!$(),;=:%", "é", std::nullopt, "%3F%23%5B%5D%40%21%24%28%29%2C%3B%3D%3A%25%20%C3%A9"},
        {"🎵", "x", std::nullopt, "%F0%9F%8E%B5%20x"},
    };
    test::FakePreferences prefs;
    for (const auto& c : cases) {
        const Song song{QString::fromUtf8(c.artist), QString::fromUtf8(c.title), c.version};
        const auto encoded = percentEncodedQuery(songSearchQuery(song));
        ASSERT_TRUE(encoded) << c.artist;
        EXPECT_EQ(*encoded, QString::fromLatin1(c.encoded)) << c.artist;
        const auto links = songSearchLinks(song);
        ASSERT_TRUE(links.application && links.web) << c.artist;
        // FullyEncoded compares the link with its escapes in place; a decoded form could hide a
        // wrong or doubled one.
        EXPECT_EQ(links.application->toString(QUrl::FullyEncoded), "spotify:search:" + QString::fromLatin1(c.encoded));
        EXPECT_EQ(links.web->toString(QUrl::FullyEncoded),
                  "https://open.spotify.com/search/" + QString::fromLatin1(c.encoded));
    }
    // 26 capitals, 26 small letters, 10 digits and the 4 marks of "-._~" make 66; other characters
    // are escaped byte by byte in UTF-8.
    EXPECT_EQ(unreservedCharacters.size(), 66);
    // Half a surrogate pair has no UTF-8 form, so there is no query at all rather than one with a
    // substitute character.
    EXPECT_EQ(percentEncodedQuery(QString(QChar(0xD800)) + u'x'), std::nullopt);
}

TEST(SongSearch, OpensTheApplicationLinkOnlyWhenSomethingHandlesSpotify)
{
    test::FakePreferences prefs;
    prefs.setValue(QStringLiteral("spotifyWebBase"), QStringLiteral("http://127.0.0.1:8123"));
    test::FakeWorkspace workspace;
    const Label row = Label::ofSong(Song{QStringLiteral("Vivoz"), QStringLiteral("Hello"), QStringLiteral("Live")});

    searchSpotify(row);
    ASSERT_EQ(workspace.asked.size(), 1);
    // The question is about the bare scheme, without the song, and its answer picks the link.
    EXPECT_EQ(workspace.asked[0].toString(), "spotify:");
    ASSERT_EQ(workspace.opened.size(), 1);
    EXPECT_EQ(workspace.opened[0].toString(QUrl::FullyEncoded), "http://127.0.0.1:8123/search/Vivoz%20Hello");

    // From here on an application claims the scheme, so the same row must lead to it rather than
    // to the web page.
    workspace.handlers.insert(QStringLiteral("spotify"), QStringLiteral("spotify.desktop"));
    searchSpotify(row);
    ASSERT_EQ(workspace.opened.size(), 2);
    EXPECT_EQ(workspace.opened[1].toString(QUrl::FullyEncoded), "spotify:search:Vivoz%20Hello");

    // These labels hold no song, so there is nothing to search for and no link is opened.
    for (const Label& other : {Label::playRadio(), Label::loading(), Label::notAvailable()})
        searchSpotify(other);
    EXPECT_EQ(workspace.opened.size(), 2);
}

} // namespace
} // namespace velmora

#include "platform/linux/system/DesktopWorkspace.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace velmora {
namespace {

// The desktop's own answer to "which application opens spotify:", with the
// opening itself recorded instead of performed.
class RecordingDesktopWorkspace final : public platform::Workspace {
public:
    // searchSpotify is given only a label and reaches the workspace through install, so this
    // object is in use from its construction on. The destructor withdraws it before its members
    // go.
    RecordingDesktopWorkspace() { install(this); }
    ~RecordingDesktopWorkspace() override { install(nullptr); }
    std::optional<QString> applicationToOpen(const QUrl& url) override { return desktop.applicationToOpen(url); }
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    platform::linux_::DesktopWorkspace desktop;
    QList<QUrl> opened;
};

TEST(SongSearch, DesktopDefaultHandlerForTheSchemeDecides)
{
    // The test session gives XDG_DATA_HOME a fresh temporary folder.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    ASSERT_TRUE(dataHome.startsWith(qEnvironmentVariable("VELMORA_TEST_TMP"))) << "run under session-run";
    test::FakePreferences prefs;
    RecordingDesktopWorkspace workspace;
    const QUrl probe(QStringLiteral("spotify:"));
    // With a handler already present the first half, which expects the web link, could not hold.
    if (workspace.desktop.applicationToOpen(probe))
        GTEST_SKIP() << "this machine already has a spotify: handler";
    // The slash in the name has to become %2F, or it would split the path of the web link.
    const Label row = Label::ofSong(Song{QStringLiteral("AC/DC"), QStringLiteral("Back in Black"), std::nullopt});

    searchSpotify(row);
    ASSERT_EQ(workspace.opened.size(), 1);
    EXPECT_EQ(workspace.opened[0].toString(QUrl::FullyEncoded),
              "https://open.spotify.com/search/AC%2FDC%20Back%20in%20Black");

    const QString apps = dataHome + QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(apps));
    QFile entry(apps + QStringLiteral("/velmora-test-player.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The MimeType line is what ties the entry to the spotify: scheme; NoDisplay only hides it
    // from menus.
    entry.write("[Desktop Entry]\nType=Application\nName=Test Player\nExec=/bin/true %u\n"
                "MimeType=x-scheme-handler/spotify;\nNoDisplay=true\n");
    // Writes out the buffered text before update-desktop-database reads the folder.
    entry.close();
    ASSERT_EQ(QProcess::execute(QStringLiteral("update-desktop-database"), {apps}), 0);
    // GIO watches the folders and picks the new association up on its own.
    ASSERT_TRUE(test::waitUntil([&] { return workspace.desktop.applicationToOpen(probe).has_value(); }));
    EXPECT_EQ(workspace.desktop.applicationToOpen(probe), QStringLiteral("velmora-test-player.desktop"));

    // Same workspace and same label as before: the new handler must be noticed, so an answer
    // remembered from the first search would fail here.
    searchSpotify(row);
    ASSERT_EQ(workspace.opened.size(), 2);
    EXPECT_EQ(workspace.opened[1].toString(QUrl::FullyEncoded), "spotify:search:AC%2FDC%20Back%20in%20Black");
}

} // namespace
} // namespace velmora
