// SPDX-License-Identifier: GPL-3.0-or-later
// HotKeyCenter loading its persisted combos ("hotKey.togglePlayback",
// "hotKey.showMenu") from the preferences, against a plain statement of the
// rules: a non-empty dictionary with integral "keyCode" (0 to 2^32 - 1) and
// "modifiers" (not negative; only the four modifier bits kept) and a string
// "characters"; a combo that cannot be registered (held elsewhere, or the
// other action's) is skipped; the stored entries are never touched; onChange
// comes once. Then each combo's dictionary form round-trips and its display
// text is checked, and clearing both leaves nothing registered or stored.
//
// Input: a flag byte. Raw (even): the rest is a JSON document whose members
// "t" and "s" become the two entries. Built (odd): each entry is chosen field
// by field (missing, or a number, string, bool, null, array of a chosen kind).

#include "shortcuts/HotKeyCenter.h"
#include "support/FakeHotKeys.h"
#include "support/FakePreferences.h"
#include "support/FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

using namespace velmora;

namespace {

constexpr quint64 modifierMask = 0x20000 | 0x40000 | 0x80000 | 0x100000;

std::optional<quint64> referenceNumber(const QJsonValue& v, double lowest, double highest)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (d != std::floor(d) || d < lowest || d > highest)
        return std::nullopt;
    return quint64(d);
}

std::optional<KeyCombo> referenceCombo(const std::optional<QJsonValue>& stored)
{
    if (!stored || !stored->isObject() || stored->toObject().isEmpty())
        return std::nullopt;
    const QJsonObject o = stored->toObject();
    const auto keyCode = referenceNumber(o.value(QLatin1String("keyCode")), 0, 4294967295.0);
    // Below 2^63: what a signed 64-bit value holds.
    const auto modifiers = referenceNumber(o.value(QLatin1String("modifiers")), 0, 9223372036854774784.0);
    const QJsonValue characters = o.value(QLatin1String("characters"));
    if (!keyCode || !modifiers || !characters.isString())
        return std::nullopt;
    return KeyCombo{qint64(*keyCode), *modifiers & modifierMask, characters.toString()};
}

QJsonValue builtField(FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange<int>(0, 9)) {
    case 0: return QJsonValue(QJsonValue::Undefined);
    case 1: return input.ConsumeIntegralInRange<qint64>(-2, 300);
    case 2: return double(input.ConsumeIntegral<qint64>());
    case 3: return input.ConsumeFloatingPoint<double>();
    case 4: return QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRandomLengthString(8)));
    case 5: return input.ConsumeBool();
    case 6: return QJsonValue(QJsonValue::Null);
    case 7: return QJsonArray{1};
    case 8: return double(input.ConsumeIntegralInRange<qint64>(0, 0x1fffff) | (input.ConsumeBool() ? 0x1e0000 : 0));
    default: return 4294967296.0 + input.ConsumeIntegralInRange<int>(-2, 2);
    }
}

std::optional<QJsonValue> builtEntry(FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: return std::nullopt;
    case 1: return QJsonValue(QStringLiteral("p"));
    case 2: return QJsonValue(QJsonObject{});
    default: break;
    }
    QJsonObject o;
    for (const char* key : {"keyCode", "modifiers", "characters"}) {
        const QJsonValue v = builtField(input);
        if (!v.isUndefined())
            o.insert(QLatin1String(key), v);
    }
    if (input.ConsumeBool()) // the usual shape, then spoilt above or not
        o.insert(QStringLiteral("characters"), QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRandomLengthString(4))));
    return QJsonValue(o);
}

