// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Scheduler.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

namespace velmora::platform {

// The timed calls of a scheduler, by deadline and then by token, so that calls
// due together run in the order in which they were scheduled. The unit of the
// deadlines is the scheduler's own.
class DeadlineQueue {
public:
    using Token = Scheduler::Token;

    struct Due {
        std::int64_t deadline;
        std::function<void()> call;
    };

    void add(std::int64_t deadline, Token token, std::function<void()> call)
    {
        m_calls.emplace(Key{deadline, token}, std::move(call));
        m_deadlines.emplace(token, deadline);
    }

    // False when the token names no pending call.
    bool cancel(Token token)
    {
        const auto it = m_deadlines.find(token);
        if (it == m_deadlines.end())
            return false;
        m_calls.erase(Key{it->second, token});
        m_deadlines.erase(it);
        return true;
    }

    // The earliest call, taken out of the queue, when it is due by `now`. One
    // at a time: a call may schedule or cancel others.
    std::optional<Due> takeDue(std::int64_t now)
    {
        if (m_calls.empty() || m_calls.begin()->first.first > now)
            return std::nullopt;
        auto node = m_calls.extract(m_calls.begin());
        m_deadlines.erase(node.key().second);
        return Due{node.key().first, std::move(node.mapped())};
    }

    bool empty() const { return m_calls.empty(); }
    std::size_t size() const { return m_calls.size(); }
    // The earliest deadline; the queue must not be empty.
    std::int64_t earliest() const { return m_calls.begin()->first.first; }

    template <class F>
    void forEachDeadline(F&& f) const
    {
        for (const auto& entry : m_calls)
            f(entry.first.first);
    }

private:
    using Key = std::pair<std::int64_t, Token>;

    std::map<Key, std::function<void()>> m_calls;
    std::unordered_map<Token, std::int64_t> m_deadlines;
};

} // namespace velmora::platform
