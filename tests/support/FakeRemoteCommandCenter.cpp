// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeRemoteCommandCenter.h"

namespace velmora::test {

// Handlers and enabled state live in plain lists that a test can read, and send runs a command's
// handlers at once, in the order they were added. A command is enabled until setEnabled puts it in
// the disabled list.
FakeRemoteCommandCenter::FakeRemoteCommandCenter() { install(this); }

FakeRemoteCommandCenter::~FakeRemoteCommandCenter() { install(nullptr); }

void FakeRemoteCommandCenter::addHandler(Command command, Handler handler)
{
    touched.append(command);
    handlers[command].append(std::move(handler));
}

void FakeRemoteCommandCenter::setEnabled(Command command, bool enabled)
{
    touched.append(command);
    // Removing first keeps at most one entry per command, so one enable undoes repeated disables.
    disabled.removeAll(command);
    if (!enabled)
        disabled.append(command);
}

bool FakeRemoteCommandCenter::send(Command command)
{
    if (!isEnabled(command))
        return false;
    // A copy: a handler may add handlers.
    const QList<Handler> list = handlers.value(command);
    for (const Handler& handler : list)
        handler();
    return !list.isEmpty();
}

} // namespace velmora::test
