// SPDX-License-Identifier: GPL-3.0-or-later
// The MPRIS player as a real client sees it: playerctl and dbus-send on the
// test's private session bus.
#include "media/NowPlaying.h"
#include "media/RemoteCommands.h"
#include "platform/linux/bus/MprisNowPlayingCenter.h"
#include "platform/linux/bus/MprisPlayer.h"
#include "platform/linux/bus/MprisRemoteCommandCenter.h"
#include "DBusClients.h"
#include "support/EventLoop.h"
#include "support/FakePreferences.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace velmora;
using platform::NowPlayingInfo;
using platform::PlaybackState;
using platform::linux_::MprisPlayer;
using Command = platform::RemoteCommandCenter::Command;
using test::ClientOutput;
using test::callPlayer;
using test::metadata;
using test::playerctl;

namespace {

// Publishes through the MPRIS centres in this process and checks the outcome from outside, with
// playerctl and dbus-send as child processes. The fixture owns a now-playing centre and a command
// centre, both of which feed the one MprisPlayer::shared(); tests publish records or add handlers,
// then read properties or call methods through the client helpers. Those helpers keep our event
// loop turning, since the player has to answer from this same process. The last two tests form a
// pair: one starts this binary again with an unreachable bus address, the other is what runs in
// that child.
std::shared_ptr<const platform::MediaArtwork> redArtwork(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The lambda keeps its own copy of the image, so it outlives this function, and it returns the
    // full image whatever size is asked for.
    return std::make_shared<const platform::MediaArtwork>(size, [image](QSize) { return image; });
}

class Mpris : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folders cache/velmora do not exist in the fresh temporary directory, so the artwork
        // check further down can pass only if they get created on the way.
        nowPlaying = std::make_unique<platform::linux_::MprisNowPlayingCenter>(
            dir.filePath(QStringLiteral("cache/velmora/artwork.png")));
        commands = std::make_unique<platform::linux_::MprisRemoteCommandCenter>();
        // A fatal failure in SetUp keeps the test body from running, so without a registered
        // player no test goes on to a string of failing client calls.
        ASSERT_TRUE(MprisPlayer::shared()->isRegistered());
    }

    // playerctl shows nothing of a player that cannot play.
    void offerPlayback()
    {
        // Empty handlers are enough: the tests that call this look at what is published and send
        // no commands.
        commands->addHandler(Command::play, [] {});
        commands->addHandler(Command::pause, [] {});
    }

    void publish(const NowPlayingInfo& info, PlaybackState state)
    {
        // Record first, then state, as publishNowPlaying does it. These are two separate changes,
        // so a client may briefly see the new record with the old state.
        nowPlaying->setNowPlayingInfo(info);
        nowPlaying->setPlaybackState(state);
    }

    // Declared first and so destroyed last: the directory is still there while the centres are
    // being torn down.
    QTemporaryDir dir;
    std::unique_ptr<platform::linux_::MprisNowPlayingCenter> nowPlaying;
    std::unique_ptr<platform::linux_::MprisRemoteCommandCenter> commands;
};

