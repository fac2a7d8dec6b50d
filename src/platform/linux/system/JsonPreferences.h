#pragma once

#include "platform/Preferences.h"

#include <QJsonObject>
#include <QString>

#include <optional>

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
BoundedFileRead readRegularFile(const QString& path, qint64 maxBytes);

// Preferences kept as one JSON object in a file. The file is read once; every
// write replaces it atomically (QSaveFile: a temporary file renamed over the old
// one), so a crash at any moment leaves either the old or the new file whole.
// A file that cannot be parsed is moved aside rather than overwritten. Anything
// at the path that is not a regular file of at most maxPreferencesFileSize (a
// FIFO, a device, a link to one, a huge file) is left where it is, untouched:
// the store starts from defaults and keeps its values in memory for this run.
class JsonPreferences final : public Preferences {
public:
    // `path` empty: $XDG_CONFIG_HOME/velmora/preferences.json.
    explicit JsonPreferences(QString path = {});

    static QString defaultPath();
    const QString& path() const { return m_path; }

    std::optional<QJsonValue> value(const QString& key) const override;
    void setValue(const QString& key, const QJsonValue& value) override;
    void remove(const QString& key) override;

private:
    void load();
    void save();

    QString m_path;
    QJsonObject m_values;
    // Something at the path that is not ours to replace: nothing is written.
    bool m_leaveFileAlone = false;
};

} // namespace velmora::platform::linux_
