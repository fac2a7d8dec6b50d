// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/bus/MprisNowPlayingCenter.h"

#include "platform/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace velmora::platform {

// Passes the now-playing record and the playback state to the shared MprisPlayer, which announces
// changes on the bus. Artwork is first turned into a file URL by artUrlFor, which remembers the
// last artwork and its URL, so repeated updates with the same artwork write nothing.
std::unique_ptr<NowPlayingCenter> NowPlayingCenter::makeDefault()
{
    return std::make_unique<linux_::MprisNowPlayingCenter>();
}

} // namespace velmora::platform

namespace velmora::platform::linux_ {

MprisNowPlayingCenter::MprisNowPlayingCenter(QString artworkPath)
    : m_player(MprisPlayer::shared()), m_artworkPath(std::move(artworkPath))
{
    if (m_artworkPath.isEmpty()) {
        m_artworkPath = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
            + QStringLiteral("/velmora/artwork.png");
    }
}

void MprisNowPlayingCenter::setNowPlayingInfo(const NowPlayingInfo& info)
{
    m_player->setRecord(info.title, info.artist, artUrlFor(info.artwork));
}

void MprisNowPlayingCenter::setPlaybackState(PlaybackState state) { m_player->setPlaybackState(state); }

QString MprisNowPlayingCenter::artUrlFor(const std::shared_ptr<const MediaArtwork>& artwork)
{
    if (!artwork)
        return {};
    // The artwork is immutable: the file written for it stays right.
    if (artwork == m_writtenArtwork)
        return m_writtenUrl;
    // Recorded before writing, with the URL cleared, so a failed write is neither retried nor
    // logged again for this artwork. Holding the pointer also keeps its address from being reused,
    // which the comparison above relies on.
    m_writtenArtwork = artwork;
    m_writtenUrl.clear();

    const QImage image = artwork->imageForSize(artwork->bounds());
    QDir().mkpath(QFileInfo(m_artworkPath).absolutePath());
    QSaveFile file(m_artworkPath);
    // The checks run in order and stop at the first failure; without a commit, QSaveFile leaves an
    // existing file untouched.
    if (image.isNull() || !file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        qCWarning(lcVelmora).noquote() << "Cannot write the now-playing artwork to" << m_artworkPath
                                       << "; the desktop shows none";
        return {};
    }
    m_writtenUrl = QUrl::fromLocalFile(QFileInfo(m_artworkPath).absoluteFilePath()).toString();
    return m_writtenUrl;
}

} // namespace velmora::platform::linux_
