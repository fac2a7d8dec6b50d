// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/Player.h"

#include "platform/Scheduler.h"

#include <QPointer>

namespace velmora {

using platform::StreamId;

Player::Player(QObject* parent)
    : QObject(parent)
    , m_stream(platform::MediaPlayerService::shared().createPlayer())
{
    // The platform player belongs to this object and dies with it, so its
    // reports can never reach a destroyed Player.
    m_stream->onFailure = [this](StreamId item) { handleFailure(item); };
    m_stream->onRendering = [this](StreamId item) { handleRendering(item); };
    m_stream->onTitle = [this](StreamId item, const QString& text) { handleTitle(item, text); };
}

Player::~Player() = default;

void Player::play(const QUrl& url, bool observeTitles, const QString& name)
{
    removeItemObservers();
    m_lastStreamTitle.reset();
    const StreamId item = m_stream->play(url, observeTitles, name);
    m_observedItem = item;
    m_titleItem = observeTitles ? item : 0;
    m_loadingItem = item;
}

void Player::stop()
{
    removeItemObservers();
    m_loadingItem = 0;
    m_titleItem = 0;
    m_stream->stop();
    m_lastStreamTitle.reset();
}

bool Player::isPlaying() const
{
    return m_stream->isPlaying();
}

void Player::removeItemObservers()
{
    m_observedItem = 0;
}

void Player::handleFailure(StreamId item)
{
    // Only the stream that is current and observed counts: a late report of
    // a replaced station must not stop the new one.
    if (item == 0 || item != m_observedItem || item != m_stream->currentStream())
        return;
    if (onFailure)
        onFailure();
}

void Player::handleRendering(StreamId item)
{
    QPointer<Player> self(this);
    platform::Scheduler::shared().callSoon([self, item] {
        if (!self || self->m_loadingItem == 0 || item != self->m_loadingItem)
            return;
        if (self->m_stream->currentStream() != self->m_loadingItem)
            return;
        if (!self->m_stream->isRendering())
            return;
        // Later stalls and resumptions of the same stream find no loading
        // item, so this fires once per play.
        self->m_loadingItem = 0;
        if (self->onAudioStarted)
            self->onAudioStarted();
    });
}

void Player::handleTitle(StreamId item, const QString& text)
{
    if (item == 0 || item != m_titleItem || item != m_stream->currentStream())
        return;
    // The text is taken up in a later turn of the main loop; by then the
    // stream may have been replaced, which the identity check drops.
    QPointer<Player> self(this);
    platform::Scheduler::shared().callSoon([self, item, text] {
        if (self)
            self->titleLoaded(item, text);
    });
}

void Player::titleLoaded(StreamId item, const QString& text)
{
    if (m_stream->currentStream() != item)
        return;
    const QString title = text.trimmed();
    if (title.isEmpty())
        return;
    if (m_lastStreamTitle && *m_lastStreamTitle == title)
        return;
    m_lastStreamTitle = title;
    if (onStreamTitle)
        onStreamTitle(title);
}

} // namespace velmora
