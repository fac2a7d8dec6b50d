// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/FakeAlertSound.h"
#include "support/FakeHttp.h"
#include "support/FakeMediaPlayer.h"
#include "support/FakeNowPlayingCenter.h"
#include "support/FakePasteboard.h"
#include "support/FakePreferences.h"
#include "support/FakeRemoteCommandCenter.h"
#include "support/FakeScheduler.h"
#include "support/FakeStatusItem.h"
#include "support/FakeWorkspace.h"

namespace velmora::test {

// Every service a whole AppDelegate reaches for, as fakes, but the hot keys:
// those are what each fixture puts under test. Each fake is the shared service
// while the fixture lives.
struct AppDelegateFakes {
    FakePreferences prefs;
    FakeScheduler scheduler;
    FakeMediaPlayerService media;
    FakeNowPlayingCenter nowPlaying;
    FakeRemoteCommandCenter remote;
    FakeStatusBar statusBar;
    FakeHttp http;
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    FakeAlertSound alert;
};

} // namespace velmora::test
