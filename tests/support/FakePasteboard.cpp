// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakePasteboard.h"

namespace velmora::test {

// Each write changes the held text first and then logs itself, so tests can check both result and
// order.
void FakePasteboard::clearContents()
{
    contents.clear();
    operations << QStringLiteral("clear");
}

void FakePasteboard::setString(const QString& text)
{
    contents = text;
    operations << QStringLiteral("set:") + text;
}

} // namespace velmora::test
