// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Cancellable.h"
#include "platform/PlatformService.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace velmora::platform {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QUrl url; // http or https; any other scheme fails
    HttpHeaders headers; // sent as given, beside the client's own
    // The longest wait for further data. Zero keeps the session's 15 seconds;
    // a longer value is cut to the session's, so no transfer waits longer.
    std::chrono::milliseconds timeout{0};
    // The longest the whole transfer may take, counted from this request,
    // however steadily data comes: past it the transfer is aborted and fails
    // as timed out. Zero keeps the session's 15 seconds; a longer value is
    // cut to the session's, so no transfer lasts longer.
    std::chrono::milliseconds deadline{0};
    // The most body bytes the client holds before handing them on; the
    // connection is not read further until they are. Zero means 64 KiB.
    qint64 readBufferSize = 0;
};

struct HttpHead {
    int statusCode = 0;
    HttpHeaders headers; // in the order received
    // The first value of a header; names compare case-insensitively.
    std::optional<QByteArray> header(const QByteArray& name) const;
};

struct HttpError {
    bool timedOut = false;
    QString message; // for the log
};

// What a streamed transfer reports, always on the main thread, never from
// inside the call that started it, and nothing at all after its cancel().
// `onHead` comes once, when the final response head is in (redirects are
// followed first); then `onData` for each run of body bytes as it arrives;
// then `onFinish` exactly once: absent for a body that ended normally, or the
// error (which may also come before any head). A status code such as 404 is
// not an error: its body is delivered like any other.
struct HttpStreamCallbacks {
    std::function<void(const HttpHead& head)> onHead;
    std::function<void(const QByteArray& data)> onData;
    std::function<void(const std::optional<HttpError>& error)> onFinish;
};

// The program's one HTTP session, `sharedSession`: made on first use on the
// main thread; no disk cache, no persistent cookies or credentials, a 15-second
// time-out for a stalled transfer and a 15-second deadline for the whole of
// one (on the Scheduler's clock), TLS certificates always verified. Cancelling
// a transfer aborts it at once, so the server stops sending.
class Http : public PlatformService<Http> {
public:
    static std::unique_ptr<Http> makeDefault();

    static constexpr std::chrono::milliseconds sessionTimeout{15000};
    static constexpr qint64 defaultReadBufferSize = 64 * 1024;

    virtual Cancellable stream(const HttpRequest& request, HttpStreamCallbacks callbacks) = 0;

    // A plain GET collecting the whole body. `onDone` gets the body (whatever
    // the status code), or absent on a transport error, a time-out or a body
    // larger than `maxBodyBytes`; it is not called after cancel().
    Cancellable get(const QUrl& url, std::function<void(std::optional<QByteArray> body)> onDone,
                    qint64 maxBodyBytes = 1024 * 1024);
};

inline Http& sharedSession() { return Http::shared(); }

} // namespace velmora::platform
