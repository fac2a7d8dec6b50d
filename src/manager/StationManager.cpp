#include "manager/StationManager.h"

#include "media/NowPlaying.h"
#include "platform/Preferences.h"
#include "playback/Player.h"

#include <QPointer>

namespace velmora {

struct StationManager::PreviewTask {
    bool cancelled = false;
};

StationManager::StationManager(QObject* parent)
    : QObject(parent)
    , m_currentStation(rememberedStation())
    , m_player(std::make_unique<Player>())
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

StationManager::~StationManager() = default;

void StationManager::haltPlayback()
{
    cancelPreviewTask();
    m_player->stop();
}

void StationManager::playStation(const Station& station)
{
    haltPlayback();
    m_currentStation = station;
    platform::Preferences::shared().setString(QStringLiteral("lastStation"), station.id);
    updateRow([&](SongRow& row) { row.enterLoading(station); });
    const QUrl url = streamUrlForQuality(station, storedQuality());
    m_player->play(url, !station.nowPlayingUrl.has_value());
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

void StationManager::handleStreamTitle(const QString& text)
{
    const std::optional<Song> song = parseStreamTitle(text);
    if (!song)
        return;
    handleSong(song);
}

void StationManager::handleSong(const std::optional<Song>& song)
{
    const std::optional<Song> before = m_row.song;
    updateRow([&](SongRow& row) { row.setSong(song); });
    if (m_row.song == before)
        return;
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
        m_previewTask->cancelled = true;
    m_previewTask.reset();
}

void StationManager::startPreview()
{
}

void StationManager::endPreview()
{
}

void StationManager::finishLookup(const Station&, const std::optional<Song>&)
{
}

} // namespace velmora
