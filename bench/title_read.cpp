// SPDX-License-Identifier: GPL-3.0-or-later
// Reading one in-band title: what it costs the server in bytes and the
// reader in time, against the least possible.
//
// Bytes: the broadcaster counts the body bytes its socket handed to the
// kernel for each read; the floor is icy-metaint + 1 + 16 × length byte (the
// audio before the first block, its length byte, the block), and the reader
// may overshoot by less than one 1024-byte chunk.
// Time: each read of ours alternates with a plain blocking QTcpSocket read of
// the same head and body bytes from an identical path; the ratio of medians is
// printed.
#include "platform/Http.h"
#include "support/Broadcaster.h"
#include "trackinfo/StreamTitleReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>
#include <vector>

using velmora::test::Broadcaster;

namespace {

// The real session, counting the body bytes it hands to the reader.
class CountingHttp final : public velmora::platform::Http {
public:
    CountingHttp() : m_real(Http::makeDefault()) {}

    velmora::platform::Cancellable stream(const velmora::platform::HttpRequest& request,
                                          velmora::platform::HttpStreamCallbacks callbacks) override
    {
        auto onData = std::move(callbacks.onData);
        callbacks.onData = [this, onData](const QByteArray& data) {
            delivered += data.size();
            if (onData)
                onData(data);
        };
        return m_real->stream(request, std::move(callbacks));
    }

