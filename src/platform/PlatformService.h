// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

namespace velmora::platform {

// Every platform service is an abstract interface with one shared instance,
// like the desktop services it stands for. The program uses the Linux
// implementation, made on first use by the interface's `makeDefault()` (defined
// under src/platform/linux/); tests install a fake before the first use.
//
//   class Foo : public PlatformService<Foo> {
//   public:
//       static std::unique_ptr<Foo> makeDefault();
//       ...
//   };
//
// All services are used on the main thread only.
template <class Interface>
class PlatformService {
public:
    virtual ~PlatformService() = default;

    static Interface& shared()
    {
        if (!installed()) {
            owned() = Interface::makeDefault();
            installed() = owned().get();
        }
        return *installed();
    }

    // Replaces the shared instance (not owned); nullptr returns to the default.
    static void install(Interface* service)
    {
        installed() = service;
        if (!service)
            owned().reset();
    }

private:
    static Interface*& installed()
    {
        static Interface* instance = nullptr;
        return instance;
    }
    static std::unique_ptr<Interface>& owned()
    {
        static std::unique_ptr<Interface> instance;
        return instance;
    }
};

// Installs a service for the lifetime of a scope (tests).
template <class Interface>
class ScopedService {
public:
    explicit ScopedService(Interface& service) { Interface::install(&service); }
    ~ScopedService() { Interface::install(nullptr); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;
};

} // namespace velmora::platform
