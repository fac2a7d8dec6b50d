// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Pasteboard.h"

namespace velmora::platform::linux_ {

// The clipboard selection (not the primary selection) through QClipboard.
class ClipboardPasteboard final : public Pasteboard {
public:
    void clearContents() override;
    void setString(const QString& text) override;
    QString string() const override;
};

} // namespace velmora::platform::linux_
