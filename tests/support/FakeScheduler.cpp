#include "support/FakeScheduler.h"

#include <cmath>

namespace velmora::test {

FakeScheduler::FakeScheduler() { install(this); }

FakeScheduler::~FakeScheduler() { install(nullptr); }

platform::Scheduler::Token FakeScheduler::callAfter(std::chrono::milliseconds delay, std::function<void()> callback)
{
    const Token token = m_next++;
    const std::int64_t deadline = m_nowMs + std::max<std::int64_t>(0, delay.count());
    m_timers.emplace(Key{deadline, token}, std::move(callback));
    m_deadlines.emplace(token, deadline);
    return token;
}

platform::Scheduler::Token FakeScheduler::callSoon(std::function<void()> callback)
{
    const Token token = m_next++;
    m_soon.emplace(token, std::move(callback));
    return token;
}

void FakeScheduler::cancel(Token token)
{
    if (m_soon.erase(token))
        return;
    const auto it = m_deadlines.find(token);
    if (it == m_deadlines.end())
        return;
    m_timers.erase(Key{it->second, token});
    m_deadlines.erase(it);
}

void FakeScheduler::runSoon()
{
    while (!m_soon.empty()) {
        auto node = m_soon.extract(m_soon.begin());
        node.mapped()();
    }
}

void FakeScheduler::advance(double seconds)
{
    const std::int64_t target = m_nowMs + std::llround(std::max(0.0, seconds) * 1000.0);
    runSoon();
    while (!m_timers.empty() && m_timers.begin()->first.first <= target) {
        auto node = m_timers.extract(m_timers.begin());
        m_deadlines.erase(node.key().second);
        m_nowMs = std::max(m_nowMs, node.key().first);
        node.mapped()();
        runSoon();
    }
    m_nowMs = target;
}

std::vector<double> FakeScheduler::pendingDeadlines() const
{
    std::vector<double> out;
    for (const auto& [key, call] : m_timers)
        out.push_back(double(key.first) / 1000.0);
    return out;
}

} // namespace velmora::test
