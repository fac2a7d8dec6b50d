#include "platform/linux/system/JsonPreferences.h"

#include "platform/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::platform {

std::unique_ptr<Preferences> Preferences::makeDefault()
{
    return std::make_unique<linux_::JsonPreferences>();
}

namespace linux_ {

std::optional<QJsonObject> preferencesFromBytes(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

namespace {

BoundedFileRead endedAs(BoundedFileRead::Outcome outcome)
{
    BoundedFileRead result;
    result.outcome = outcome;
    return result;
}

// With the system's reason, taken from errno before anything can change it.
BoundedFileRead endedAsWithErrno(BoundedFileRead::Outcome outcome)
{
    const int error = errno;
    BoundedFileRead result = endedAs(outcome);
    result.error = QString::fromLocal8Bit(std::strerror(error));
    return result;
}

} // namespace

BoundedFileRead readRegularFile(const QString& path, qint64 maxBytes)
{
    using Outcome = BoundedFileRead::Outcome;
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // Looked at before it is opened: opening some devices does something.
    if (::stat(name.constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? endedAs(Outcome::missing) : endedAsWithErrno(Outcome::failed);
    if (!S_ISREG(info.st_mode))
        return endedAs(Outcome::notRegularFile);
    // Non-blocking, and checked again once open: the path may have been
    // replaced by a FIFO in between, whose open() would otherwise wait for a
    // writer forever.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return endedAsWithErrno(errno == ENOENT ? Outcome::missing : Outcome::failed);
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    if (::fstat(fd, &info) != 0)
        return endedAsWithErrno(Outcome::failed);
    if (!S_ISREG(info.st_mode))
        return endedAs(Outcome::notRegularFile);
    if (info.st_size > maxBytes)
        return endedAs(Outcome::tooLarge);
    // One byte more than allowed tells a file that grew since fstat().
    QByteArray bytes(qsizetype(std::min<qint64>(info.st_size, maxBytes) + 1), Qt::Uninitialized);
    qsizetype filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                return endedAs(Outcome::tooLarge);
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, qsizetype(maxBytes) + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return endedAsWithErrno(Outcome::failed);
        if (n == 0)
            break;
        filled += n;
    }
    bytes.truncate(filled);
    BoundedFileRead result = endedAs(Outcome::read);
    result.bytes = std::move(bytes);
    return result;
}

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
    const BoundedFileRead file = readRegularFile(m_path, maxPreferencesFileSize);
    switch (file.outcome) {
    case BoundedFileRead::Outcome::missing:
        return;
    case BoundedFileRead::Outcome::failed:
        qCWarning(lcVelmora).noquote() << "Preferences: cannot read" << m_path << "-" << file.error
                                       << "- using defaults";
        return;
    case BoundedFileRead::Outcome::notRegularFile:
    case BoundedFileRead::Outcome::tooLarge:
        // Not moved aside and not replaced later either: whatever the user
        // put there stays as it is.
        m_leaveFileAlone = true;
        qCWarning(lcVelmora).noquote()
            << "Preferences:" << m_path
            << (file.outcome == BoundedFileRead::Outcome::tooLarge
                    ? QStringLiteral("is larger than %1 bytes").arg(maxPreferencesFileSize)
                    : QStringLiteral("is not a regular file"))
            << "- left alone; using defaults, and changes are kept only until the program ends";
        return;
    case BoundedFileRead::Outcome::read:
        break;
    }
    const QByteArray& bytes = file.bytes;
    if (auto values = preferencesFromBytes(bytes)) {
        m_values = std::move(*values);
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);

    // Keep what the user had: move the file aside under a name that says when.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_path + QStringLiteral(".corrupt-") + stamp;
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
    if (m_leaveFileAlone)
        return;
    // The atomic write renames a new file over the link's target: never over
    // a device or a FIFO that has appeared there since the start.
    struct stat info {};
    if (::stat(QFile::encodeName(m_path).constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        m_leaveFileAlone = true;
        qCWarning(lcVelmora).noquote() << "Preferences:" << m_path
                                       << "is no longer a regular file - left alone; changes are kept only until the program ends";
        return;
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcVelmora).noquote() << "Preferences: cannot write" << m_path << "-" << file.errorString();
        return;
    }
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Indented));
    if (!file.commit())
        qCWarning(lcVelmora).noquote() << "Preferences: cannot write" << m_path << "-" << file.errorString();
}

std::optional<QJsonValue> JsonPreferences::value(const QString& key) const
{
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
