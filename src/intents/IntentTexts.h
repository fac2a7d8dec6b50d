// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// The intents' titles by translation id, each text defined here once: the
// application's intents and shortcuts and the companion control name them.
// The control compiles Qt Core only, so this header holds nothing but ids.
namespace velmora::intent_texts {

//: Title of the intent and shortcut that plays a chosen station
//% "Play Station"
inline constexpr char playStation[] = QT_TRID_NOOP("intent.play.station");

//: Title of the intent and shortcut that plays the last station or stops the radio; also the name of the companion control
//% "Play or Stop Radio"
inline constexpr char toggleRadio[] = QT_TRID_NOOP("intent.toggle");

//: Title of the intent and shortcut that stops the radio
//% "Stop Radio"
inline constexpr char stopRadio[] = QT_TRID_NOOP("intent.stop");

//: Title of the intent and shortcut that opens the application's menu at its tray icon
//% "Open Menu"
inline constexpr char openMenu[] = QT_TRID_NOOP("intent.menu");

} // namespace velmora::intent_texts
