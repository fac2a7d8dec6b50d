// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Workspace.h"

namespace velmora::platform::linux_ {

// GIO's MIME associations say which application handles a scheme
// (x-scheme-handler/<scheme>); QDesktopServices opens the link. Nothing passes
// through a shell.
class DesktopWorkspace final : public Workspace {
public:
    std::optional<QString> applicationToOpen(const QUrl& url) override;
    bool openUrl(const QUrl& url) override;
};

} // namespace velmora::platform::linux_
