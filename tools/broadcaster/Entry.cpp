// SPDX-License-Identifier: GPL-3.0-or-later
#include "Entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <cmath>

namespace velmora::broadcaster {
namespace {

// Turns the JSON description of one scripted response into an Entry, and later tells which title
// block or body that entry has due. parseEntry rejects unknown keys, reads what streams and pages
// share, then the part for the entry's kind, and starts the entry's clock last. blockFor and
// bodyNow hold that clock against the script, except that a stream may advance by block count
// instead. encodeBlock turns the chosen block into the bytes that go between stretches of audio.
// Failures travel as a false or absent result with a text in the error string.
bool fail(QString* error, const QString& text)
{
    // A caller that does not want the text may pass null.
    if (error)
        *error = text;
    // Returning false lets a reader refuse and report in one statement.
    return false;
}

// A JSON value as body bytes: strings stay as they are only through "text";
// "body" is always serialised JSON (so a record can be any JSON value).
QByteArray jsonBytes(const QJsonValue& value)
{
    // A JSON document holds an array or an object at its top, not a bare value. The value is
    // therefore written inside an array and the two brackets are cut off: 5 becomes "[5]" and then
    // "5".
    QJsonArray wrapper{value};
    QByteArray text = QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

// Accepts at most one of the three forms. With none given it succeeds and leaves the body as it
// was, which for a new ScriptedBody means an empty one.
bool readBody(const QJsonObject& o, QByteArray* body, QString* error)
{
    int given = 0;
    if (o.contains(QLatin1String("body"))) {
        *body = jsonBytes(o.value(QLatin1String("body")));
        ++given;
    }
    if (o.contains(QLatin1String("text"))) {
        *body = o.value(QLatin1String("text")).toString().toUtf8();
        ++given;
    }
    // Hex can carry bytes that a JSON string cannot, such as invalid UTF-8.
    if (o.contains(QLatin1String("hex"))) {
        *body = QByteArray::fromHex(o.value(QLatin1String("hex")).toString().toLatin1());
        ++given;
    }
    // Checked after the forms were read, so on failure the body may already have been written and
    // must not be used.
    if (given > 1)
        return fail(error, QStringLiteral("give only one of \"body\", \"text\" and \"hex\""));
    return true;
}

// Reads one element of "titles". A plain string is the short form, timed by its place in the list;
// an object can set its own time, raw bytes or length byte. The caller passes the time that
// applies when "at" is missing.
bool readBlock(const QJsonValue& v, double defaultAt, ScriptedBlock* out, QString* error)
{
    if (v.isString()) {
        out->at = defaultAt;
        out->text = "StreamTitle='" + v.toString().toUtf8() + "';";
        return true;
    }
    if (!v.isObject())
        return fail(error, QStringLiteral("a title is a text or an object"));
    const QJsonObject o = v.toObject();
    // Shared by all calls. A new key has to be listed here as well as read below, or it is
    // refused.
    static const QSet<QString> known{"at", "title", "titleHex", "metadata", "metadataHex", "length"};
    for (const QString& key : o.keys())
        if (!known.contains(key))
            return fail(error, QStringLiteral("unknown title key \"%1\"").arg(key));
    out->at = o.value(QLatin1String("at")).toDouble(defaultAt);
    int given = 0;
    if (o.contains(QLatin1String("title"))) {
        out->text = "StreamTitle='" + o.value(QLatin1String("title")).toString().toUtf8() + "';";
        ++given;
    }
    // Only the title itself is given as hex; the field around it is still added.
    if (o.contains(QLatin1String("titleHex"))) {
        out->text = "StreamTitle='" + QByteArray::fromHex(o.value(QLatin1String("titleHex")).toString().toLatin1())
                    + "';";
        ++given;
    }
    // Replaces the whole text of the block, so a script can leave out the title field or its
    // closing quote.
    if (o.contains(QLatin1String("metadata"))) {
        out->text = o.value(QLatin1String("metadata")).toString().toUtf8();
        ++given;
    }
    if (o.contains(QLatin1String("metadataHex"))) {
        out->text = QByteArray::fromHex(o.value(QLatin1String("metadataHex")).toString().toLatin1());
        ++given;
    }
    // None at all is accepted: the block then has empty text, which encodes as a single zero byte
    // unless "length" says otherwise.
    if (given > 1)
        return fail(error, QStringLiteral("give one of \"title\", \"titleHex\", \"metadata\", \"metadataHex\""));
    if (o.contains(QLatin1String("length"))) {
        // A value that is not an integer becomes -1 and fails the range check, instead of passing
        // as 0.
        const int length = o.value(QLatin1String("length")).toInt(-1);
        if (length < 0 || length > 255)
            return fail(error, QStringLiteral("a title's \"length\" is a length byte, 0 to 255"));
        // An explicit length overrides the one encodeBlock would work out, even where it does not
        // fit the text.
        out->lengthByte = length;
    }
    return true;
}

QByteArray syntheticAudio(qint64 size)
{
    // Not audio, but bytes whose position can be told from their value, which
    // is all that a reader that skips audio needs.
    QByteArray bytes(size, Qt::Uninitialized);
    // Fills every byte, which the uninitialised array needs. Position 0 is 'a', 25 is 'z', and 26
    // is 'a' again.
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

// Where a timed script stands: seconds since the entry was made, wrapped at
// its period when it repeats.
double scriptSeconds(const QElapsedTimer& epoch, double period)
{
    // An epoch that was not started counts as time 0, so a script stands at its beginning.
    const double t = epoch.isValid() ? epoch.elapsed() / 1000.0 : 0;
    // With a period of 60, second 75 becomes 15. A period of 0 means no wrapping, and the time
    // keeps growing.
    return period > 0 ? std::fmod(t, period) : t;
}

// The script's step that applies at `t`: the last one started by then, or the
// first before any has. The script is not empty.
template <class Step>
const Step* latestStarted(const QList<Step>& script, double t)
{
    // The fallback for a time before every step, so the result is not null. It points into the
    // script and is valid only while that list is unchanged.
    const Step* current = &script.first();
    // Runs through the whole list, so the last match in list order wins, not the latest time. With
    // steps at 0, 20 and 40, time 25 gives the one at 20. A script should therefore list its steps
    // by rising time.
    for (const Step& step : script)
        if (step.at <= t)
            current = &step;
    return current;
}

} // namespace

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // A code without an entry still gets a phrase, so the result is never empty.
    default: return "Status";
    }
}

// Picks the block due now, or null for a stream without titles, which encodeBlock turns into a
// zero length byte. The index matters only when the stream advances by block.
const ScriptedBlock* Entry::blockFor(qint64 blockIndex) const
{
    if (titles.isEmpty())
        return nullptr;
    // Past the end the last title stays: with three titles, block 5 still gets the third. The
    // clock plays no part here.
    if (perBlock)
        return &titles[int(std::min<qint64>(blockIndex, titles.size() - 1))];
    return latestStarted(titles, scriptSeconds(epoch, period));
}

// The body due now by the entry's clock, or null when the entry has none, as for a stream. The
// pointer refers to the entry's own list.
const ScriptedBody* Entry::bodyNow() const
{
    if (bodies.isEmpty())
        return nullptr;
    return latestStarted(bodies, scriptSeconds(epoch, period));
}

// Writes one metadata block: a length byte that counts units of 16 bytes, then the text padded
// with zeros to that size. A text of 20 bytes gets length byte 2 and 12 zeros, 33 bytes in all.
QByteArray encodeBlock(const ScriptedBlock* block)
{
    // A zero length byte alone is how a stream says that there is no metadata at this point.
    if (!block)
        return QByteArray(1, '\0');
    // The length byte goes up to 255, so 255 * 16 = 4080 bytes is the most that a block can carry.
    QByteArray text = block->text.left(4080);
    // A negative length byte means that the script gave none. The division rounds up: 16 bytes
    // need one unit, 17 need two, and empty text needs none.
    const int length = block->lengthByte >= 0 ? block->lengthByte : int((text.size() + 15) / 16);
    // Has to precede the padding: a scripted length shorter than the text cuts it here, so the
    // count of zeros below cannot turn negative.
    text.truncate(length * 16);
    text.append(QByteArray(length * 16 - text.size(), '\0'));
    return char(length) + text;
}

// An ID3v2.3 tag whose one frame is the title (TIT2, UTF-16 with BOM), as a
// file-based stream may begin.
static QByteArray id3Tag(const QString& title)
{
    // The length is given because the bytes are binary. The last two are the byte order mark for
    // little-endian text, so the loop below writes the low byte first.
    QByteArray text("\x01\xff\xfe", 3);
    for (const QChar c : title) {
        text.append(char(c.unicode() & 0xff));
        text.append(char(c.unicode() >> 8));
    }
    QByteArray frame("TIT2");
    // Counts the three leading bytes too: the title "Hi" gives 3 + 4 = 7.
    const quint32 size = quint32(text.size());
    // The frame's size is a plain big-endian number in this tag version, unlike the size of the
    // tag below.
    frame.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    frame.append(QByteArray(2, '\0')).append(text);
    // The tag's size is a synch-safe integer: seven bits a byte.
    const quint32 tagSize = quint32(frame.size());
    // The explicit 6 is needed because the last bytes are zero, and a plain C string would end at
    // the first of them.
    QByteArray tag("ID3\x03\x00\x00", 6);
    // Most significant group first, with the top bit of each byte clear. A size of 200 becomes 0,
    // 0, 1, 72, as 128 + 72 = 200. The tag's own ten-byte header is not counted.
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.append(char((tagSize >> shift) & 0x7f));
    return tag + frame;
}

// Returns a complete entry, or nothing with the reason in the error string. Values of a wrong JSON
// type mostly fall back to their defaults; the explicit checks refuse what later steps could not
// work with. Relative audio paths are looked up in the media directory.
std::optional<Entry> parseEntry(const QJsonObject& o, const QString& mediaDir, QString* error)
{
    // A misspelt key is refused rather than ignored, so a script cannot silently test something
    // else. Every key read below must be listed here.
    static const QSet<QString> known{
        "kind", "status", "reason", "statusLine", "head", "contentType", "headers",
        "raw", "rawHex", "close", "reset", "endAfter", "stallAfter", "stallHead", "delayMs", "sendBuffer",
        "bytesPerSecond", "flood",
        "file", "audioBytes", "id3Title", "bitrate", "paced", "burst", "startAt", "jitter", "metaint", "metaintHeader", "interleaveAlways",
        "titles", "interval", "period", "advance", "repeat", "name",
        "body", "text", "hex", "bodies", "contentLength"};
    for (const QString& key : o.keys())
        if (!known.contains(key)) {
            fail(error, QStringLiteral("unknown key \"%1\"").arg(key));
            return std::nullopt;
        }

    Entry e;
    // Any of the body keys suggests a page, so the kind need not be spelt out. An explicit "kind"
    // overrides the guess.
    const bool looksLikePage = o.contains(QLatin1String("body")) || o.contains(QLatin1String("text"))
                               || o.contains(QLatin1String("hex")) || o.contains(QLatin1String("bodies"));
    const QString kind = o.value(QLatin1String("kind")).toString(looksLikePage ? "page" : "stream");
    if (kind == QLatin1String("page"))
        e.kind = Entry::Kind::page;
    else if (kind != QLatin1String("stream")) {
        fail(error, QStringLiteral("\"kind\" is \"stream\" or \"page\""));
        return std::nullopt;
    }

    e.status = o.value(QLatin1String("status")).toInt(200);
    e.reason = o.value(QLatin1String("reason")).toString().toUtf8();
    e.statusLine = o.value(QLatin1String("statusLine")).toString().toUtf8();
    if (o.contains(QLatin1String("head")))
        e.head = o.value(QLatin1String("head")).toString().toUtf8();
    e.contentType = o.value(QLatin1String("contentType")).toString().toUtf8();
    const QJsonObject headers = o.value(QLatin1String("headers")).toObject();
    // A JSON object keeps one value per key, so a header name in the same spelling cannot be sent
    // twice this way.
    for (auto it = headers.begin(); it != headers.end(); ++it)
        e.headers.append({it.key().toUtf8(), it.value().toString().toUtf8()});

    if (o.contains(QLatin1String("raw"))) {
        e.action = Entry::Action::raw;
        e.raw = o.value(QLatin1String("raw")).toString().toUtf8();
    }
    if (o.contains(QLatin1String("rawHex"))) {
        e.action = Entry::Action::raw;
        e.raw = QByteArray::fromHex(o.value(QLatin1String("rawHex")).toString().toLatin1());
    }
    // Later checks win: an entry with raw bytes, "close" and "reset" ends up as a reset.
    if (o.value(QLatin1String("close")).toBool())
        e.action = Entry::Action::close;
    if (o.value(QLatin1String("reset")).toBool())
        e.action = Entry::Action::reset;
    // -1 stands for "not set", because 0 is a meaningful place to end or stall.
    e.endAfter = o.value(QLatin1String("endAfter")).toInteger(-1);
    e.stallAfter = o.value(QLatin1String("stallAfter")).toInteger(-1);
    e.stallHead = o.value(QLatin1String("stallHead")).toBool();
    e.delayMs = o.value(QLatin1String("delayMs")).toInt(0);
    e.sendBuffer = o.value(QLatin1String("sendBuffer")).toInt(0);
    e.bytesPerSecond = o.value(QLatin1String("bytesPerSecond")).toInt(0);
    if (o.contains(QLatin1String("flood"))) {
        const QString flood = o.value(QLatin1String("flood")).toString();
        if (flood == QLatin1String("headers"))
            e.flood = Entry::Flood::headers;
        else if (flood == QLatin1String("headerValue"))
            e.flood = Entry::Flood::headerValue;
        else if (flood == QLatin1String("chunkSize"))
            e.flood = Entry::Flood::chunkSize;
        else {
            fail(error, QStringLiteral("\"flood\" is \"headers\", \"headerValue\" or \"chunkSize\""));
            return std::nullopt;
        }
    }
    // Zero passes, as it is also the default when the key is missing.
    if (e.bytesPerSecond < 0) {
        fail(error, QStringLiteral("\"bytesPerSecond\" cannot be negative"));
        return std::nullopt;
    }

    if (e.kind == Entry::Kind::stream) {
        const QString file = o.value(QLatin1String("file")).toString();
        if (!file.isEmpty()) {
            QString path = file;
            if (QFileInfo(path).isRelative())
                path = QDir(mediaDir).filePath(file);
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                fail(error, QStringLiteral("cannot read audio file %1: %2").arg(path, f.errorString()));
                return std::nullopt;
            }
            e.audio = f.readAll();
            e.file = path;
            // The audio must not be empty: the start position below is taken modulo its size.
            if (e.audio.isEmpty()) {
                fail(error, QStringLiteral("audio file %1 is empty").arg(path));
                return std::nullopt;
            }
        } else {
            const qint64 size = o.value(QLatin1String("audioBytes")).toInteger(65536);
            // Refused for the same reason as an empty file.
            if (size <= 0) {
                fail(error, QStringLiteral("\"audioBytes\" must be positive"));
                return std::nullopt;
            }
            e.audio = syntheticAudio(size);
        }
        // Kept apart from the audio, so the start position counts audio bytes alone.
        if (o.contains(QLatin1String("id3Title")))
            e.prefix = id3Tag(o.value(QLatin1String("id3Title")).toString());
        // Decided by the ending of the given name, case included; synthetic audio and other
        // endings become audio/mpeg.
        if (e.contentType.isEmpty())
            e.contentType = file.endsWith(QLatin1String(".aac")) ? "audio/aac" : "audio/mpeg";
        e.bitrateKbps = o.value(QLatin1String("bitrate")).toInt(128);
        e.paced = o.value(QLatin1String("paced")).toBool(true);
        // An unpaced stream may have any bitrate, as no sending time has to be worked out from it.
        if (e.paced && e.bitrateKbps <= 0) {
            fail(error, QStringLiteral("a paced stream needs a positive \"bitrate\" (kbit/s)"));
            return std::nullopt;
        }
        e.burst = o.value(QLatin1String("burst")).toInteger(0);
        // A live server's burst comes from wherever its queue happens to be,
        // usually not at a frame's first byte.
        e.startAt = o.value(QLatin1String("startAt")).toInteger(0);
        if (e.startAt < 0) {
            fail(error, QStringLiteral("\"startAt\" cannot be negative"));
            return std::nullopt;
        }
        // Wraps into the audio: 70000 in the default 65536 bytes becomes 4464.
        e.startAt %= e.audio.size();
        if (o.contains(QLatin1String("jitter"))) {
            const QJsonObject jitter = o.value(QLatin1String("jitter")).toObject();
            e.jitterEveryMs = jitter.value(QLatin1String("everyMs")).toInt(0);
            e.jitterPauseMs = jitter.value(QLatin1String("pauseMs")).toInt(0);
            // The pause has to fit inside its cycle with time left for sending, otherwise the
            // stream would stand still.
            if (e.jitterEveryMs <= 0 || e.jitterPauseMs <= 0 || e.jitterPauseMs >= e.jitterEveryMs) {
                fail(error, QStringLiteral("\"jitter\" is {\"everyMs\": n, \"pauseMs\": m} with 0 < m < n"));
                return std::nullopt;
            }
        }
        e.metaint = o.value(QLatin1String("metaint")).toInt(16000);
        if (e.metaint < 0) {
            fail(error, QStringLiteral("\"metaint\" cannot be negative"));
            return std::nullopt;
        }
        // Three cases: a text is sent as it stands, even if it is no number; false omits the
        // header; a missing key changes nothing. True and other types are refused.
        const QJsonValue header = o.value(QLatin1String("metaintHeader"));
        if (header.isString())
            e.metaintHeader = header.toString().toUtf8();
        else if (header.isBool() && !header.toBool())
            e.omitMetaintHeader = true;
        else if (!header.isUndefined()) {
            fail(error, QStringLiteral("\"metaintHeader\" is a text, or false to leave the header out"));
            return std::nullopt;
        }
        e.interleaveAlways = o.value(QLatin1String("interleaveAlways")).toBool();
        const double interval = o.value(QLatin1String("interval")).toDouble(20);
        const QJsonArray titles = o.value(QLatin1String("titles")).toArray();
        // An empty list does not count as all strings, so it gets no period.
        bool allStrings = !titles.isEmpty();
        for (int i = 0; i < titles.size(); ++i) {
            ScriptedBlock b;
            // Without a time of its own, title i starts at i times the interval, so by default at
            // 0, 20 and 40 seconds.
            if (!readBlock(titles[i], i * interval, &b, error))
                return std::nullopt;
            allStrings = allStrings && titles[i].isString();
            e.titles.append(b);
        }
        // Three plain texts at 20 seconds each give a period of 60, so the last one also gets its
        // full turn before the script starts over. One object in the list makes the default 0, and
        // the script then stays on its last title.
        e.period = o.value(QLatin1String("period")).toDouble(allStrings ? titles.size() * interval : 0);
        const QString advance = o.value(QLatin1String("advance")).toString(QStringLiteral("time"));
        if (advance != QLatin1String("time") && advance != QLatin1String("block")) {
            fail(error, QStringLiteral("\"advance\" is \"time\" or \"block\""));
            return std::nullopt;
        }
        e.perBlock = advance == QLatin1String("block");
        e.repeat = o.value(QLatin1String("repeat")).toBool(false);
        e.name = o.value(QLatin1String("name")).toString().toUtf8();
    } else {
        // Remembers whether any body came as JSON, which decides the default content type.
        bool usesJson = o.contains(QLatin1String("body"));
        ScriptedBody single;
        single.status = e.status;
        // Read even when "bodies" is present, so conflicting forms at the top level are refused in
        // that case too.
        if (!readBody(o, &single.body, error))
            return std::nullopt;
        if (o.contains(QLatin1String("bodies"))) {
            for (const QJsonValue& v : o.value(QLatin1String("bodies")).toArray()) {
                const QJsonObject b = v.toObject();
                ScriptedBody body;
                body.at = b.value(QLatin1String("at")).toDouble(0);
                // A body without a status of its own takes the entry's, so a script need only name
                // the exceptions.
                body.status = b.value(QLatin1String("status")).toInt(e.status);
                if (!readBody(b, &body.body, error))
                    return std::nullopt;
                // The content type belongs to the entry, not to a body, so one JSON body makes the
                // default JSON for all of them.
                usesJson = usesJson || b.contains(QLatin1String("body"));
                e.bodies.append(body);
            }
        } else {
            // A single body becomes a script of one step, so bodyNow needs no special case.
            e.bodies.append(single);
        }
        if (e.contentType.isEmpty())
            e.contentType = usesJson ? "application/json" : "text/plain; charset=utf-8";
        e.contentLength = o.value(QLatin1String("contentLength")).toBool(true);
        // Without a period the script runs once and stays on its last body.
        e.period = o.value(QLatin1String("period")).toDouble(0);
    }
    // Started last, after any audio file has been read, so loading time does not eat into the
    // script. The times in "at" count from here, not from a client's connection.
    e.epoch.start();
    return e;
}

} // namespace velmora::broadcaster
