#pragma once

#include <QString>

namespace velmora::platform {

// User-visible texts are Qt's id-based translations. Where a text is used,
// the code names its id with qtTrId (or QT_TRID_NOOP where the id travels as
// data), with the English text in a "//%" comment and the translator's note
// in a "//:" comment before it:
//
//     //: Song row when no song is known
//     //% "Playlist not available"
//     title = qtTrId("playlist.not.available");
//
// lupdate collects them into translations/velmora_<language>.ts; the build
// compiles each with lrelease into the resources (":/translations"), together
// with an English catalogue made from the "//%" texts. The translators are
// installed as soon as the Q(Core)Application exists: English underneath,
// then the first of the user's interface languages (QLocale::uiLanguages(),
// so LANGUAGE=sk:en works) that has a catalogue, with Qt's own catalogue of
// that language where it is installed (key names). A missing id shows the id.
class Strings {
public:
    // The text for an id that is known only at run time (defined with
    // QT_TRID_NOOP): a missing id shows the id itself.
    static QString text(const char* id);
    static QString text(const QString& id);
    // Intent and control texts carry their English default, shown when the
    // id has no text.
    static QString text(const QString& id, const QString& defaultText);

    // The language whose catalogue is in use: "en", "sk", "cs", ...
    static QString language();
    // Tests: use this language's catalogue; empty returns to the user's.
    static void setLanguage(const QString& language);
};

} // namespace velmora::platform
