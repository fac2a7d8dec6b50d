// SPDX-License-Identifier: GPL-3.0-or-later
// The preference file as JsonPreferences reads it. The input is written as
// the file; then:
// - a JSON object: every member reads back as it is in the file, the typed
//   reads agree with a plain statement of their rules, and the file is left
//   alone; after a write, a fresh store reads the old members and the new one;
// - anything else: the store is empty and the file has been moved aside
//   whole (nothing the user had is lost);
// - an input starting with 0xFE or 0xFF puts a FIFO or a link to /dev/zero
//   at the path instead: the store starts empty at once, and neither reading
//   nor writing touches what is there.
// And the bounded read below it, with a bound chosen from the input: the
// bytes exactly when the file is within the bound, else "too large".

#include "platform/linux/system/JsonPreferences.h"
#include "support/FuzzCheck.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;
using platform::linux_::BoundedFileRead;
using platform::linux_::JsonPreferences;
using platform::linux_::readRegularFile;

namespace {

QTemporaryDir* folder = nullptr;

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<qint64> referenceInteger(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!(d == d) || d != std::floor(d) || d > 9007199254740992.0 || d < -9007199254740992.0)
        return std::nullopt;
    return qint64(d);
}

void checkTypedReads(const JsonPreferences& prefs, const QString& key, const QJsonValue& v)
{
    FUZZ_CHECK(prefs.value(key) == v);
    FUZZ_CHECK(prefs.string(key) == (v.isString() ? std::optional<QString>(v.toString()) : std::nullopt));
    FUZZ_CHECK(prefs.boolean(key) == (v.isBool() ? std::optional<bool>(v.toBool()) : std::nullopt));
    FUZZ_CHECK(prefs.integer(key) == referenceInteger(v));
    FUZZ_CHECK(prefs.dictionary(key).has_value() == v.isObject());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietLogging();
    // Memory-backed when there is /dev/shm: this writes a file per input.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    folder = new QTemporaryDir(base + QStringLiteral("/velmora-fuzz-XXXXXX"));
    return folder->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QDir dir(folder->path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    const QByteArray encoded = QFile::encodeName(path);
    if (size > 0 && data[0] >= 0xFE) {
        const bool fifo = data[0] == 0xFE;
        FUZZ_CHECK(fifo ? ::mkfifo(encoded.constData(), 0600) == 0 : ::symlink("/dev/zero", encoded.constData()) == 0);
        JsonPreferences prefs(path); // returns at once: the FIFO is never opened for reading
        FUZZ_CHECK(!prefs.value(QStringLiteral("lastStation")));
        prefs.setValue(QStringLiteral("lastStation"), QStringLiteral("jazz"));
        FUZZ_CHECK(prefs.string(QStringLiteral("lastStation")) == QStringLiteral("jazz")); // for this run
        struct stat info {};
        FUZZ_CHECK(::lstat(encoded.constData(), &info) == 0 && (fifo ? S_ISFIFO(info.st_mode) : S_ISLNK(info.st_mode)));
        FUZZ_CHECK(readRegularFile(path, 1 << 20).outcome == BoundedFileRead::Outcome::notRegularFile);
        return 0;
    }
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }

    // The bounded read, with a bound somewhere around the file's size.
    const qint64 bound = qint64(qHash(bytes) % (size + 2));
    const BoundedFileRead read = readRegularFile(path, bound);
    if (qint64(size) <= bound)
        FUZZ_CHECK(read.outcome == BoundedFileRead::Outcome::read && read.bytes == bytes);
    else
        FUZZ_CHECK(read.outcome == BoundedFileRead::Outcome::tooLarge);

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    const bool isObject = error.error == QJsonParseError::NoError && doc.isObject();

    JsonPreferences prefs(path);
    if (!isObject) {
        FUZZ_CHECK(!prefs.value(QStringLiteral("lastStation")));
        FUZZ_CHECK(!QFile::exists(path));
        const QStringList aside = dir.entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files);
        FUZZ_CHECK(aside.size() == 1);
        FUZZ_CHECK(contents(dir.filePath(aside.first())) == bytes);
        fuzz::show(QStringLiteral("not an object: ") + error.errorString());
        return 0;
    }

    const QJsonObject object = doc.object();
    fuzz::show(QStringLiteral("%1 members").arg(object.size()));
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Qt 6.4 does not find a member whose key starts with U+FEFF by the
        // key it hands out, not even in its own object: the reads are checked
        // for every member Qt itself finds again.
        if (object.value(it.key()) == it.value())
            checkTypedReads(prefs, it.key(), it.value());
    }
    const QString absentKey = QStringLiteral("not-a-member-") + QString::number(object.size());
    if (!object.contains(absentKey))
        FUZZ_CHECK(!prefs.value(absentKey));
    FUZZ_CHECK(contents(path) == bytes); // reading never rewrites

    // A write lands whole: a fresh store sees every member and the new one.
    const QString key = object.isEmpty() ? QStringLiteral("lastStation") : object.begin().key() + u'!';
    const QJsonValue written = QJsonArray{QString::fromUtf8(bytes.left(32)), qint64(size), true};
    prefs.setValue(key, written);
    JsonPreferences again(path);
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() != key && object.value(it.key()) == it.value())
            checkTypedReads(again, it.key(), it.value());
    }
    checkTypedReads(again, key, written);
    again.remove(key);
    FUZZ_CHECK(!JsonPreferences(path).value(key));
    return 0;
}
