// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Http.h"

#include <memory>

namespace velmora::platform {

// Looks up response headers and builds a whole-body GET on the streaming call. The stream
// callbacks and the returned handle share one heap state and one completion slot; whichever of
// oversize, finish or cancel comes first empties the slot, so the caller is told at most once.
std::optional<QByteArray> HttpHead::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

Cancellable Http::get(const QUrl& url, std::function<void(std::optional<QByteArray>)> onDone, qint64 maxBodyBytes)
{
    struct State {
        QByteArray body;
        bool tooLarge = false;
        Cancellable transfer;
    };
    auto state = std::make_shared<State>();
    auto done = std::make_shared<std::function<void(std::optional<QByteArray>)>>(std::move(onDone));

    HttpStreamCallbacks callbacks;
    callbacks.onData = [state, done, maxBodyBytes](const QByteArray& data) {
        if (state->tooLarge)
            return;
        // Checked before appending, so the kept body never passes the limit: with a limit of 10
        // and 8 bytes held, 2 more fit and 3 more give up.
        if (state->body.size() + data.size() > maxBodyBytes) {
            // An endless body (an audio stream at a record's address) would
            // never time out; give up instead of growing without bound.
            state->tooLarge = true;
            state->body.clear();
            state->transfer.cancel();
            if (auto call = std::exchange(*done, nullptr))
                call(std::nullopt);
            return;
        }
        state->body.append(data);
    };
    callbacks.onFinish = [state, done](const std::optional<HttpError>& error) {
        auto call = std::exchange(*done, nullptr);
        if (!call)
            return;
        if (error)
            call(std::nullopt);
        else
            call(std::move(state->body));
    };
    HttpRequest request;
    request.url = url;
    // stream reports nothing from inside this call, so the handle is stored before onData could
    // need it.
    state->transfer = stream(request, std::move(callbacks));
    return Cancellable([state, done] {
        *done = nullptr;
        state->transfer.cancel();
    });
}

} // namespace velmora::platform
