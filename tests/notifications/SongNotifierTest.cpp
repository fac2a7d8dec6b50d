// SPDX-License-Identifier: GPL-3.0-or-later
#include "notifications/SongNotifier.h"
#include "platform/linux/bus/FreedesktopNotificationCenter.h"
#include "support/EventLoop.h"
#include "support/FakeNotificationCenter.h"
#include "support/FakePreferences.h"
#include "support/NotificationServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>

using namespace velmora;
using platform::linux_::FreedesktopNotificationCenter;

namespace {

// Holds an element, a bare ampersand and a quoted attribute, so text passed on without escaping
// would either be read as markup or fail to parse.
const QString markup = QStringLiteral("<b>Hi</b> & <a href=\"x\">y</a>");

Song song(const QString& artist, const QString& title, std::optional<QString> version = std::nullopt)
{
    return Song{artist, title, std::move(version)};
}

// The id has to be a known one, as the result is dereferenced unchecked. Being a copy, the station
// can be changed by a test.
Station station(const char* id)
{
    return *stationWithId(QString::fromLatin1(id));
}

// Sets an environment variable for the lifetime of a scope.
class ScopedEnv {
public:
    // `m_had` is needed beside the old value because qgetenv() returns an empty array both for an
    // unset variable and for one set to nothing.
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        // Has to be read before qputenv() replaces it.
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // A variable that was unset is removed again, not left behind empty. Scopes on the same
        // name have to end in reverse order, as nested locals do, so that each restores what it
        // found.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // The pointer is kept, not the text, so the name has to outlive the object; the callers here
    // pass string literals.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// A desktop whose notification settings tool is a script that leaves a mark
// when it is started. Starting a program returns once it is executed, and the
// kernel opens the script while executing it: whether that happened is known
// at once, without waiting for a mark that would come.
class FakeSettingsTool {
public:
    // The script's directory goes in front of the old PATH, so the script is found before an
    // installed tool of the same name, while other programs can still be found.
    FakeSettingsTool()
        : m_desktop("XDG_CURRENT_DESKTOP", "XFCE"),
          m_path("PATH", m_dir.path().toUtf8() + ':' + qgetenv("PATH"))
    {
        QFile script(m_dir.filePath(QStringLiteral("xfce4-notifyd-config")));
        script.open(QIODevice::WriteOnly);
        // The script writes its arguments into the marker file. The single quotes keep a path with
        // spaces in one piece.
        script.write("#!/bin/sh\necho \"$@\" > '" + marker().toUtf8() + "'\n");
        // Closed before use because that flushes the text, and because Linux can refuse to execute
        // a file that is still open for writing.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Set up after the script is written, so the open above is not counted. IN_NONBLOCK lets
        // executed() return at once when there is no event, and IN_CLOEXEC keeps the descriptor
        // out of started programs.
        m_opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_opens >= 0)
            inotify_add_watch(m_opens, QFile::encodeName(script.fileName()).constData(), IN_OPEN);
    }
    ~FakeSettingsTool()
    {
        if (m_opens >= 0)
            ::close(m_opens);
    }
    QString marker() const { return m_dir.filePath(QStringLiteral("started")); }
    // Becomes true once the script's shell has created the marker, which can be later than
    // executed(), so tests wait for it.
    bool started() const { return QFile::exists(marker()); }
    // Whether anything executed (or opened) the script so far.
    bool executed()
    {
        char events[4096];
        const ssize_t got = m_opens >= 0 ? ::read(m_opens, events, sizeof events) : -1;
        // Reading takes the events out of the queue, so the result is remembered; without that, a
        // second call would report false after a true.
        m_executed = m_executed || got > 0;
        // Without inotify the answer is true. A test expecting no start then fails instead of
        // passing without having looked.
        return m_executed || m_opens < 0;
    }

private:
    // Has to be declared before `m_path`, whose initial value uses the directory's path. On
    // destruction the environment is restored first and the directory removed after it.
    QTemporaryDir m_dir;
    ScopedEnv m_desktop;
    ScopedEnv m_path;
    int m_opens = -1;
    bool m_executed = false;
};

// The text a markup-rendering server shows for `message`: its characters
// after markup is read. Fails on any element, so markup that slipped through
// unescaped is caught.
std::optional<QString> shownText(const QString& message)
{
    // The added root element makes the message a complete document. "a &lt;b&gt;" gives "a <b>",
    // while "<b>a</b>" gives nothing, because readElementText() reports an error on a child
    // element by default.
    QXmlStreamReader reader(QStringLiteral("<m>") + message + QStringLiteral("</m>"));
    reader.readNextStartElement();
    const QString text = reader.readElementText();
    // Checked after reading, since the reader returns a string on an error too.
    if (reader.hasError())
        return std::nullopt;
    return text;
}

// Joins a real SongNotifier and FreedesktopNotificationCenter to one notification server shared by
// the suite. Standing notifications are cleared after each test but the history is not, so tests
// compare it with an earlier size or look at its newest entry.
class SongNotifierOnServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new test::NotificationServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running without a server.
        ASSERT_TRUE(server->isRunning()) << server->error().toStdString();
        // Tests start with notifications switched on; those about the other states change or
        // remove the key first.
        prefs.setBoolean(SongNotifier::preferenceKey, true);
    }
    void TearDown() override
    {
        server->closeAll();
        // Closing is waited for, so the next test does not count a notification of this one.
        EXPECT_TRUE(test::waitUntil([] { return server->standingCount() == 0; }));
    }

    // Waits until the server has answered everything we asked.
    void settle()
    {
        // A failed ASSERT in a helper leaves the helper, not the test: the caller goes on, with
        // the failure recorded.
        ASSERT_TRUE(test::waitUntil([&] { return !center.isBusy(); }));
    }

    // Takes the standing notifications off the screen and returns the latest.
    QVariantMap closeAndReadLatest()
    {
        // A notification enters the history when it leaves the screen, so it has to be closed
        // before its texts can be read. The newest entry comes first, and an empty history gives
        // an empty map.
        server->closeAll();
        EXPECT_TRUE(test::waitUntil([] { return server->standingCount() == 0; }));
        const auto history = server->history();
        return history.isEmpty() ? QVariantMap() : history.first();
    }

    static test::NotificationServer* server;
    test::FakePreferences prefs;
    FreedesktopNotificationCenter center;
    // Puts `center` in place as the notification service. It stands between the two in declaration
    // order, so the notifier is destroyed first, then the installation, then the center.
    platform::ScopedService<platform::NotificationCenter> installed{center};
    SongNotifier notifier;
};

