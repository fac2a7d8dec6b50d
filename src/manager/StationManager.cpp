// SPDX-License-Identifier: GPL-3.0-or-later
#include "manager/StationManager.h"

#include "media/NowPlaying.h"
#include "platform/Cancellable.h"
#include "platform/Preferences.h"
#include "platform/Scheduler.h"
#include "playback/Player.h"
#include "trackinfo/PlaylistManager.h"
#include "trackinfo/StreamTitleReader.h"

#include <QPointer>

namespace velmora {

// One song lookup for the row. Its result counts only while the manager still
// holds it and it was not cancelled.
struct StationManager::PreviewTask {
    platform::Cancellable work;
    bool cancelled = false;

    void cancel()
    {
        cancelled = true;
        work.cancel();
    }
};

StationManager::StationManager(QObject* parent)
    : QObject(parent)
    , m_currentStation(rememberedStation())
    , m_player(std::make_unique<Player>())
    , m_playlist(std::make_unique<PlaylistManager>())
{
    QPointer<StationManager> self(this);
    m_player->onStreamTitle = [self](const QString& text) {
        if (self)
            self->handleStreamTitle(text);
    };
    m_player->onFailure = [self] {
        if (self)
            self->handleFailure();
    };
    m_player->onAudioStarted = [self] {
        if (self)
            self->handleAudioStarted();
    };
}

StationManager::~StationManager()
{
    cancelPreviewTask();
}

void StationManager::haltPlayback()
{
    cancelPreviewTask();
    m_player->stop();
    m_playlist->stopPolling();
}

void StationManager::playStation(const Station& station)
{
    haltPlayback();
    m_currentStation = station;
    // Written before the stream is known to work: the next start picks up the
    // station the user asked for last.
    platform::Preferences::shared().setString(QStringLiteral("lastStation"), station.id);
    updateRow([&](SongRow& row) { row.enterLoading(station); });
    const QUrl url = streamUrlForQuality(station, storedQuality());
    // A station with a now-playing service takes its songs from there only.
    m_player->play(url, !station.nowPlayingUrl.has_value(), station.name);
    if (station.nowPlayingUrl) {
        QPointer<StationManager> self(this);
        m_playlist->startPolling(*station.nowPlayingUrl, [self](std::optional<Song> song) {
            if (self)
                self->handleSong(song);
        });
    }
    publishNowPlaying(true);
    if (onPlayingStationChange)
        onPlayingStationChange(station);
}

void StationManager::toggleStation(const Station& station)
{
    if (station == m_currentStation && m_player->isPlaying())
        stopRadio();
    else
        playStation(station);
}

void StationManager::stopRadio()
{
    haltPlayback();
    updateRow([](SongRow& row) { row.enterStopped(); });
    publishNowPlaying(false);
    if (onPlayingStationChange)
        onPlayingStationChange(std::nullopt);
}

RemoteCommandTarget StationManager::remoteCommandTarget()
{
    const QPointer<StationManager> self(this);
    return {
        [self] { return self ? self->currentStation() : Station{}; },
        [self] { return self && self->player().isPlaying(); },
        [self](const Station& station) {
            if (self)
                self->playStation(station);
        },
        [self](const Station& station) {
            if (self)
                self->toggleStation(station);
        },
        [self] {
            if (self)
                self->stopRadio();
        },
    };
}

void StationManager::handleStreamTitle(const QString& text)
{
    const std::optional<Song> song = parseStreamTitle(text);
    if (!song)
        return; // a banner or anything else that names no song
    handleSong(song);
}

void StationManager::handleSong(const std::optional<Song>& song)
{
    const std::optional<Song> before = m_row.song;
    updateRow([&](SongRow& row) { row.setSong(song); });
    if (m_row.song == before)
        return; // a repeated song, or a repeated absence, is reported once
    if (m_row.song && onNewTrackID)
        onNewTrackID(*m_row.song);
    publishNowPlaying(true);
}

void StationManager::handleFailure()
{
    stopRadio();
}

void StationManager::handleAudioStarted()
{
    updateRow([](SongRow& row) { row.markAudioStarted(); });
}

void StationManager::updateRow(const std::function<void(SongRow&)>& mutation)
{
    const Label before = m_row.label();
    mutation(m_row);
    const Label after = m_row.label();
    if (after == before)
        return;
    if (onSongRowChange)
        onSongRowChange(after);
}

void StationManager::publishNowPlaying(bool isPlaying)
{
    velmora::publishNowPlaying(m_currentStation, m_row.song, isPlaying);
}

void StationManager::cancelPreviewTask()
{
    if (m_previewTask)
        m_previewTask->cancel();
    m_previewTask.reset();
}

void StationManager::startPreview()
{
    cancelPreviewTask();
    // A direct change: the label cannot change, so nothing is reported.
    if (m_row.phase == Phase::stopped)
        m_row.lookupStation = m_currentStation;
    else
        m_row.lookupStation.reset();
    if (!m_row.lookupStation)
        return; // a playing station's row is fed by its stream and its poll

    auto task = std::make_shared<PreviewTask>();
    m_previewTask = task;
    const Station station = m_currentStation;
    QPointer<StationManager> self(this);
    // The network work holds the task weakly, so the task and its transfer
    // never keep each other alive.
    std::weak_ptr<PreviewTask> weakTask = task;
    auto finish = [self, weakTask, station](const std::optional<Song>& song) {
        const auto task = weakTask.lock();
        if (!task || task->cancelled || !self)
            return;
        if (self->m_previewTask == task)
            self->m_previewTask.reset();
        // Only the row changes: a previewed song is neither reported as a new
        // track nor published, those follow the playing station.
        self->updateRow([&](SongRow& row) { row.applyLookup(song, station); });
    };

    if (station.nowPlayingUrl) {
        task->work = fetchNowPlaying(*station.nowPlayingUrl, finish);
    } else if (station.titleStreamUrl) {
        task->work = readStreamTitle(*station.titleStreamUrl, [finish](std::optional<QString> text) {
            finish(text ? parseStreamTitle(*text) : std::nullopt);
        });
    } else {
        const auto token = platform::Scheduler::shared().callSoon([finish] { finish(std::nullopt); });
        task->work = platform::Cancellable([token] { platform::Scheduler::shared().cancel(token); });
    }
}

void StationManager::endPreview()
{
    // On a later turn, so that a menu command delivered as the menu closes
    // (choosing the previewed station) is handled first and keeps its song.
    QPointer<StationManager> self(this);
    platform::Scheduler::shared().callSoon([self] {
        if (!self)
            return;
        self->cancelPreviewTask();
        self->updateRow([](SongRow& row) { row.endLookup(); });
    });
}

} // namespace velmora
