// SPDX-License-Identifier: GPL-3.0-or-later
// The "icy-metaint" header value as a metadata interval, against a plain
// reading of the rule: an optional sign, one or more ASCII digits and nothing
// else, a value that fits 64 bits and is above zero.

#include "support/FuzzCheck.h"
#include "trackinfo/StreamTitleReader.h"

#include <cstdint>
#include <limits>
#include <string>

using namespace velmora;

namespace {

// Decides on the digits as text, so that it shares no arithmetic with the
// parser: leading zeros dropped, then compared with the largest value by
// length and digit by digit.
std::optional<qint64> referenceInterval(const std::string& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    const std::string digits = value.substr(i);
    if (digits.empty())
        return std::nullopt;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    const size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos)
        return std::nullopt; // zero, whatever the sign
    if (negative)
        return std::nullopt;
    const std::string significant = digits.substr(firstNonZero);
    const std::string largest = std::to_string(std::numeric_limits<qint64>::max());
    if (significant.size() > largest.size() || (significant.size() == largest.size() && significant > largest))
        return std::nullopt;
    return std::stoll(significant);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray value(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<qint64> parsed = metadataIntervalFromHeader(value);
    const std::optional<qint64> expected = referenceInterval(value.toStdString());
    FUZZ_CHECK_MSG(parsed == expected,
                   QStringLiteral("value %1: parsed %2, expected %3")
                       .arg(fuzz::visible(QString::fromLatin1(value)),
                            parsed ? QString::number(*parsed) : QStringLiteral("absent"),
                            expected ? QString::number(*expected) : QStringLiteral("absent")));
    if (parsed) {
        FUZZ_CHECK(*parsed > 0);
        // Round trip: the canonical spelling, with and without "+", and with
        // leading zeros, reads back as the same interval.
        const QByteArray canonical = QByteArray::number(*parsed);
        FUZZ_CHECK(metadataIntervalFromHeader(canonical) == parsed);
        FUZZ_CHECK(metadataIntervalFromHeader("+" + canonical) == parsed);
        FUZZ_CHECK(metadataIntervalFromHeader("000" + canonical) == parsed);
        // Anything around it makes it unreadable.
        FUZZ_CHECK(!metadataIntervalFromHeader(" " + canonical));
        FUZZ_CHECK(!metadataIntervalFromHeader(canonical + " "));
        FUZZ_CHECK(!metadataIntervalFromHeader("-" + canonical));
    }
    return 0;
}
