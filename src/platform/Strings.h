#pragma once

#include <QString>

namespace velmora::platform {

// User-visible texts, looked up by key in the string tables under
// resources/strings/*.json. Each table maps a key to its translator comment
// and its English, Slovak and Czech texts:
//
//   { "playlist.not.available": { "comment": "Song row when no song is known",
//                                 "en": "Not available", "sk": "...", "cs": "..." } }
//
// The language follows the user's locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG),
// falling back to English.
class Strings {
public:
    // Menu, window and now-playing texts: a missing key shows the key itself.
    static QString text(const char* key);
    static QString text(const QString& key);
    // Intent and control texts carry their English default.
    static QString text(const QString& key, const QString& defaultText);

    // "en", "sk" or "cs".
    static QString language();
    // Tests: force a language; empty returns to the locale's.
    static void setLanguage(const QString& language);
};

} // namespace velmora::platform