// The static member needs this definition outside the class; SetUpTestSuite() fills it.
test::NotificationServer* SongNotifierOnServer::server = nullptr;

TEST_F(SongNotifierOnServer, NewSongsReplaceTheStandingNotification)
{
    // The server is shared, so earlier tests may have left entries; the growth is compared, not
    // the size.
    const auto historyBefore = server->history().size();

    // Quick succession: the second request is made before the first is answered.
    notifier.postSongNotification(song(QStringLiteral("A"), QStringLiteral("One")), station("vltava"));
    // There is no settle() in between: the first notification's server id may not be known yet,
    // and still a single one may remain standing.
    notifier.postSongNotification(song(QStringLiteral("B"), QStringLiteral("Two")), station("vltava"));
    settle();
    EXPECT_EQ(server->standingCount(), 1);
    const uint id = center.serverId(SongNotifier::identifier);
    EXPECT_NE(id, 0u);

    // One after the other, and on another station.
    notifier.postSongNotification(song(QStringLiteral("C"), QStringLiteral("Three")), station("jazz"));
    settle();
    EXPECT_EQ(server->standingCount(), 1);

    const QVariantMap latest = closeAndReadLatest();
    EXPECT_EQ(latest.value(QStringLiteral("summary")).toString(), QStringLiteral("Three"));
    EXPECT_EQ(latest.value(QStringLiteral("body")).toString(), QStringLiteral("C\nJazz"));
    EXPECT_EQ(latest.value(QStringLiteral("appname")).toString(), QStringLiteral("Velmora"));
    // The id read after the second song is still that of the third, so the notification was
    // updated in place and not closed and reopened.
    EXPECT_EQ(latest.value(QStringLiteral("id")).toUInt(), id);
    // Replaced notifications never left the screen on their own.
    EXPECT_EQ(server->history().size(), historyBefore + 1);
}

