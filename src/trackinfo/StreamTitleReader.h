// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Cancellable.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace velmora {

// Body bytes are looked at in pieces of this size, so a complete title is
// noticed at most this many bytes minus one after the end of its block.
inline constexpr qsizetype readChunkSize = 1024;

// The value of an "icy-metaint" header as a metadata interval: an optional
// sign and ASCII digits, nothing else, fitting 64 bits, and above zero.
std::optional<qint64> metadataIntervalFromHeader(const QByteArray& value);

// Finds the title of the first metadata block in an ICY body, fed as it
// arrives. Audio is counted and dropped; only the bytes from the first length
// byte on are kept, and only until that block is complete, so it never holds
// more than one chunk plus the largest block (1024 + 1 + 4080 bytes).
class IcyTitleScanner {
public:
    explicit IcyTitleScanner(qint64 metadataInterval);

    // Takes the next body bytes; returns a result (possibly the empty text)
    // once a chunk boundary finds the first block complete.
    std::optional<QString> feed(const char* data, qsizetype size);
    // The body ended: looks at the last, partial chunk. Absent when the first
    // block is still incomplete.
    std::optional<QString> finish();

    // Bytes held right now (for the memory bound).
    qsizetype bufferedBytes() const { return m_metadataBuffer.size() + m_chunkTail.size(); }

private:
    std::optional<QString> processChunk();

    qint64 m_audioBytesToSkip;
    QByteArray m_metadataBuffer;
    // The chunk being filled: how many body bytes it holds, and those of them
    // that are not audio (audio is only counted).
    qsizetype m_chunkFill = 0;
    qint64 m_chunkAudio = 0;
    QByteArray m_chunkTail;
};

// The title text inside one complete metadata block: cut at the first NUL,
// decoded as UTF-8 (U+FFFD for invalid bytes), then the text between
// "StreamTitle='" and the next "';". The empty text when there is none.
QString streamTitleFromBlock(const QByteArray& block);

// Reads the title that the stream at `url` announces now: asks for in-band
// metadata, skips the audio, takes the first block's title, stops the transfer.
// `onResult` is called exactly once, on the main thread and never from inside
// this call: with the raw title (not trimmed; possibly empty when the block
// had none), or absent when none could be read (transport error, time-out,
// the session's 15-second deadline for the whole read passed, a missing or
// unusable "icy-metaint", a body ending before the block, or cancel(), after
// which absent comes on a later turn of the main loop).
platform::Cancellable readStreamTitle(const QUrl& url, std::function<void(std::optional<QString>)> onResult);

} // namespace velmora