    qint64 delivered = 0;

private:
    std::unique_ptr<Http> m_real;
};

CountingHttp* counting = nullptr;

constexpr int metaint = 16000;
const QString title = QStringLiteral("Artist - Title");

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

// Seconds for one read through the reader; false when the title was not read.
bool readOurs(const QUrl& url, double* seconds)
{
    QEventLoop loop;
    std::optional<QString> result;
    QElapsedTimer timer;
    timer.start();
    velmora::readStreamTitle(url, [&](std::optional<QString> t) {
        result = std::move(t);
        loop.quit();
    });
    loop.exec();
    *seconds = double(timer.nsecsElapsed()) / 1e9;
    return result == title;
}

// The same bytes with a raw socket: request, head, then `bodyBytes` of body.
bool readRaw(quint16 port, const QByteArray& path, qint64 bodyBytes, double* seconds)
{
    QElapsedTimer timer;
    timer.start();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return false;
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nIcy-MetaData: 1\r\n\r\n");
    QByteArray head;
    qint64 body = 0;
    while (body < bodyBytes) {
        if (!socket.waitForReadyRead(5000))
            return false;
        const QByteArray data = socket.readAll();
        if (head.isEmpty() || !head.endsWith("\r\n\r\n")) {
            head += data;
            const qsizetype end = head.indexOf("\r\n\r\n");
            if (end < 0)
                continue;
            body = head.size() - (end + 4);
            head.truncate(end + 4);
        } else {
            body += data.size();
        }
    }
    socket.abort();
    *seconds = double(timer.nsecsElapsed()) / 1e9;
    return true;
}

struct Figures {
    double oursSeconds = 0;
    double rawSeconds = 0;
    double oursBody = 0;
    double rawBody = 0;
    double handedToReader = 0;
    int failures = 0;
};

Figures run(Broadcaster& broadcaster, const QJsonObject& entry, int reads)
{
    Figures figures;
    broadcaster.set(QStringLiteral("/ours.mp3"), entry);
    broadcaster.set(QStringLiteral("/raw.mp3"), entry);
    broadcaster.resetStats();
    const qint64 least = metaint + 1 + 16 * (((QByteArray("StreamTitle='") + title.toUtf8() + "';").size() + 15) / 16);
    std::vector<double> ours, raw, handed;
    for (int i = 0; i < reads + 2; ++i) {
        double a = 0, b = 0;
        const qint64 before = counting->delivered;
        const bool okA = readOurs(broadcaster.url(QStringLiteral("/ours.mp3")), &a);
        const bool okB = readRaw(broadcaster.port(), "/raw.mp3", least, &b);
        broadcaster.waitUntilClosed(QStringLiteral("/ours.mp3"), 5000);
        broadcaster.waitUntilClosed(QStringLiteral("/raw.mp3"), 5000);
        if (!okA || !okB) {
            ++figures.failures;
            continue;
        }
        if (i >= 2) { // two warm-up rounds
            ours.push_back(a);
            handed.push_back(double(counting->delivered - before));
            raw.push_back(b);
        }
    }
    auto bodyBytes = [&](const QString& path) {
        std::vector<double> sent;
        const QJsonArray records = broadcaster.connections(path);
        for (qsizetype i = 2; i < records.size(); ++i) {
            const QJsonObject r = records[i].toObject();
            sent.push_back(r.value("bytesSent").toDouble() - r.value("headBytes").toDouble());
        }
        return median(sent);
    };
    figures.oursSeconds = median(ours);
    figures.rawSeconds = median(raw);
    figures.handedToReader = median(handed);
    figures.oursBody = bodyBytes(QStringLiteral("/ours.mp3"));
    figures.rawBody = bodyBytes(QStringLiteral("/raw.mp3"));
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CountingHttp http;
    counting = &http;
    velmora::platform::Http::install(&http);
    const int reads = argc > 1 ? std::max(1, atoi(argv[1])) : 40;
    Broadcaster broadcaster;
    if (!broadcaster.isRunning()) {
        std::fprintf(stderr, "bench_title_read: %s\n", qPrintable(broadcaster.errorText()));
        return 1;
    }
    const qint64 block = 16 * (((QByteArray("StreamTitle='") + title.toUtf8() + "';").size() + 15) / 16);
    const qint64 least = metaint + 1 + block;
    std::printf("title read: icy-metaint %d, block %lld bytes, least body %lld bytes (+ under %lld), medians\n",
                metaint, (long long)block, (long long)least, (long long)velmora::readChunkSize);

    const QJsonArray titles{title};
    struct Scenario {
        const char* name;
        QJsonObject entry;
        int reads;
    };
    const Scenario scenarios[] = {
        {"as fast as the client reads", {{"file", "tone-440-32.mp3"}, {"metaint", metaint}, {"paced", false}, {"titles", titles}}, reads},
        {"live, 32 kbit/s with a 64 KiB burst on connect",
         {{"file", "tone-440-32.mp3"}, {"bitrate", 32}, {"metaint", metaint}, {"burst", 65536}, {"titles", titles}}, reads},
        // About a second per read: a few are enough.
        {"live, 128 kbit/s without a burst",
         {{"file", "tone-440-128.mp3"}, {"bitrate", 128}, {"metaint", metaint}, {"titles", titles}}, std::min(reads, 4)},
    };
    int failures = 0;
    for (const Scenario& s : scenarios) {
        const Figures f = run(broadcaster, s.entry, s.reads);
        failures += f.failures;
        std::printf("\n%s (%d reads):\n", s.name, s.reads);
        std::printf("  body bytes sent per read   reader %8.0f   raw socket %8.0f   least %lld   reader/least %.3f  (reader - least = %+.0f)\n",
                    f.oursBody, f.rawBody, (long long)least, f.oursBody / double(least), f.oursBody - double(least));
        std::printf("  body bytes handed to the reader by the HTTP client %8.0f  (least + %.0f)\n", f.handedToReader,
                    f.handedToReader - double(least));
        std::printf("  time per read              reader %8.3f ms  raw socket %8.3f ms   reader/raw %.2f\n",
                    f.oursSeconds * 1e3, f.rawSeconds * 1e3, f.rawSeconds > 0 ? f.oursSeconds / f.rawSeconds : 0.0);
    }
    if (failures)
        std::printf("\n%d rounds failed\n", failures);
    velmora::platform::Http::install(nullptr);
    return failures ? 1 : 0;
}