TEST_F(SongNotifierOnServer, TitleSubtitleAndBody)
{
    // With an artist, the artist is the subtitle and the station the body. Without one the station
    // moves up to the subtitle and the body stays empty. The server has one body text, so the two
    // are joined by a line break when both are present: "Vivoz" and "Rádiožurnál" give two lines,
    // "Vivoz" alone gives one.
    const Station radiozurnal = station("radiozurnal");
    struct Case {
        Song song;
        std::optional<Station> station;
        const char* title;
        const char* subtitle;
        const char* body;
        const char* serverBody;
    } cases[] = {
        {song(QStringLiteral("Vivoz"), QStringLiteral("Hello"), QStringLiteral("Live")), radiozurnal, "Hello (Live)",
         "Vivoz", "Rádiožurnál", "Vivoz\nRádiožurnál"},
        {song(QStringLiteral("Vivoz"), QStringLiteral("Title"), QStringLiteral("Remix")), std::nullopt,
         "Title (Remix)", "Vivoz", "", "Vivoz"},
        {song(QString(), QStringLiteral("News")), radiozurnal, "News", "Rádiožurnál", "", "Rádiožurnál"},
        {song(QString(), QStringLiteral("News")), std::nullopt, "News", "", "", ""},
    };
    for (const auto& c : cases) {
        // The division into fields is checked directly first, then the same song is sent, which
        // shows what the server makes of it.
        const auto content = SongNotifier::content(c.song, c.station);
        EXPECT_EQ(content.title, QString::fromUtf8(c.title));
        EXPECT_EQ(content.subtitle, QString::fromUtf8(c.subtitle));
        EXPECT_EQ(content.body, QString::fromUtf8(c.body));

        notifier.postSongNotification(c.song, c.station);
        settle();
        // Closing the notification in each round makes it the newest history entry, so the texts
        // read belong to this case.
        const QVariantMap shown = closeAndReadLatest();
        EXPECT_EQ(shown.value(QStringLiteral("summary")).toString(), QString::fromUtf8(c.title));
        EXPECT_EQ(shown.value(QStringLiteral("body")).toString(), QString::fromUtf8(c.serverBody)) << c.title;
    }
}

TEST_F(SongNotifierOnServer, MarkupIsShownLiterally)
{
    Station odd = station("jazz");
    odd.name = markup;
    notifier.postSongNotification(song(markup, markup, markup), odd);
    settle();
    const QVariantMap shown = closeAndReadLatest();
    // dunst formats "summary\nbody" as markup and renders that.
    const auto text = shownText(shown.value(QStringLiteral("message")).toString());
    ASSERT_TRUE(text) << shown.value(QStringLiteral("message")).toString().toStdString();
    // The markup stands in all four places: title and version on the first line as "title
    // (version)", then the artist, then the station's name.
    EXPECT_EQ(*text, markup + QStringLiteral(" (") + markup + QStringLiteral(")\n") + markup + u'\n' + markup);
}

TEST_F(SongNotifierOnServer, NothingIsPostedWhileSwitchedOff)
{
    // A missing preference counts as off, just like one stored as false.
    for (const bool absent : {true, false}) {
        if (absent)
            prefs.remove(SongNotifier::preferenceKey);
        else
            prefs.setBoolean(SongNotifier::preferenceKey, false);
        notifier.postSongNotification(song(QStringLiteral("A"), QStringLiteral("One")), station("vltava"));
        // Gives a send put off to the next turn of the event loop the chance to happen before the
        // checks.
        ASSERT_TRUE(test::nextTurn());
        EXPECT_FALSE(center.isBusy()) << "nothing was sent";
        EXPECT_EQ(server->standingCount(), 0);
    }
}

