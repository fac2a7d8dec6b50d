#pragma once

#include "platform/Preferences.h"

#include <QJsonObject>
#include <QString>

namespace velmora::platform::linux_ {

// Preferences kept as one JSON object in a file. The file is read once; every
// write replaces it atomically (QSaveFile: a temporary file renamed over the old
// one), so a crash at any moment leaves either the old or the new file whole.
// A file that cannot be parsed is moved aside rather than overwritten.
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
};

} // namespace velmora::platform::linux_
