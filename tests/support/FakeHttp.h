// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Http.h"

#include <memory>
#include <vector>

namespace velmora::test {

// Records every transfer and lets the test answer it when it likes.
// Construct it in a test and it becomes the shared HTTP session until it goes
// out of scope.
class FakeHttp final : public platform::Http {
public:
    struct Exchange {
        platform::HttpRequest request;
        platform::HttpStreamCallbacks callbacks;
        bool cancelled = false;
        bool finished = false;

        bool open() const { return !cancelled && !finished; }
        // Head, the body in one piece, then a normal end.
        void respond(int status, const QByteArray& body, const platform::HttpHeaders& headers = {});
        void fail(const QString& message = QStringLiteral("connection refused"));
    };

    FakeHttp() { install(this); }
    ~FakeHttp() override
    {
        // A transfer's callbacks hold what started it, which holds the
        // transfer: like a real session that goes away, drop them.
        for (const auto& exchange : exchanges)
            exchange->callbacks = {};
        install(nullptr);
    }

    platform::Cancellable stream(const platform::HttpRequest& request, platform::HttpStreamCallbacks callbacks) override;

    // Transfers neither finished nor cancelled.
    std::size_t openCount() const;
    Exchange& last() { return *exchanges.back(); }

    std::vector<std::shared_ptr<Exchange>> exchanges;
};

} // namespace velmora::test
