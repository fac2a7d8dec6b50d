// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeMediaPlayer.h"

namespace velmora::test {

// Gives each start a new stream id and lets a test send reports under the current id or an old
// one. Only reports for the current id change the rendering flag, but the callbacks get the others
// too.
platform::StreamId FakeMediaPlayer::play(const QUrl& url, bool observeTitles, const QString& name)
{
    current = ++m_generation;
    rendering = false;
    starts.append({url, observeTitles, current, name});
    return current;
}

void FakeMediaPlayer::stop()
{
    ++stops;
    // The generation counter is left alone, so a later play cannot repeat an old id.
    current = 0;
    rendering = false;
}

void FakeMediaPlayer::startRendering(platform::StreamId id)
{
    id = pick(id);
    if (id == current)
        rendering = true;
    if (onRendering)
        onRendering(id);
}

void FakeMediaPlayer::stall()
{
    rendering = false;
}

void FakeMediaPlayer::title(const QString& text, platform::StreamId id)
{
    if (onTitle)
        onTitle(pick(id), text);
}

void FakeMediaPlayer::fail(platform::StreamId id)
{
    id = pick(id);
    if (id == current)
        rendering = false;
    if (onFailure)
        onFailure(id);
}

std::unique_ptr<platform::MediaPlayer> FakeMediaPlayerService::createPlayer()
{
    auto player = std::make_unique<FakeMediaPlayer>();
    // A bare pointer: the caller owns the player, and the entry is usable only while that player
    // lives.
    players.append(player.get());
    return player;
}

} // namespace velmora::test
