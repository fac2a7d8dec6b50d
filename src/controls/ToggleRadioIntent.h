// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmora::controls {

// The control's declaration of the application's intent of the same name and
// kind (an audio-playback intent without parameters). Performing it here does
// nothing: the desktop performs the application's intent of this name, in the
// application, which toggles the radio.
class ToggleRadioIntent {
public:
    static constexpr char name[] = "ToggleRadioIntent";
    static constexpr bool isAudioPlaybackIntent = true;
    // "Play or Stop Radio"
    static QString title();

    // Touches nothing and always succeeds.
    bool perform() const;
};

} // namespace velmora::controls
