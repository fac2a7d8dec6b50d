// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PlatformService.h"

#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace velmora::platform {

// The per-user preference store. Reads are typed: a value stored with another
// type reads as absent. Every write is persisted before the call returns.
class Preferences : public PlatformService<Preferences> {
public:
    static std::unique_ptr<Preferences> makeDefault();

    virtual std::optional<QJsonValue> value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QJsonValue& value) = 0;
    virtual void remove(const QString& key) = 0;

    bool contains(const QString& key) const { return value(key).has_value(); }
    std::optional<QString> string(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    // Integral JSON numbers only; 1.5 or 1e300 read as absent.
    std::optional<qint64> integer(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;

    void setString(const QString& key, const QString& v) { setValue(key, v); }
    void setBoolean(const QString& key, bool v) { setValue(key, v); }
    void setInteger(const QString& key, qint64 v) { setValue(key, v); }
    void setDictionary(const QString& key, const QVariantMap& v);
};

} // namespace velmora::platform
