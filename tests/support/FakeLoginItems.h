// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/LoginItems.h"

#include <QStringList>

namespace velmora::test {

// An in-memory login-item registration that becomes the shared one while it
// lives. `calls` lists every request in order ("register", "unregister",
// "unregisterHelper <id>", "openSettings"); `failWith` makes requests fail;
// `statusAfterRegister` is what a successful registration leads to.
class FakeLoginItems final : public platform::LoginItems {
public:
    FakeLoginItems() { install(this); }
    ~FakeLoginItems() override { install(nullptr); }

    Status status() override { return current; }

    Result registerApp() override
    {
        calls << QStringLiteral("register");
        if (!failWith.isEmpty())
            return Result::failure(failWith);
        current = statusAfterRegister;
        return Result::success();
    }

    Result unregisterApp() override
    {
        calls << QStringLiteral("unregister");
        if (!failWith.isEmpty())
            return Result::failure(failWith);
        current = Status::notRegistered;
        return Result::success();
    }

    Result unregisterHelper(const QString& identifier) override
    {
        calls << QStringLiteral("unregisterHelper ") + identifier;
        return failWith.isEmpty() ? Result::success() : Result::failure(failWith);
    }

    void openLoginItemsSettings() override { calls << QStringLiteral("openSettings"); }

    Status current = Status::notRegistered;
    Status statusAfterRegister = Status::enabled;
    QString failWith;
    QStringList calls;
};

} // namespace velmora::test
