// SPDX-License-Identifier: GPL-3.0-or-later
#include "trackinfo/StreamTitleReader.h"

#include "platform/Http.h"
#include "platform/Scheduler.h"

#include <algorithm>
#include <limits>

namespace velmora {

std::optional<qint64> metadataIntervalFromHeader(const QByteArray& value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    if (i == value.size())
        return std::nullopt;
    // Accumulate negatively so that the full range, including its minimum, fits.
    qint64 n = 0;
    for (; i < value.size(); ++i) {
        const char c = value[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        if (n < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        n = n * 10 - digit;
    }
    if (negative)
        return std::nullopt; // zero or below either way
    if (n == std::numeric_limits<qint64>::min())
        return std::nullopt; // does not fit as a positive value
    n = -n;
    if (n <= 0)
        return std::nullopt;
    return n;
}

QString streamTitleFromBlock(const QByteArray& block)
{
    const qsizetype nul = block.indexOf('\0');
    const QByteArray text = nul < 0 ? block : block.left(nul);
    const QString decoded = QString::fromUtf8(text);
    static const QString opening = QStringLiteral("StreamTitle='");
    static const QString closing = QStringLiteral("';");
    const qsizetype start = decoded.indexOf(opening);
    if (start < 0)
        return QString();
    const qsizetype valueStart = start + opening.size();
    const qsizetype end = decoded.indexOf(closing, valueStart);
    if (end < 0)
        return QString();
    return decoded.mid(valueStart, end - valueStart);
}

IcyTitleScanner::IcyTitleScanner(qint64 metadataInterval) : m_audioBytesToSkip(metadataInterval)
{
    m_chunkTail.reserve(readChunkSize);
}

std::optional<QString> IcyTitleScanner::feed(const char* data, qsizetype size)
{
    while (size > 0) {
        const qsizetype room = readChunkSize - m_chunkFill;
        const qsizetype take = std::min(room, size);
        // The chunk's first bytes are audio for as long as some remain to skip.
        const qint64 audioLeft = m_audioBytesToSkip - m_chunkAudio;
        const qsizetype audio = qsizetype(std::min<qint64>(audioLeft, take));
        m_chunkAudio += audio;
        m_chunkTail.append(data + audio, take - audio);
        m_chunkFill += take;
        data += take;
        size -= take;
        if (m_chunkFill == readChunkSize) {
            if (auto result = processChunk())
                return result;
        }
    }
    return std::nullopt;
}

std::optional<QString> IcyTitleScanner::finish() { return processChunk(); }

std::optional<QString> IcyTitleScanner::processChunk()
{
    m_audioBytesToSkip -= m_chunkAudio;
    m_metadataBuffer.append(m_chunkTail);
    m_chunkTail.clear();
    m_chunkFill = 0;
    m_chunkAudio = 0;
    if (m_metadataBuffer.isEmpty())
        return std::nullopt;
    const qsizetype blockSize = 16 * qsizetype(quint8(m_metadataBuffer[0]));
    if (blockSize >= m_metadataBuffer.size())
        return std::nullopt;
    return streamTitleFromBlock(m_metadataBuffer.mid(1, blockSize));
}

platform::Cancellable readStreamTitle(const QUrl& url, std::function<void(std::optional<QString>)> onResult)
{
    struct Read {
        std::function<void(std::optional<QString>)> onResult;
        platform::Cancellable transfer;
        std::optional<IcyTitleScanner> scanner;
        bool done = false;

        void deliver(std::optional<QString> result)
        {
            if (done)
                return;
            done = true;
            // Every way out stops the transfer, so the server stops sending.
            transfer.cancel();
            auto call = std::move(onResult);
            onResult = nullptr;
            if (call)
                call(std::move(result));
        }
    };
    auto read = std::make_shared<Read>();
    read->onResult = std::move(onResult);

    platform::HttpRequest request;
    request.url = url;
    request.headers.append({QByteArrayLiteral("Icy-MetaData"), QByteArrayLiteral("1")});
    request.timeout = std::chrono::seconds(60);
    // However the server paces its bytes, the read is over by the session's
    // deadline, counted from here (a huge "icy-metaint" never reaches its block).
    request.deadline = platform::Http::sessionTimeout;
    // The transport holds at most 16 chunks of unread body and reads the
    // connection no further until they are taken. A smaller buffer saves no
    // bytes: it takes more turns of the main loop to reach the block, so the
    // transfer is cancelled later (bench_title_read shows what a read costs).
    request.readBufferSize = 16 * readChunkSize;

    platform::HttpStreamCallbacks callbacks;
    // The callbacks keep the read alive until the transfer ends, whether or
    // not the caller keeps its handle; the session drops them at the end.
    callbacks.onHead = [read](const platform::HttpHead& head) {
        Read* self = read.get();
        if (self->done)
            return;
        const auto value = head.header(QByteArrayLiteral("icy-metaint"));
        const auto interval = value ? metadataIntervalFromHeader(*value) : std::nullopt;
        if (!interval) {
            self->deliver(std::nullopt);
            return;
        }
        self->scanner.emplace(*interval);
    };
    callbacks.onData = [read](const QByteArray& data) {
        Read* self = read.get();
        if (self->done || !self->scanner)
            return;
        if (auto result = self->scanner->feed(data.constData(), data.size()))
            self->deliver(std::move(result));
    };
    callbacks.onFinish = [read](const std::optional<platform::HttpError>& error) {
        Read* self = read.get();
        if (self->done)
            return;
        if (error || !self->scanner)
            self->deliver(std::nullopt);
        else
            self->deliver(self->scanner->finish());
    };
    read->transfer = platform::sharedSession().stream(request, std::move(callbacks));

    return platform::Cancellable([read] {
        if (read->done)
            return;
        read->transfer.cancel();
        read->done = true;
        auto call = std::move(read->onResult);
        read->onResult = nullptr;
        if (call)
            platform::Scheduler::shared().callSoon([call = std::move(call)] { call(std::nullopt); });
    });
}

} // namespace velmora
