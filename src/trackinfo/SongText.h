// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace velmora {

// The longest song text (a stream title, an artist or a track name) kept from
// the network, in UTF-16 code units. Everything downstream (normalisation when
// songs are compared, MPRIS, notifications, the menu) then works on short texts.
inline constexpr qsizetype maxSongTextLength = 1024;

// A song text from the network made fit to show on one line, in one linear
// pass that reads no further than it needs to fill the bound:
// - tab, line feed, vertical tab, form feed, carriage return, next line
//   (U+0085) and the line and paragraph separators (U+2028, U+2029) become
//   spaces;
// - every other control character (C0, DEL, C1) is dropped;
// - bidi embeddings and overrides (U+202A–U+202E) are dropped, so a title
//   cannot make the text after it display in another order; right-to-left
//   letters keep their own direction;
// - isolates (U+2066–U+2068 … U+2069) stay only as matched pairs: a closer
//   without an opener and an opener never closed are dropped;
// - an unpaired surrogate becomes U+FFFD;
// - the result holds at most `maxSongTextLength` code units, cut between
//   characters (never inside a surrogate pair).
// Everything else, white space at the ends included, is kept as it was.
QString cleanedSongText(QStringView text);

// The text with its isolates kept only as matched pairs, as cleanedSongText
// keeps them, and nothing else changed. Splitting a clean text (artist, title,
// version) can part an opener from its closer, so each piece goes through
// this again.
QString withPairedIsolates(QStringView text);

} // namespace velmora
