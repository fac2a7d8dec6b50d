// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeHttp.h"

namespace velmora::test {

// Plays a transfer's answer synchronously through the callbacks that stream stored in the
// exchange. Cancelled and finished are the shared state: once either is set, respond and fail do
// nothing.
void FakeHttp::Exchange::respond(int status, const QByteArray& body, const platform::HttpHeaders& headers)
{
    if (!open())
        return;
    platform::HttpHead head;
    head.statusCode = status;
    head.headers = headers;
    // Each callback may cancel the transfer; nothing follows once it has.
    if (callbacks.onHead)
        callbacks.onHead(head);
    // Checked again because onHead may have cancelled; an empty body gives no onData call at all.
    if (open() && !body.isEmpty() && callbacks.onData)
        callbacks.onData(body);
    if (!open())
        return;
    // Set before the callback, so that onFinish already sees a closed exchange and cannot end it
    // twice.
    finished = true;
    if (callbacks.onFinish)
        callbacks.onFinish(std::nullopt);
}

void FakeHttp::Exchange::fail(const QString& message)
{
    if (!open())
        return;
    finished = true;
    if (callbacks.onFinish)
        callbacks.onFinish(platform::HttpError{false, message});
}

platform::Cancellable FakeHttp::stream(const platform::HttpRequest& request, platform::HttpStreamCallbacks callbacks)
{
    auto exchange = std::make_shared<Exchange>();
    exchange->request = request;
    exchange->callbacks = std::move(callbacks);
    exchanges.push_back(exchange);
    // The cancel action shares ownership of the exchange, so its flag stays valid to write.
    return platform::Cancellable([exchange] { exchange->cancelled = true; });
}

std::size_t FakeHttp::openCount() const
{
    std::size_t n = 0;
    for (const auto& e : exchanges)
        n += e->open() ? 1 : 0;
    return n;
}

} // namespace velmora::test
