// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeNowPlayingCenter.h"

namespace velmora::test {

// Records info and state updates in one shared list, which keeps their order relative to each
// other, while info and state hold the latest value of each.
FakeNowPlayingCenter::FakeNowPlayingCenter() { install(this); }

FakeNowPlayingCenter::~FakeNowPlayingCenter() { install(nullptr); }

void FakeNowPlayingCenter::setNowPlayingInfo(const platform::NowPlayingInfo& newInfo)
{
    calls.append(newInfo);
    info = newInfo;
}

void FakeNowPlayingCenter::setPlaybackState(platform::PlaybackState newState)
{
    calls.append(newState);
    state = newState;
}

} // namespace velmora::test
