// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Preferences.h"

#include <QJsonObject>

#include <cmath>

namespace velmora::platform {

// Narrows the store's untyped JSON values to optional typed ones. The readers fetch through the
// virtual value() and answer nullopt both for a missing key and for another JSON type, so a caller
// cannot tell the two apart. Nothing is converted: the string "1" does not read as an integer.
std::optional<QString> Preferences::string(const QString& key) const
{
    auto v = value(key);
    if (!v || !v->isString())
        return std::nullopt;
    return v->toString();
}

std::optional<bool> Preferences::boolean(const QString& key) const
{
    auto v = value(key);
    if (!v || !v->isBool())
        return std::nullopt;
    return v->toBool();
}

std::optional<qint64> Preferences::integer(const QString& key) const
{
    auto v = value(key);
    if (!v || !v->isDouble())
        return std::nullopt;
    const double d = v->toDouble();
    // Beyond 2^53 a double no longer holds every integer exactly.
    constexpr double limit = 9007199254740992.0;
    // The range check also keeps the cast below defined, as a double outside qint64 has no valid
    // conversion; 2^53 itself still passes.
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > limit)
        return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<QVariantMap> Preferences::dictionary(const QString& key) const
{
    auto v = value(key);
    if (!v || !v->isObject())
        return std::nullopt;
    return v->toObject().toVariantMap();
}

void Preferences::setDictionary(const QString& key, const QVariantMap& v)
{
    setValue(key, QJsonObject::fromVariantMap(v));
}

} // namespace velmora::platform
