// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmora::platform {

// User-visible texts are Qt's id-based translations. Where a text is defined,
// the code names its id with qtTrId (or QT_TRID_NOOP where the id travels as
// data), with the English text in a "//%" comment and the translator's note
// in a "//:" comment before it:
//
//     //: Song row when no song is known
//     //% "Playlist not available"
//     title = qtTrId("playlist.not.available");
//
// Each id is defined in one place; a text shown in several places is a
// function or an id constant that the others call.
//
// lupdate collects them into translations/velmora_<language>.ts; the build
// compiles each with lrelease into the resources (":/translations"), together
// with an English catalogue made from the "//%" texts. The translators are
// installed as soon as the Q(Core)Application exists: English underneath,
// then the first of the user's interface languages (QLocale::uiLanguages(),
// so LANGUAGE=sk:en works) that has a catalogue, with Qt's own catalogue of
// that language where it is installed (key names). So every id that the
// sources define has at least its English text, in the application and the
// control alike, and the code carries no second copy of it; an id that no
// catalogue has shows the id itself.
class Strings {
public:
    // The text for an id that is known only at run time (defined with
    // QT_TRID_NOOP): a missing id shows the id itself.
    static QString text(const char* id);
    static QString text(const QString& id);

    // The language whose catalogue is in use: "en", "sk", "cs", ...
    static QString language();
    // Tests: use this language's catalogue; empty returns to the user's.
    static void setLanguage(const QString& language);
};

} // namespace velmora::platform
