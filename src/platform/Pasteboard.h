// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PlatformService.h"

#include <QString>

namespace velmora::platform {

// The desktop's general clipboard, plain text only.
class Pasteboard : public PlatformService<Pasteboard> {
public:
    static std::unique_ptr<Pasteboard> makeDefault();

    virtual void clearContents() = 0;
    virtual void setString(const QString& text) = 0;
    // The plain text on the clipboard now (empty when none).
    virtual QString string() const = 0;
};

} // namespace velmora::platform