QString describe(const std::optional<KeyCombo>& c)
{
    return c ? QStringLiteral("%1/%2/%3").arg(c->keyCode).arg(c->modifiers, 0, 16).arg(fuzz::visible(c->characters))
             : QStringLiteral("(none)");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    test::FakePreferences prefs;
    test::FakeHotKeys hotKeys;
    std::optional<QJsonValue> entries[2];
    if (!(data[0] & 1)) {
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
        const QJsonObject root = doc.object();
        if (root.contains(QLatin1String("t")))
            entries[0] = root.value(QLatin1String("t"));
        if (root.contains(QLatin1String("s")))
            entries[1] = root.value(QLatin1String("s"));
    } else {
        FuzzedDataProvider input(data + 1, size - 1);
        entries[0] = builtEntry(input);
        entries[1] = builtEntry(input);
        if (input.ConsumeBool()) // another application holds one combination
            hotKeys.heldElsewhere.insert({input.ConsumeIntegralInRange<quint32>(0, 300),
                                          HotKeyCenter::carbonModifiers(input.ConsumeIntegral<quint64>())});
    }
    for (size_t i = 0; i < allHotKeyActions.size(); ++i) {
        if (entries[i])
            prefs.values.insert(HotKeyCenter::preferenceKey(allHotKeyActions[i]), *entries[i]);
    }
    const QJsonObject stored = prefs.values;

    // What loading must give, action by action in their order.
    std::optional<KeyCombo> expected[2];
    for (size_t i = 0; i < 2; ++i) {
        expected[i] = referenceCombo(entries[i]);
        if (!expected[i])
            continue;
        const auto held = std::make_pair(quint32(expected[i]->keyCode), HotKeyCenter::carbonModifiers(expected[i]->modifiers));
        if (hotKeys.heldElsewhere.count(held) || (i == 1 && expected[0] && *expected[0] == *expected[1]))
            expected[i].reset();
    }

    HotKeyCenter center;
    int changes = 0;
    center.onChange = [&] { ++changes; };
    center.loadAndRegister();
    FUZZ_CHECK(changes == 1);
    FUZZ_CHECK(prefs.values == stored);
    for (size_t i = 0; i < 2; ++i) {
        const std::optional<KeyCombo> loaded = center.combo(allHotKeyActions[i]);
        const bool same = loaded.has_value() == expected[i].has_value()
                          && (!loaded || (*loaded == *expected[i] && loaded->characters == expected[i]->characters));
        FUZZ_CHECK_MSG(same, QStringLiteral("entry %1: loaded %2, expected %3")
                                 .arg(entries[i] ? QString::fromUtf8(QJsonDocument(QJsonArray{*entries[i]}).toJson(QJsonDocument::Compact))
                                                 : QStringLiteral("(none)"),
                                      describe(loaded), describe(expected[i])));
        if (!loaded)
            continue;
        FUZZ_CHECK(hotKeys.isRegistered(quint32(loaded->keyCode), HotKeyCenter::carbonModifiers(loaded->modifiers)));
        // The stored form reads back as the same combo, characters included.
        const auto back = HotKeyCenter::comboFromDictionary(HotKeyCenter::dictionaryFromCombo(*loaded));
        FUZZ_CHECK(back && *back == *loaded && back->characters == loaded->characters);
        // Display: the modifier names in their fixed order, then the key, joined by "+".
        const QString display = loaded->displayString();
        QString names;
        if (loaded->modifiers & 0x40000) names += QStringLiteral("Ctrl+");
        if (loaded->modifiers & 0x80000) names += QStringLiteral("Alt+");
        if (loaded->modifiers & 0x20000) names += QStringLiteral("Shift+");
        if (loaded->modifiers & 0x100000) names += QStringLiteral("Super+");
        const auto name = specialKeyNames().constFind(loaded->keyCode);
        FUZZ_CHECK(display == names + (name != specialKeyNames().constEnd() ? *name : loaded->characters.toUpper()));
    }
    FUZZ_CHECK(hotKeys.registrations.size() == size_t(bool(expected[0]) + bool(expected[1])));
    fuzz::show(describe(expected[0]) + u' ' + describe(expected[1]));

    // Clearing both: nothing registered, nothing stored for a loaded combo.
    for (size_t i = 0; i < 2; ++i) {
        FUZZ_CHECK(center.setCombo(std::nullopt, allHotKeyActions[i]));
        if (expected[i])
            FUZZ_CHECK(!prefs.values.contains(HotKeyCenter::preferenceKey(allHotKeyActions[i])));
    }
    FUZZ_CHECK(hotKeys.registrations.empty());
    FUZZ_CHECK(changes == 1 + int(bool(expected[0])) + int(bool(expected[1])));
    return 0;
}
