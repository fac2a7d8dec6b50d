// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every fuzz target shares: a check that stops the run with the failed
// property (libFuzzer then writes the input as a crash file), quiet logging,
// and readable forms of texts for the failure message.

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace velmora::fuzz {

[[noreturn]] inline void fail(const char* file, int line, const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "\n%s:%d: property failed: %s\n", file, line, what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.toUtf8().constData());
    std::abort();
}

// A text with every code unit outside printable ASCII as \uXXXX, so that a
// failure message shows exactly what was compared.
inline QString visible(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return u'«' + out + u'»';
}

inline QString visible(const std::optional<QString>& text) { return text ? visible(*text) : QStringLiteral("(absent)"); }

// With VELMORA_FUZZ_SHOW set, a target prints what it made of each input:
// for looking at a corpus (fuzz_x corpus/x/* runs each file once).
inline void show(const QString& text)
{
    static const bool wanted = qEnvironmentVariableIsSet("VELMORA_FUZZ_SHOW");
    if (wanted)
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// The program logs what it refuses (a corrupt preference file, a bad base
// address); at hundreds of thousands of inputs a second that is only noise.
inline void quietLogging() { QLoggingCategory::setFilterRules(QStringLiteral("*=false")); }

} // namespace velmora::fuzz

#define FUZZ_CHECK(condition) \
    do { \
        if (!(condition)) \
            ::velmora::fuzz::fail(__FILE__, __LINE__, #condition); \
    } while (false)

#define FUZZ_CHECK_MSG(condition, detail) \
    do { \
        if (!(condition)) \
            ::velmora::fuzz::fail(__FILE__, __LINE__, #condition, (detail)); \
    } while (false)
