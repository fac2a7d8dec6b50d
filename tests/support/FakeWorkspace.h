// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Workspace.h"

#include <QList>
#include <QMap>

namespace velmora::test {

// Records opened links and answers the handler question from a table of
// schemes. Construct it in a test and it becomes the shared workspace until it
// goes out of scope.
class FakeWorkspace final : public platform::Workspace {
public:
    FakeWorkspace() { install(this); }
    ~FakeWorkspace() override { install(nullptr); }

    std::optional<QString> applicationToOpen(const QUrl& url) override
    {
        asked.append(url);
        const auto it = handlers.constFind(url.scheme());
        return it == handlers.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }

    QMap<QString, QString> handlers; // scheme → desktop entry id
    QList<QUrl> asked;
    QList<QUrl> opened;
};

} // namespace velmora::test
