#pragma once

#include "platform/Http.h"

#include <QNetworkAccessManager>
#include <QPointer>

#include <memory>

class QObject;

namespace velmora::platform::linux_ {

// The HTTP service on Qt Network: one QNetworkAccessManager for the whole run.
class QtHttp final : public Http {
public:
    QtHttp();
    ~QtHttp() override;

    Cancellable stream(const HttpRequest& request, HttpStreamCallbacks callbacks) override;

    // Made on first use; lives as long as the service.
    QNetworkAccessManager& session();

private:
    std::unique_ptr<QObject> m_context;
    QPointer<QNetworkAccessManager> m_session;
};

} // namespace velmora::platform::linux_