TEST_F(Mpris, RootInterfaceAndCapabilities)
{
    EXPECT_EQ(test::mprisProperty("org.mpris.MediaPlayer2", "Identity"), QStringLiteral("Velmora"));
    EXPECT_EQ(test::mprisProperty("org.mpris.MediaPlayer2", "DesktopEntry"), QStringLiteral("velmora"));
    EXPECT_EQ(test::mprisProperty("org.mpris.MediaPlayer2", "CanRaise"), QStringLiteral("boolean false"));
    EXPECT_EQ(test::mprisProperty("org.mpris.MediaPlayer2", "CanQuit"), QStringLiteral("boolean false"));
    EXPECT_EQ(test::mprisProperty("org.mpris.MediaPlayer2", "HasTrackList"), QStringLiteral("boolean false"));

    // Nothing is offered until the handlers are there.
    EXPECT_EQ(test::mprisProperty("org.mpris.MediaPlayer2.Player", "CanPlay"), QStringLiteral("boolean false"));

    Station current = *stationWithId(QStringLiteral("vltava"));
    // Drops the fixture's command centre, so that what the player offers below comes from the
    // default one. nowPlaying stays.
    commands.reset();
    {
        // The default centre, as the application installs it.
        platform::RemoteCommandCenter::install(nullptr);
        // The first callback reads `current` by reference, so `current` must live until
        // install(nullptr) below has dropped the handlers. The others are stubs, as no command is
        // sent here.
        installRemoteCommands({[&] { return current; }, [] { return false; }, [](const Station&) {},
                               [](const Station&) {}, [] {}});
    }
    // Values are in dbus-send's notation after mprisProperty has cleaned them: "variant
    // boolean true" becomes "boolean true", while a string such as Stopped carries no type name.
    const struct {
        const char* name;
        const char* value;
    } expected[] = {
        {"CanPlay", "boolean true"},       {"CanPause", "boolean true"},        {"CanControl", "boolean true"},
        {"CanGoNext", "boolean false"},    {"CanGoPrevious", "boolean false"},  {"CanSeek", "boolean false"},
        {"PlaybackStatus", "Stopped"},     {"Rate", "double 1"},                {"Position", "int64 0"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(test::mprisProperty("org.mpris.MediaPlayer2.Player", e.name), QString::fromUtf8(e.value)) << e.name;

    // The handlers go with their centre, even while the player stays.
    platform::RemoteCommandCenter::install(nullptr);
    EXPECT_EQ(test::mprisProperty("org.mpris.MediaPlayer2.Player", "CanPlay"), QStringLiteral("boolean false"));
}

TEST_F(Mpris, PublishedRecordsAsPlayerctlSeesThem)
{
    offerPlayback();
    // Before the first publication the desktop is shown no track.
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));
    EXPECT_EQ(metadata("mpris:trackid"), QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    // nullopt stands for a non-zero exit of playerctl, which is how a key that is not in the map
    // shows up.
    EXPECT_EQ(metadata("xesam:title"), std::nullopt);

    publish({QStringLiteral("Hello (Live)"), QStringLiteral("Vivoz"), redArtwork(QSize(64, 48))}, PlaybackState::playing);
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));
    EXPECT_EQ(metadata("xesam:title"), QStringLiteral("Hello (Live)"));
    EXPECT_EQ(metadata("xesam:artist"), QStringLiteral("Vivoz"));
    // A missing id becomes an empty string, which fails the check for a leading slash instead of
    // dereferencing an empty optional.
    const QString firstTrack = metadata("mpris:trackid").value_or(QString());
    EXPECT_TRUE(firstTrack.startsWith(QLatin1Char('/'))) << firstTrack.toStdString();
    // MPRIS reserves this prefix for itself, and NoTrack above lies under it, so a real track
    // needs a path elsewhere.
    EXPECT_FALSE(firstTrack.startsWith(QLatin1String("/org/mpris/"))) << firstTrack.toStdString();

    const QUrl artUrl(metadata("mpris:artUrl").value_or(QString()));
    ASSERT_TRUE(artUrl.isLocalFile()) << artUrl.toString().toStdString();
    EXPECT_EQ(QFileInfo(artUrl.toLocalFile()).absoluteFilePath(), QFileInfo(nowPlaying->artworkPath()).absoluteFilePath());
    const QImage written(artUrl.toLocalFile());
    // Width and height differ on purpose: a swapped pair would give 48 by 64 and fail.
    EXPECT_EQ(written.size(), QSize(64, 48));
    EXPECT_EQ(written.pixelColor(3, 3), QColor(Qt::red));

    // A stop names the station and drops the artwork when there is none.
    publish({QStringLiteral("Dvojka"), QStringLiteral("Tap to play"), nullptr}, PlaybackState::stopped);
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));
    EXPECT_EQ(metadata("xesam:title"), QStringLiteral("Dvojka"));
    EXPECT_EQ(metadata("xesam:artist"), QStringLiteral("Tap to play"));
    EXPECT_EQ(metadata("mpris:artUrl"), std::nullopt);
    EXPECT_NE(metadata("mpris:trackid"), firstTrack);

    // The artist is a list of one even when the line holds a separator.
    publish({QStringLiteral("News"), QStringLiteral("Plus, Minus"), nullptr}, PlaybackState::playing);
    // Asked with the plain --print-reply, because playerctl joins the artists into one line:
    // there, a list of "Plus, Minus" and a list of "Plus" and "Minus" look the same.
    const ClientOutput all = test::runClient(QStringLiteral("dbus-send"),
                           {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                            QStringLiteral("--dest=org.mpris.MediaPlayer2.velmora"), QStringLiteral("/org/mpris/MediaPlayer2"),
                            QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                            QStringLiteral("string:org.mpris.MediaPlayer2.Player"), QStringLiteral("string:Metadata")});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    // The closing bracket must follow the first string, so a second artist in the array would not
    // match. The \s+ parts also span the line breaks of the printout.
    EXPECT_TRUE(all.out.contains(QRegularExpression(
        QStringLiteral("\"xesam:artist\"\\s+variant\\s+array \\[\\s+string \"Plus, Minus\"\\s+\\]"))))
        << all.out.toStdString();
    // The type matters as well as the text: an id sent as a plain string would read the same in
    // playerctl but fail here.
    EXPECT_TRUE(all.out.contains(QRegularExpression(QStringLiteral("\"mpris:trackid\"\\s+variant\\s+object path"))))
        << all.out.toStdString();
}

