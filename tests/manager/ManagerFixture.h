// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A station manager on fakes: a virtual clock, a scripted HTTP session, a
// platform player that plays nothing, and one log of everything the manager
// tells the rest of the program, in order.
#include "manager/StationManager.h"
#include "platform/NowPlayingCenter.h"
#include "platform/Strings.h"
#include "playback/Player.h"
#include "support/FakeHttp.h"
#include "support/FakeMediaPlayer.h"
#include "support/FakePreferences.h"
#include "support/FakeScheduler.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace velmora::test {

inline QString labelText(const Label& label)
{
    switch (label.kind()) {
    case Label::Kind::song:
        return QStringLiteral("song ") + label.song()->displayText();
    case Label::Kind::playRadio:
        return QStringLiteral("playRadio");
    case Label::Kind::loading:
        return QStringLiteral("loading");
    case Label::Kind::notAvailable:
        return QStringLiteral("notAvailable");
    }
    return {};
}

// Records the published now-playing records into the shared log.
class LoggingNowPlayingCenter final : public platform::NowPlayingCenter {
public:
    explicit LoggingNowPlayingCenter(QStringList& log) : m_log(log) { install(this); }
    ~LoggingNowPlayingCenter() override { install(nullptr); }

    void setNowPlayingInfo(const platform::NowPlayingInfo& info) override { m_pending = info.title + " / " + info.artist; }
    void setPlaybackState(platform::PlaybackState state) override
    {
        m_log.append(QStringLiteral("publish %1 (%2)")
                         .arg(m_pending, state == platform::PlaybackState::playing ? "playing" : "stopped"));
    }

private:
    QStringList& m_log;
    QString m_pending;
};

// The published record of a station without a song, playing or stopped.
inline QString publishedStation(const QString& name, bool playing)
{
    return QStringLiteral("publish %1 / %2 (%3)")
        .arg(name, platform::Strings::text(playing ? "playlist.not.available" : "touchbar.tap.to.play"),
             playing ? "playing" : "stopped");
}

inline Station station(const char* id)
{
    const auto found = stationWithId(QString::fromUtf8(id));
    EXPECT_TRUE(found.has_value()) << id;
    return found.value_or(Station{});
}

// A now-playing record of the Czech service.
inline QByteArray nowPlayingBody(const QString& artist, const QString& track)
{
    const QJsonObject data{{"status", "onair"}, {"interpret", artist}, {"track", track}};
    return QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact);
}

class ManagerFixture : public ::testing::Test {
protected:
    ManagerFixture() { makeManager(); }

    void makeManager()
    {
        manager = std::make_unique<StationManager>();
        manager->onSongRowChange = [this](const Label& label) { log.append("row " + labelText(label)); };
        manager->onPlayingStationChange = [this](const std::optional<Station>& s) {
            log.append("station " + (s ? s->id : QStringLiteral("none")));
        };
        manager->onNewTrackID = [this](const Song& song) { log.append("track " + song.displayText()); };
    }

    FakeMediaPlayer& engine() { return media.last(); }
    // The later-turn work of the player and the poller.
    void settle() { scheduler.runSoon(); }
    QStringList takeLog() { return std::exchange(log, {}); }
    // Answers the newest open transfer with a now-playing record.
    void answerPoll(const QString& artist, const QString& track)
    {
        ASSERT_FALSE(http.exchanges.empty());
        ASSERT_TRUE(http.last().open());
        http.last().respond(200, nowPlayingBody(artist, track));
        settle();
    }

    QStringList log;
    FakePreferences preferences;
    FakeScheduler scheduler;
    FakeHttp http;
    FakeMediaPlayerService media;
    LoggingNowPlayingCenter center{log};
    std::unique_ptr<StationManager> manager;
};

} // namespace velmora::test