TEST_F(SongNotifierOnServer, RemovalTakesTheSongOffScreen)
{
    notifier.postSongNotification(song(QStringLiteral("A"), QStringLiteral("One")), station("vltava"));
    settle();
    ASSERT_EQ(server->standingCount(), 1);
    // Removal goes by the application's own identifier; the center has to find the server's id for
    // it.
    center.removeDeliveredNotifications({SongNotifier::identifier});
    EXPECT_TRUE(test::waitUntil([] { return server->standingCount() == 0; }));

    // Removed while the request is still on its way: it must not stay.
    notifier.postSongNotification(song(QStringLiteral("B"), QStringLiteral("Two")), station("vltava"));
    // Called before the post is answered, so the center has no server id to close yet and has to
    // act on the removal once it has one.
    center.removeDeliveredNotifications({SongNotifier::identifier});
    settle(); // both answered; the server is asked after them on the same connection
    EXPECT_EQ(server->standingCount(), 0);

    // And the next song shows again.
    notifier.postSongNotification(song(QStringLiteral("C"), QStringLiteral("Three")), station("vltava"));
    settle();
    EXPECT_EQ(server->standingCount(), 1);

    // Dismissed on the server's side: the id is forgotten, the next song shows anew.
    server->closeAll();
    // An id of 0 means that nothing is standing. The close has to reach the center before the next
    // post, which would otherwise still count on the old id.
    EXPECT_TRUE(test::waitUntil([&] { return center.serverId(SongNotifier::identifier) == 0; }));
    notifier.postSongNotification(song(QStringLiteral("D"), QStringLiteral("Four")), station("vltava"));
    settle();
    EXPECT_EQ(server->standingCount(), 1);
    EXPECT_NE(center.serverId(SongNotifier::identifier), 0u);
}

TEST_F(SongNotifierOnServer, SwitchingOnAndOff)
{
    // Stands ready so that the last check can show that neither switching on with a working server
    // nor switching off opens the settings.
    FakeSettingsTool tool;
    // SetUp() stored true; with the key gone, the true found below has to come from
    // setSongNotifications().
    prefs.remove(SongNotifier::preferenceKey);

    std::optional<bool> result;
    notifier.setSongNotifications(true, [&](bool on) { result = on; });
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_EQ(prefs.boolean(SongNotifier::preferenceKey), true);

    notifier.postSongNotification(song(QStringLiteral("A"), QStringLiteral("One")), station("vltava"));
    settle();
    ASSERT_EQ(server->standingCount(), 1);

    // Emptied again, or the next wait would end at once on the first answer.
    result.reset();
    notifier.setSongNotifications(false, [&](bool on) { result = on; });
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(prefs.boolean(SongNotifier::preferenceKey), false);
    // The notification may leave the server after the callback has run, so its going is waited for
    // separately.
    EXPECT_TRUE(test::waitUntil([] { return server->standingCount() == 0; }));

    EXPECT_FALSE(tool.executed());
}