TEST_F(Mpris, EveryChangeIsAnnounced)
{
    offerPlayback();
    // Published before the follower starts, so that the first line it prints is a known one.
    publish({QStringLiteral("Jazz"), QStringLiteral("Playlist not available"), nullptr}, PlaybackState::stopped);
    QProcess follower;
    follower.start(QStringLiteral("playerctl"),
                   {QStringLiteral("--player=velmora"), QStringLiteral("--follow"), QStringLiteral("metadata"),
                    QStringLiteral("--format"), QStringLiteral("{{status}}|{{title}}|{{artist}}")});
    QString seen;
    // Each read drains the pipe and may end in the middle of a line, so the text is collected and
    // compared by whole lines. Lines in between, such as "Playing|Jazz|Tap to play" before the
    // stop arrives, do no harm. Old lines stay in `seen`, so a line waited for must differ from
    // those before it, or it would match at once.
    const auto sees = [&](const QString& line) {
        return test::waitUntil([&] {
            seen += QString::fromUtf8(follower.readAllStandardOutput());
            return seen.split(QLatin1Char('\n')).contains(line);
        });
    };
    // Seeing this line also shows that the follower is attached; a change made earlier could have
    // been missed.
    EXPECT_TRUE(sees(QStringLiteral("Stopped|Jazz|Playlist not available"))) << seen.toStdString();

    // The same record again with another state: here the state alone has to be announced. The next
    // step changes the record and keeps the state.
    publish({QStringLiteral("Jazz"), QStringLiteral("Playlist not available"), nullptr}, PlaybackState::playing);
    EXPECT_TRUE(sees(QStringLiteral("Playing|Jazz|Playlist not available"))) << seen.toStdString();
    publish({QStringLiteral("So What"), QStringLiteral("Miles"), nullptr}, PlaybackState::playing);
    EXPECT_TRUE(sees(QStringLiteral("Playing|So What|Miles"))) << seen.toStdString();
    publish({QStringLiteral("Jazz"), QStringLiteral("Tap to play"), nullptr}, PlaybackState::stopped);
    EXPECT_TRUE(sees(QStringLiteral("Stopped|Jazz|Tap to play"))) << seen.toStdString();

    // With --follow playerctl does not end by itself. Waiting after the kill means the QProcess is
    // not destroyed while its child still runs.
    follower.kill();
    follower.waitForFinished();
}

