// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Preferences.h"

#include <QJsonObject>

namespace velmora::test {

// An in-memory preference store. Construct it in a test and it becomes the
// shared store until it goes out of scope.
class FakePreferences final : public platform::Preferences {
public:
    FakePreferences() { install(this); }
    ~FakePreferences() override { install(nullptr); }

    std::optional<QJsonValue> value(const QString& key) const override
    {
        const auto it = values.constFind(key);
        return it == values.constEnd() ? std::nullopt : std::optional<QJsonValue>(*it);
    }
    void setValue(const QString& key, const QJsonValue& value) override { values.insert(key, value); }
    void remove(const QString& key) override { values.remove(key); }

    QJsonObject values;
};

} // namespace velmora::test
