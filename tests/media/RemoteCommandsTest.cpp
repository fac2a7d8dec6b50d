// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/RemoteCommands.h"
#include "support/FakePreferences.h"
#include "support/FakeRemoteCommandCenter.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace velmora;
using Command = platform::RemoteCommandCenter::Command;

namespace {

// A station manager in miniature: enough state to see what each command asks.
struct Radio {
    Station current;
    bool playing = false;
    // Entries are logged in order as verb and station id, such as "toggle vltava", so comparing
    // the whole list also catches extra or repeated calls.
    QStringList calls;

    // The lambdas capture this, so the Radio must stay alive and in place while the target is in
    // use. They fill the target by position and read the state at call time, not at install time.
    RemoteCommandTarget target()
    {
        return {
            [this] { return current; },
            [this] { return playing; },
            [this](const Station& s) {
                calls << QStringLiteral("play ") + s.id;
                current = s;
                playing = true;
            },
            [this](const Station& s) {
                calls << QStringLiteral("toggle ") + s.id;
                // Worked out before current changes. Toggling the playing station gives false;
                // with vltava playing, toggling jazz gives true. Were current assigned first, s
                // would always match and any toggle while playing would stop.
                playing = !(s == current && playing);
                current = s;
            },
            [this] {
                calls << QStringLiteral("stop");
                playing = false;
            },
        };
    }
};

TEST(RemoteCommands, InstallsExactlyTheRadiosCommands)
{
    test::FakePreferences prefs;
    test::FakeRemoteCommandCenter center;
    Radio radio{*stationWithId(QStringLiteral("vltava")), false, {}};
    // The center isn't passed in, so the fake has to exist before this call.
    installRemoteCommands(radio.target());

    // A list comparison, so the order in which the commands are touched counts too.
    EXPECT_EQ(center.touched, (QList<Command>{Command::nextTrack, Command::previousTrack, Command::togglePlayPause,
                                              Command::play, Command::pause, Command::stop}));
    // The two skip commands are touched only to be switched off: disabled, without a handler, and
    // refused by send.
    EXPECT_FALSE(center.isEnabled(Command::nextTrack));
    EXPECT_FALSE(center.isEnabled(Command::previousTrack));
    EXPECT_EQ(center.handlerCount(Command::nextTrack), 0);
    EXPECT_EQ(center.handlerCount(Command::previousTrack), 0);
    EXPECT_FALSE(center.send(Command::nextTrack));
    EXPECT_FALSE(center.send(Command::previousTrack));
    EXPECT_TRUE(radio.calls.isEmpty());
}

TEST(RemoteCommands, EachCommandReachesTheStationManager)
{
    test::FakePreferences prefs;
    const Station vltava = *stationWithId(QStringLiteral("vltava"));
    struct Case {
        const char* what;
        bool playing;
        Command command;
        // The complete log expected after one command; an empty list means the command was
        // accepted but asked nothing of the radio.
        QStringList calls;
        bool playingAfter;
    } cases[] = {
        {"play-pause while playing stops", true, Command::togglePlayPause, {QStringLiteral("toggle vltava")}, false},
        {"play-pause while stopped starts", false, Command::togglePlayPause, {QStringLiteral("toggle vltava")}, true},
        {"play while stopped starts the current station", false, Command::play, {QStringLiteral("play vltava")}, true},
        {"play while playing changes nothing", true, Command::play, {}, true},
        {"pause stops", true, Command::pause, {QStringLiteral("stop")}, false},
        {"stop stops", true, Command::stop, {QStringLiteral("stop")}, false},
        {"stop while stopped still asks", false, Command::stop, {QStringLiteral("stop")}, false},
    };
    for (const Case& c : cases) {
        // A new center and radio for each case, so no handler or logged call carries over.
        test::FakeRemoteCommandCenter center;
        Radio radio{vltava, c.playing, {}};
        installRemoteCommands(radio.target());
        EXPECT_TRUE(center.send(c.command)) << c.what;
        EXPECT_EQ(radio.calls, c.calls) << c.what;
        EXPECT_EQ(radio.playing, c.playingAfter) << c.what;
        EXPECT_EQ(radio.current, vltava) << c.what;
    }
}

} // namespace
