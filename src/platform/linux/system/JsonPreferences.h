// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Preferences.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

namespace velmora::platform::linux_ {

// The largest preference file that is read; the program writes a few hundred bytes.
inline constexpr qint64 maxPreferencesFileSize = 4 * 1024 * 1024;

// The preference values in a file's bytes: a JSON object, else absent.
std::optional<QJsonObject> preferencesFromBytes(const QByteArray& bytes);

// What reading a file found. Only a regular file (a symbolic link is followed)
// of at most `maxBytes` is read; nothing else at the path is even opened
// beyond a non-blocking open, so a FIFO, a device or an endless file can
// neither block the caller nor fill its memory.
struct BoundedFileRead {
    enum class Outcome { read, missing, notRegularFile, tooLarge, failed };
    Outcome outcome = Outcome::missing;
    QByteArray bytes; // `read` only
    QString error;    // `failed` only
};
// `read` stands in for ::read (tests inject failures); empty: ::read.
using ReadCall = std::function<ssize_t(int fd, void* buffer, size_t size)>;
BoundedFileRead readRegularFile(const QString& path, qint64 maxBytes, const ReadCall& read = {});

// The system calls a preference store reads and writes its file with; an empty
// member is the system's own. Tests make them fail as a full disk or a broken
// device would.
struct PreferencesFileCalls {
    ReadCall read;
    std::function<ssize_t(int fd, const void* buffer, size_t size)> write;
    std::function<int(int fd)> fsync;
};

// Preferences kept as one JSON object in a file. The file is read once; every
// change replaces it atomically: a temporary file beside it, written to the
// last byte and flushed to the disk, renamed over the old one, and the folder
// flushed, so a crash or a power cut at any moment leaves either the old or
// the new file whole. A write that fails at any step (a full disk, an I/O
// error) leaves the old file exactly as it was, removes the temporary file,
// logs one line with the system's reason and keeps the values in memory; the
// next change writes them all again. A file that cannot be parsed is moved
// aside rather than overwritten. Anything at the path that is not a regular
// file of at most maxPreferencesFileSize (a FIFO, a device, a link to one, a
// huge file), or that cannot be read (no permission, an I/O error), is left
// where it is, untouched: the store starts from defaults and keeps its values
// in memory for this run.
class JsonPreferences final : public Preferences {
public:
    // `path` empty: $XDG_CONFIG_HOME/velmora/preferences.json.
    explicit JsonPreferences(QString path = {}, PreferencesFileCalls calls = {});

    static QString defaultPath();
    const QString& path() const { return m_path; }

    std::optional<QJsonValue> value(const QString& key) const override;
    void setValue(const QString& key, const QJsonValue& value) override;
    void remove(const QString& key) override;

private:
    void load();
    void save();
    // Empty on success, else the reason for the log; `replaced`: the new
    // file took the old one's place (only flushing the folder failed).
    QString writeFile(const QString& target, const QByteArray& bytes, bool* replaced) const;

    QString m_path;
    PreferencesFileCalls m_calls;
    QJsonObject m_values;
    // Something at the path that is not ours to replace: nothing is written.
    bool m_leaveFileAlone = false;
};

} // namespace velmora::platform::linux_
