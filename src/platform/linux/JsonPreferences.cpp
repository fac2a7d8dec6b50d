/*
 * Holds the preferences in memory as one JSON object and mirrors that object to a file. The
 * constructor loads the file once; lookups are then answered from memory, while setValue and
 * remove change the object first and then write the whole of it out again. Failures are logged and
 * not returned to the caller. An unreadable or malformed file leaves the object empty, and a
 * failed write leaves the new value in memory only.
 */
#include "platform/linux/JsonPreferences.h"

#include "platform/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace velmora::platform {

std::unique_ptr<Preferences> Preferences::makeDefault()
{
    return std::make_unique<linux_::JsonPreferences>();
}

namespace linux_ {

JsonPreferences::JsonPreferences(QString path)
    : m_path(path.isEmpty() ? defaultPath() : std::move(path))
{
    load();
}

QString JsonPreferences::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/velmora/preferences.json");
}

void JsonPreferences::load()
{
    QFile file(m_path);
    // A missing file is the normal first start, so it gives an empty object and no warning.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcVelmora).noquote() << "Preferences: cannot read" << m_path << "-"
                                       << file.errorString() << "- using defaults";
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && doc.isObject()) {
        m_values = doc.object();
        return;
    }

    // Keep what the user had: move the file aside under a name that says when.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_path + QStringLiteral(".corrupt-") + stamp;
    // A name already taken gets a counter, "-1", then "-2", so an earlier copy set aside in the
    // same second is kept.
    for (int n = 1; QFileInfo::exists(aside); ++n)
        aside = m_path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    const bool moved = QFile::rename(m_path, aside);
    qCWarning(lcVelmora).noquote()
        << "Preferences:" << m_path << "is not a JSON object ("
        << (doc.isNull() ? error.errorString() : QStringLiteral("wrong top-level type")) << ");"
        << (moved ? QStringLiteral("moved to ") + aside : QStringLiteral("could not be moved aside"))
        << "- using defaults";
}

void JsonPreferences::save()
{
    // QSaveFile does not create missing folders, so without this the first save on a new account
    // would fail to open.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcVelmora).noquote() << "Preferences: cannot write" << m_path << "-" << file.errorString();
        return;
    }
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Indented));
    // commit also fails when an earlier write failed, which is why the result of write is not
    // looked at.
    if (!file.commit())
        qCWarning(lcVelmora).noquote() << "Preferences: cannot write" << m_path << "-" << file.errorString();
}

std::optional<QJsonValue> JsonPreferences::value(const QString& key) const
{
    // Looking for the entry itself keeps a stored JSON null apart from an absent key, which gives
    // nullopt.
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void JsonPreferences::setValue(const QString& key, const QJsonValue& value)
{
    m_values.insert(key, value);
    save();
}

void JsonPreferences::remove(const QString& key)
{
    if (!m_values.contains(key))
        return;
    m_values.remove(key);
    save();
}

} // namespace linux_
} // namespace velmora::platform
