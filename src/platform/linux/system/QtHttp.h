// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Http.h"
#include "platform/linux/system/HttpWire.h"

#include <memory>

class QObject;

namespace velmora::platform::linux_ {

// Redirects followed for one request.
inline constexpr int maxRedirects = 10;

// The HTTP service: a small HTTP/1.1 client of its own on Qt's sockets
// (QSslSocket for https, certificates always verified), one connection per
// transfer, closed when the transfer ends. Its own client rather than
// QNetworkAccessManager, because that one reads a response head in a thread of
// its own without any bound and cannot be stopped before the head ends: a
// server that sends header lines for ever kept a transfer (and its growing
// memory) alive past its deadline and past its cancellation. Here every byte
// is read on the main thread, each head and chunk line is bounded, and the
// deadline or a cancel() closes the socket on the spot.
class QtHttp final : public Http {
public:
    QtHttp();
    ~QtHttp() override;

    Cancellable stream(const HttpRequest& request, HttpStreamCallbacks callbacks) override;

private:
    std::unique_ptr<QObject> m_context;
};

} // namespace velmora::platform::linux_
