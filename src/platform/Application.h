// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora::platform {

// The D-Bus name that the running application owns: one instance per session.
inline constexpr const char* applicationBusName = "app.velmora.Velmora";

// Why the last start of the application failed, as it told its standard error
// ("no X display …"); absent when the last start got going (or left nothing).
// A start records it before it exits, so that whoever started it (the command
// line, the session bus) can say why at once.
std::optional<QString> lastStartFailure();

// The desktop application's main routine. Creates the GUI application (on
// X11, or XWayland on a Wayland session), which keeps running when a window
// closes; makes sure this is the session's only instance (a second start
// prints one line and returns 0); then calls `launch`, keeps what it returns
// alive while the event loop runs, and returns the loop's exit status. The
// intents are reachable from before the bus name is owned; requests that come
// while `launch` runs are performed once it has returned. SIGTERM, SIGINT and
// SIGHUP end the event loop as Quit does (exit status 0); a second one while
// the program ends kills it at once.
using LaunchFunction = std::function<std::unique_ptr<QObject>()>;
int applicationMain(int argc, char** argv, const LaunchFunction& launch);

} // namespace velmora::platform
