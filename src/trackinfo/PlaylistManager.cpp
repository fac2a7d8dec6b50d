// SPDX-License-Identifier: GPL-3.0-or-later
#include "trackinfo/PlaylistManager.h"

#include "platform/Http.h"
#include "platform/Scheduler.h"
#include "trackinfo/SongText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace velmora {
namespace {

// A member that may be missing or null; any other type than a string makes
// the whole record undecodable.
bool optionalString(const QJsonObject& object, const QString& key, std::optional<QString>& out)
{
    // A missing key reads as undefined and a JSON null as null; both count as absent, not as an
    // error.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    // A number or an object, for example, ends here with `out` untouched.
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

} // namespace

std::optional<Song> songFromNowPlaying(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    // Without a "data" member the value is undefined, which the object check below turns away too.
    const QJsonValue data = document.object().value(QStringLiteral("data"));
    if (!data.isObject())
        return std::nullopt;
    const QJsonObject item = data.toObject();
    const QJsonValue status = item.value(QStringLiteral("status"));
    if (!status.isString())
        return std::nullopt;
    std::optional<QString> interpret;
    std::optional<QString> track;
    if (!optionalString(item, QStringLiteral("interpret"), interpret)
        || !optionalString(item, QStringLiteral("track"), track))
        return std::nullopt;

    if (status.toString() != QLatin1String("onair"))
        return std::nullopt;
    if (!interpret || !track)
        return std::nullopt;
    // Both names are made fit to show before anything else looks at them.
    TitleAndVersion split = splitVersion(cleanedSongText(*track));
    // The track "Song (Radio Edit)" ends up as "Song" with no version, while "Song (Live)" keeps
    // "Live".
    if (split.version && isDroppedVersion(*split.version))
        split.version.reset();
    Song song{cleanedSongText(*interpret), split.title, split.version};
    if (song.hasNoText())
        return std::nullopt; // e.g. an empty interpret with the track «(Radio Edit)»
    return song;
}

platform::Cancellable fetchNowPlaying(const QUrl& url, std::function<void(std::optional<Song>)> onResult)
{
    // Shared by the transfer's callback and the cancel handler. Whichever runs first takes the
    // function out and leaves null, so the other finds nothing to call.
    auto done = std::make_shared<std::function<void(std::optional<Song>)>>(std::move(onResult));
    platform::Cancellable transfer = platform::sharedSession().get(url, [done](std::optional<QByteArray> body) {
        // Emptied before the call, so a cancel() made from inside onResult cannot deliver a second
        // time.
        auto call = std::exchange(*done, nullptr);
        if (call)
            call(body ? songFromNowPlaying(*body) : std::nullopt);
    });
    return platform::Cancellable([done, transfer]() mutable {
        transfer.cancel();
        // Put off to a later turn so that onResult never runs inside cancel(); the caller may
        // still be changing its own state there.
        if (auto call = std::exchange(*done, nullptr))
            platform::Scheduler::shared().callSoon([call = std::move(call)] { call(std::nullopt); });
    });
}

// One poll's loop: fetch, deliver, sleep, again. Every step first checks that
// the poll still runs; stopping cancels whichever step is pending.
struct PlaylistManager::Poll : std::enable_shared_from_this<Poll> {
    QUrl url;
    std::function<void(std::optional<Song>)> onSong;
    // Never set back to false; a restart makes a new Poll.
    bool cancelled = false;
    platform::Cancellable fetch;
    platform::Scheduler::Token sleep = 0;

    void runFetch()
    {
        if (cancelled)
            return;
        // The sleep that led here has fired, so its token must not be cancelled later.
        sleep = 0;
        // The callbacks hold the poll weakly: it owns the fetch, and a strong reference would let
        // the two keep each other alive.
        std::weak_ptr<Poll> weak = weak_from_this();
        fetch = fetchNowPlaying(url, [weak](std::optional<Song> song) {
            // The strong reference keeps the poll alive through the delivery, even if the receiver
            // stops it and the manager lets go of it.
            auto self = weak.lock();
            if (!self || self->cancelled)
                return;
            self->fetch = {};
            // A copy: the receiver may stop or restart the poll from here.
            if (auto deliver = self->onSong)
                deliver(std::move(song));
            // Checked again because the receiver may have stopped the poll during delivery;
            // cancel() has then already run and would miss a sleep scheduled now.
            if (self->cancelled)
                return;
            // The interval counts from the end of delivery, so a fetch that takes 2 seconds puts
            // the next one about 32 seconds after the start of this one.
            self->sleep = platform::Scheduler::shared().callAfter(pollInterval, [weak] {
                if (auto poll = weak.lock())
                    poll->runFetch();
            });
        });
    }

    void cancel()
    {
        // Set before the fetch is cancelled, since that cancellation still sends an absent result
        // on a later turn, which must not reach the receiver.
        cancelled = true;
        // Also releases whatever the receiver's function captured.
        onSong = nullptr;
        fetch.cancel();
        platform::Scheduler::shared().cancel(std::exchange(sleep, 0));
    }
};

PlaylistManager::PlaylistManager() = default;

PlaylistManager::~PlaylistManager() { stopPolling(); }

void PlaylistManager::startPolling(const QUrl& url, std::function<void(std::optional<Song>)> onSong)
{
    stopPolling();
    // Has to be owned by a shared_ptr before runFetch(), which takes a weak reference to itself.
    task = std::make_shared<Poll>();
    task->url = url;
    task->onSong = std::move(onSong);
    task->runFetch();
}

void PlaylistManager::stopPolling()
{
    // The member is emptied first, so isPolling() is already false while the poll is being
    // cancelled, and a second stop does nothing.
    if (auto poll = std::exchange(task, nullptr))
        poll->cancel();
}

} // namespace velmora
