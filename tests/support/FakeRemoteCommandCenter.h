// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/RemoteCommandCenter.h"

#include <QHash>
#include <QList>

namespace velmora::test {

// Keeps the installed handlers and lets a test send commands as the desktop
// would. Construct it in a test and it becomes the shared centre until it
// goes out of scope.
class FakeRemoteCommandCenter final : public platform::RemoteCommandCenter {
public:
    FakeRemoteCommandCenter();
    ~FakeRemoteCommandCenter() override;

    void addHandler(Command command, Handler handler) override;
    void setEnabled(Command command, bool enabled) override;

    // Runs the command's handlers as the desktop would; false when the command
    // is disabled or has none (nothing ran).
    bool send(Command command);

    bool isEnabled(Command command) const { return !disabled.contains(command); }
    qsizetype handlerCount(Command command) const { return handlers.value(command).size(); }

    QHash<Command, QList<Handler>> handlers;
    QList<Command> disabled;
    // Every addHandler and setEnabled call, in order.
    QList<Command> touched;
};

} // namespace velmora::test
