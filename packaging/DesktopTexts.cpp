// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the desktop entries and of the AppStream metainfo, here for
// lupdate alone (this file is not compiled). Their templates in resources/
// name each text by its id (Comment=@desktop.comment@); velmora-localize
// (packaging/localize.cpp) writes the English text and every finished
// translation of translations/ into the installed files.

//: Generic name of the program in the desktop's application menu
//% "Internet Radio"
QT_TRID_NOOP("desktop.generic.name");

//: Comment of the program in the desktop's application menu, and the one-line summary in software centres
//% "Slovak and Czech public radio in the tray"
QT_TRID_NOOP("desktop.comment");

//: Search words for the program in the desktop's application menu: words separated by semicolons, with a semicolon at the end
//% "radio;stream;music;"
QT_TRID_NOOP("desktop.keywords");

//: Search words for the companion control (Play or Stop Radio) in the desktop's application menu: words separated by semicolons, with a semicolon at the end
//% "radio;play;stop;Velmora;"
QT_TRID_NOOP("desktop.control.keywords");

//: Software centres: the first paragraph of the program's description
//% "Velmora plays the live streams of fourteen public radio stations, seven Slovak and seven Czech, from an icon in the desktop's tray, and shows the song that is on air."
QT_TRID_NOOP("metainfo.description");

//: Software centres: one item of the program's list of features
//% "Start, stop and switch stations from the tray menu, from two global keyboard shortcuts and from the media keys"
QT_TRID_NOOP("metainfo.feature.controls");

//: Software centres: one item of the program's list of features
//% "The song on air in the menu and in the desktop's now-playing display, with an optional notification for each new song"
QT_TRID_NOOP("metainfo.feature.song");

//: Software centres: one item of the program's list of features
//% "Copy the song, or search it on Spotify"
QT_TRID_NOOP("metainfo.feature.copy");

//: Software centres: one item of the program's list of features
//% "Normal or high stream quality"
QT_TRID_NOOP("metainfo.feature.quality");

//: Software centres: one item of the program's list of features
//% "Commands for scripts and voice assistants: play a station, stop, toggle, and print the song on air"
QT_TRID_NOOP("metainfo.feature.commands");

//: Software centres: one item of the program's list of features
//% "A companion launcher that plays the last station or stops the radio"
QT_TRID_NOOP("metainfo.feature.control");

//: Software centres: the caption of the screenshot of the menu
//% "The tray menu with a station playing and its song"
QT_TRID_NOOP("metainfo.screenshot.menu");
