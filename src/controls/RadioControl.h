// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmora::controls {

// The one control: a button, with a fixed look, that plays the last station or
// stops the radio.
class RadioControl {
public:
    static constexpr char bundleIdentifier[] = "app.velmora.Velmora.VelmoraControls";

    struct Configuration {
        QString kind;        // the bundle identifier + ".toggle"
        QString label;       // "Velmora"
        QString systemImage; // "radio"
        QString displayName; // "Play or Stop Radio"
        QString description; // "Plays the last station, or stops the radio."
        QString action;      // the intent the button runs
    };
    static Configuration configuration();

    // A press: the desktop (here the session bus, which starts Velmora when it
    // is not running) has Velmora perform its ToggleRadioIntent, and the
    // control's own intent runs. Returns false with `error` set when the
    // request could not be delivered.
    static bool press(QString* error);
};

} // namespace velmora::controls
