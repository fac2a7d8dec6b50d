#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace velmora::platform {

// The D-Bus name that the running application owns: one instance per session.
inline constexpr const char* applicationBusName = "app.velmora.Velmora";

// The desktop application's main routine. Creates the GUI application (on
// X11, or XWayland on a Wayland session), which keeps running when a window
// closes; makes sure this is the session's only instance (a second start
// prints one line and returns 0); then calls `launch`, keeps what it returns
// alive while the event loop runs, and returns the loop's exit status. The
// intents are reachable from before the bus name is owned; requests that come
// while `launch` runs are performed once it has returned.
using LaunchFunction = std::function<std::unique_ptr<QObject>()>;
int applicationMain(int argc, char** argv, const LaunchFunction& launch);

} // namespace velmora::platform
