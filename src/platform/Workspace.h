// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PlatformService.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace velmora::platform {

// Opening links in the desktop's applications.
class Workspace : public PlatformService<Workspace> {
public:
    static std::unique_ptr<Workspace> makeDefault();

    // The application that would open `url` (the desktop's default handler
    // for its scheme), by its desktop entry id; absent when none would.
    virtual std::optional<QString> applicationToOpen(const QUrl& url) = 0;

    // Hands `url` to the desktop to open in its application. The answer only
    // says whether the request was passed on, not whether anything opened.
    virtual bool openUrl(const QUrl& url) = 0;
};

} // namespace velmora::platform