// The desktop without a notification server: a bus on which nothing answers
// and nothing can be started.
TEST(SongNotifierWithoutServer, SwitchingOnFailsAndOpensTheSettings)
{
    // Declared first because the center uses its connection and has to be destroyed before it.
    test::EmptyBus bus;
    ASSERT_TRUE(bus.isRunning());
    FakeSettingsTool tool;
    test::FakePreferences prefs;
    // Given the empty bus explicitly, so a notification server running in the session cannot
    // answer.
    FreedesktopNotificationCenter center(bus.connection());
    platform::ScopedService<platform::NotificationCenter> installed(center);
    SongNotifier notifier;

    std::optional<bool> result;
    notifier.setSongNotifications(true, [&](bool on) { result = on; });
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    // The refusal is also stored, so the preference agrees with the answer handed to the callback.
    EXPECT_EQ(prefs.boolean(SongNotifier::preferenceKey), false);
    // The script runs as a process of its own and writes its marker some time after it was
    // started.
    EXPECT_TRUE(test::waitUntil([&] { return tool.started(); }));
    EXPECT_TRUE(tool.executed());

    // Posting with nobody to show it is dropped quietly.
    prefs.setBoolean(SongNotifier::preferenceKey, true);
    notifier.postSongNotification(song(QStringLiteral("A"), QStringLiteral("One")), std::nullopt);
    // A failed request has to count as finished too; if it did not, the center would stay busy and
    // this wait would fail.
    EXPECT_TRUE(test::waitUntil([&] { return !center.isBusy(); }));
    EXPECT_EQ(center.serverId(SongNotifier::identifier), 0u);
}

TEST(SongNotifierWithoutServer, UnknownDesktopOpensNothing)
{
    test::EmptyBus bus;
    ASSERT_TRUE(bus.isRunning());
    FakeSettingsTool tool;
    // Replaces the "XFCE" set by `tool` while the script stays on the PATH, so the desktop's name
    // alone decides that nothing is opened. It is destroyed before `tool`, which then restores the
    // outer value.
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "Nonesuch");
    test::FakePreferences prefs;
    FreedesktopNotificationCenter center(bus.connection());
    platform::ScopedService<platform::NotificationCenter> installed(center);
    SongNotifier notifier;

    std::optional<bool> result;
    notifier.setSongNotifications(true, [&](bool on) { result = on; });
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_FALSE(tool.executed()) << "the settings are opened before the answer";
}

TEST(SongNotifierLogic, AnswerAfterTheNotifierIsGoneDoesNothing)
{
    test::FakePreferences prefs;
    test::FakeNotificationCenter center;
    // The fake keeps the request open until answerAuthorization(), which leaves time to destroy
    // the notifier in between.
    center.holdAuthorization = true;
    // Declared outside the inner scope, because the callback refers to it and could still be run
    // after the notifier is gone.
    bool called = false;
    {
        SongNotifier notifier;
        notifier.setSongNotifications(true, [&](bool) { called = true; });
    }
    center.answerAuthorization(true);
    EXPECT_FALSE(called);
    // The key was not there before, so its absence shows that the late answer stored neither true
    // nor false.
    EXPECT_FALSE(prefs.contains(SongNotifier::preferenceKey));
}

TEST(SongNotifierLogic, RefusalIsWrittenEveryTimeAndClearsTheSong)
{
    test::FakePreferences prefs;
    test::FakeNotificationCenter center;
    SongNotifier notifier;
    prefs.setBoolean(SongNotifier::preferenceKey, true);
    notifier.postSongNotification(song(QStringLiteral("A"), QStringLiteral("One")), std::nullopt);
    // Makes sure a song is standing; without it, the empty list checked after the refusal would
    // prove nothing.
    ASSERT_TRUE(center.delivered.contains(SongNotifier::identifier));

    // The user withdrew the permission since: switching on again is refused.
    center.grantAuthorization = false;
    std::optional<bool> result;
    notifier.setSongNotifications(true, [&](bool on) { result = on; });
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    // The preference was true before the refusal, so false here shows that it was overwritten and
    // not just left alone.
    EXPECT_EQ(prefs.boolean(SongNotifier::preferenceKey), false);
    EXPECT_EQ(center.settingsOpened, 1);
    EXPECT_TRUE(center.delivered.isEmpty());

    // Switching off asks nothing and opens nothing.
    notifier.setSongNotifications(false, nullptr);
    // The one request counted is from switching on above. Switching off also has to accept a null
    // callback.
    EXPECT_EQ(center.authorizationRequests, 1);
    EXPECT_EQ(center.settingsOpened, 1);
    EXPECT_EQ(prefs.boolean(SongNotifier::preferenceKey), false);
}

} // namespace
