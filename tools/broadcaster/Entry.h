// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace velmora::broadcaster {

// One metadata block of a title script: the block's text (exact bytes, not
// yet padded) and when it starts to be announced.
struct ScriptedBlock {
    double at = 0;         // seconds after the script began (time mode)
    QByteArray text;       // e.g. "StreamTitle='A - B';"
    int lengthByte = -1;   // forced length byte (block = 16 × it bytes); -1: just fits the text
};

// One timed body of a static path (a now-playing record, an error page).
struct ScriptedBody {
    double at = 0;
    int status = 200;
    QByteArray body;
};

// What one path serves, parsed from its JSON description. Unknown keys are an
// error so that a typo in a test's configuration does not pass silently.
struct Entry {
    enum class Kind { stream, page };
    Kind kind = Kind::stream;

    // Reply head.
    int status = 200;
    QByteArray reason;                  // empty: the usual phrase for status
    QByteArray statusLine;              // non-empty: sent instead of "HTTP/1.x status reason"
    std::optional<QByteArray> head;     // the whole reply head, sent verbatim instead of the usual one
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers; // extra header lines, in order

    // Faults, fixed for a connection when its request arrives.
    enum class Action { reply, raw, close, reset };
    Action action = Action::reply;
    QByteArray raw;                     // Action::raw: these bytes, then close
    qint64 endAfter = -1;               // body bytes, then close (-1: never)
    qint64 stallAfter = -1;             // body bytes, then silence (-1: never)
    bool stallHead = false;             // send nothing at all and keep the connection open
    int delayMs = 0;                    // wait before the head
    int sendBuffer = 0;                 // SO_SNDBUF for the connection (0: system default)
    int bytesPerSecond = 0;             // > 0: the whole body trickles at this rate (the first byte at once)
    // A reply that never ends where a client expects it to: header lines
    // without end, one header value without end, or a chunked body whose
    // first size line never ends; as fast as the client reads (or at
    // bytesPerSecond).
    enum class Flood { none, headers, headerValue, chunkSize };
    Flood flood = Flood::none;

    // Streams.
    QByteArray audio;                   // looped audio (the file's bytes, or a synthetic pattern)
    QString file;                       // where the audio came from, for diagnostics
    QByteArray prefix;                  // bytes sent once before the audio (an ID3 tag), counted as audio
    int bitrateKbps = 128;              // pacing rate of the audio
    bool paced = true;                  // false: as fast as the client reads
    qint64 burst = 0;                   // audio bytes sent at once before pacing starts
    qint64 startAt = 0;                 // where in the looped audio each connection begins
    int jitterEveryMs = 0;              // every so often …
    int jitterPauseMs = 0;              // … send nothing for this long (a paced stream then catches up)
    int metaint = 16000;                // audio bytes between blocks (0: never interleave)
    std::optional<QByteArray> metaintHeader; // text of the "icy-metaint" header; empty optional: the number
    bool omitMetaintHeader = false;
    bool interleaveAlways = false;      // interleave blocks even without "Icy-MetaData: 1"
    QList<ScriptedBlock> titles;
    double period = 0;                  // seconds after which the title or body script repeats (0: the last stays)
    bool perBlock = false;              // the n-th block of a connection takes the n-th title
    bool repeat = false;                // every block carries the title (default: only the first and changes)
    QByteArray name;                    // "icy-name"

    // Pages.
    QList<ScriptedBody> bodies;
    bool contentLength = true;          // send "Content-Length" (of the whole body, even when cut short)

    // The script clock: restarts whenever the entry is set or changed.
    QElapsedTimer epoch;

    // The block to announce now (time mode) or for block number n (block mode).
    const ScriptedBlock* blockFor(qint64 blockIndex) const;
    const ScriptedBody* bodyNow() const;
};

// Encodes a block as it goes on the wire: the length byte, then the text
// padded with NUL bytes to 16 × the length byte (texts over 4080 bytes are cut).
QByteArray encodeBlock(const ScriptedBlock* block);

// Parses a path's JSON description. `mediaDir` resolves relative "file" names.
// Returns an empty optional and sets `error` when the description is invalid.
std::optional<Entry> parseEntry(const QJsonObject& json, const QString& mediaDir, QString* error);

QByteArray reasonPhrase(int status);

} // namespace velmora::broadcaster
