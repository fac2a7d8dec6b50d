// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Qt's strings as text in GoogleTest's failure messages, instead of bytes.
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[' << list.join(QLatin1String(", ")).toStdString() << ']';
}