TEST_F(Mpris, MethodsReachTheHandlers)
{
    QList<Command> ran;
    // `c` is captured by value because the loop variable changes. `ran` is a local that the
    // fixture's centre outlives, so no handler may run after the test body.
    for (Command c : {Command::play, Command::pause, Command::togglePlayPause, Command::stop, Command::nextTrack,
                      Command::previousTrack})
        commands->addHandler(c, [&ran, c] { ran << c; });
    // Both commands do have handlers, so it is the disabled state alone that must hide them and
    // keep them from running.
    commands->setEnabled(Command::nextTrack, false);
    commands->setEnabled(Command::previousTrack, false);
    EXPECT_EQ(test::mprisProperty("org.mpris.MediaPlayer2.Player", "CanGoNext"), QStringLiteral("boolean false"));

    const struct {
        const char* verb;
        Command runs;
    } cases[] = {
        {"play-pause", Command::togglePlayPause},
        {"play", Command::play},
        {"pause", Command::pause},
        {"stop", Command::stop},
    };
    // The whole list is compared, so a verb that ran its handler twice, or togglePlayPause along
    // with play, would fail. Clearing first removes the previous verb's entry.
    for (const auto& c : cases) {
        ran.clear();
        playerctl({QString::fromUtf8(c.verb)});
        // playerctl has had its answer, so the call was handled; what the
        // handler left for later has run after the next turn.
        ASSERT_TRUE(test::nextTurn());
        EXPECT_EQ(ran, QList<Command>{c.runs}) << c.verb;
    }

    // Disabled commands are not offered, so playerctl refuses them; called
    // anyway they succeed and do nothing.
    for (const char* verb : {"next", "previous"}) {
        // Run through runClient, since the playerctl helper would itself report the expected
        // non-zero exit as a failure.
        const ClientOutput o = test::runClient(QStringLiteral("playerctl"), {QStringLiteral("--player=velmora"), QString::fromUtf8(verb)});
        EXPECT_NE(o.exitCode, 0) << verb;
    }
    // The loop over the verbs left Command::stop in the list.
    ran.clear();
    EXPECT_EQ(callPlayer("Next"), 0);
    EXPECT_EQ(callPlayer("Previous"), 0);
    ASSERT_TRUE(test::nextTurn()); // answered, and what was left for later has run
    EXPECT_TRUE(ran.isEmpty());
}

// Runs only in the child process without a session bus that the test below
// starts.
TEST(MprisWithoutBus, DISABLED_CentresStillWork)
{
    // Stops a run started by hand with disabled tests switched on, which would otherwise reach
    // whatever session bus is there.
    ASSERT_TRUE(qEnvironmentVariableIsSet("VELMORA_TEST_NO_BUS"));
    test::FakePreferences prefs;
    platform::linux_::MprisNowPlayingCenter nowPlaying(QStringLiteral("%1/art.png").arg(qEnvironmentVariable("VELMORA_TEST_NO_BUS")));
    platform::linux_::MprisRemoteCommandCenter commands;
    EXPECT_FALSE(MprisPlayer::shared()->isRegistered());
    bool ran = false;
    commands.addHandler(Command::play, [&] { ran = true; });
    nowPlaying.setNowPlayingInfo({QStringLiteral("Jazz"), QStringLiteral("x"), redArtwork(QSize(8, 8))});
    nowPlaying.setPlaybackState(PlaybackState::playing);
    // Called directly in place of a bus client. `ran` is checked without a turn of the event loop
    // in between, so the handler must have run before Play returns.
    MprisPlayer::shared()->Play();
    EXPECT_TRUE(ran);
    EXPECT_EQ(MprisPlayer::shared()->playbackStatus(), QStringLiteral("Playing"));
}

TEST(MprisWithoutBus, WithoutASessionBusNothingFails)
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points at a socket that does not exist in the new directory. Merely removing the variable
    // could let a D-Bus library look for a bus elsewhere.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=%1/no-bus").arg(dir.path()));
    env.insert(QStringLiteral("VELMORA_TEST_NO_BUS"), dir.path());
    const ClientOutput o = test::runClient(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--gtest_also_run_disabled_tests"),
                                            QStringLiteral("--gtest_filter=MprisWithoutBus.DISABLED_CentresStillWork")}, env);
    EXPECT_EQ(o.exitCode, 0) << o.out.toStdString() << o.err.toStdString();
    // The exit code is not enough: gtest also exits with 0 when the filter matches no test, for
    // instance after a rename.
    EXPECT_TRUE(o.out.contains(QLatin1String("[  PASSED  ] 1 test"))) << o.out.toStdString();
    // The application says once that there is no bus; the player adds nothing.
    EXPECT_FALSE(o.err.contains(QLatin1String("velmora:"))) << o.err.toStdString();
}

} // namespace
