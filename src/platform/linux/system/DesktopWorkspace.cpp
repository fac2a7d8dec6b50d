// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/system/DesktopWorkspace.h"

#include <QDesktopServices>

#include <gio/gio.h>

namespace velmora::platform {

// Answers which application handles a link's scheme, without opening anything, and opens links
// through Qt.
std::unique_ptr<Workspace> Workspace::makeDefault() { return std::make_unique<linux_::DesktopWorkspace>(); }

namespace linux_ {

std::optional<QString> DesktopWorkspace::applicationToOpen(const QUrl& url)
{
    const QByteArray scheme = url.scheme().toLatin1();
    if (!url.isValid() || scheme.isEmpty())
        return std::nullopt;
    GAppInfo* app = g_app_info_get_default_for_uri_scheme(scheme.constData());
    if (!app)
        return std::nullopt;
    const char* id = g_app_info_get_id(app);
    // The id may be null, and then the name stands in. Both strings belong to the app object, so
    // the copy is made before the reference is dropped.
    QString name = QString::fromUtf8(id ? id : g_app_info_get_name(app));
    g_object_unref(app);
    return name;
}

bool DesktopWorkspace::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

} // namespace linux_
} // namespace velmora::platform
