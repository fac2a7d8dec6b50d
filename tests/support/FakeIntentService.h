// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Intents.h"

namespace velmora::test {

// Delivery between processes that goes nowhere: records whether the center
// asked to be served, and answers every outside request as if no application
// ran. Installs itself for its lifetime.
class FakeIntentService final : public platform::IntentService {
public:
    FakeIntentService() { install(this); }
    ~FakeIntentService() override { install(nullptr); }

    bool serve(platform::IntentCenter& center) override
    {
        ++serveCalls;
        served = &center;
        return serveResult;
    }
    platform::IntentReply perform(const QString&, const QVariantMap&) override { return notRunning(); }
    platform::IntentReply performPhrase(const QString&) override { return notRunning(); }
    platform::IntentReply entities(const QString&, const std::optional<QString>&) override { return notRunning(); }
    platform::IntentReply shortcuts() override { return notRunning(); }
    bool waitForApplication(int) override { return false; }

    int serveCalls = 0;
    bool serveResult = true;
    platform::IntentCenter* served = nullptr;

private:
    static platform::IntentReply notRunning()
    {
        return platform::IntentReply::failure(platform::intent_errors::notRunning, QStringLiteral("not running"));
    }
};

} // namespace velmora::test
