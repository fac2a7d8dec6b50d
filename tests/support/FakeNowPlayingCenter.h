// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/NowPlayingCenter.h"

#include <QList>

#include <optional>
#include <variant>

namespace velmora::test {

// Keeps every record and state it is given, in order. Construct it in a test
// and it becomes the shared centre until it goes out of scope.
class FakeNowPlayingCenter final : public platform::NowPlayingCenter {
public:
    using Call = std::variant<platform::NowPlayingInfo, platform::PlaybackState>;

    FakeNowPlayingCenter();
    ~FakeNowPlayingCenter() override;

    void setNowPlayingInfo(const platform::NowPlayingInfo& info) override;
    void setPlaybackState(platform::PlaybackState state) override;

    // Every call, records and states interleaved as they came.
    QList<Call> calls;
    std::optional<platform::NowPlayingInfo> info;
    std::optional<platform::PlaybackState> state;
};

} // namespace velmora::test
