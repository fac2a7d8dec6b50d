// SPDX-License-Identifier: GPL-3.0-or-later
// The platform services that the fuzzed code links against but never uses:
// reaching one means a target forgot to install its fake, which is a fault of
// the target, reported as such.

#include "platform/HotKeys.h"
#include "platform/Http.h"
#include "platform/Intents.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <cstdio>
#include <cstdlib>

namespace velmora::platform {
namespace {

[[noreturn]] void unavailable(const char* service)
{
    std::fprintf(stderr, "fuzz target reached the %s service, which fuzzing does not provide\n", service);
    std::abort();
}

} // namespace

std::unique_ptr<Http> Http::makeDefault() { unavailable("HTTP"); }
std::unique_ptr<Scheduler> Scheduler::makeDefault() { unavailable("scheduler"); }
std::unique_ptr<Workspace> Workspace::makeDefault() { unavailable("workspace"); }
std::unique_ptr<HotKeys> HotKeys::makeDefault() { unavailable("hot-key"); }
std::unique_ptr<IntentService> IntentService::makeDefault() { unavailable("intent"); }

} // namespace velmora::platform
