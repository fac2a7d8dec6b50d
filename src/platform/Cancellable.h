// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

namespace velmora::platform {

// A handle on asynchronous work that its caller may end early. Copies share
// the same work; dropping every copy does not stop it (the work ends by itself).
// What a cancelled piece of work still reports is documented where it is
// started.
class Cancellable {
public:
    Cancellable() = default; // names no work
    explicit Cancellable(std::function<void()> onCancel)
        : m_cancel(std::make_shared<std::function<void()>>(std::move(onCancel)))
    {
    }

    // Only the first call of any copy has an effect.
    void cancel()
    {
        if (!m_cancel || !*m_cancel)
            return;
        auto call = std::move(*m_cancel);
        *m_cancel = nullptr;
        call();
    }

    // Whether this handle names work that has not been cancelled through it.
    bool isCancellable() const { return m_cancel && *m_cancel; }

private:
    std::shared_ptr<std::function<void()>> m_cancel;
};

} // namespace velmora::platform
