// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/system/JsonPreferences.h"

#include "platform/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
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

BoundedFileRead readRegularFile(const QString& path, qint64 maxBytes, const ReadCall& read)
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
        void* const at = bytes.data() + filled;
        const size_t room = size_t(bytes.size() - filled);
        const ssize_t n = read ? read(fd, at, room) : ::read(fd, at, room);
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

JsonPreferences::JsonPreferences(QString path, PreferencesFileCalls calls)
    : m_path(path.isEmpty() ? defaultPath() : std::move(path)), m_calls(std::move(calls))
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
    const BoundedFileRead file = readRegularFile(m_path, maxPreferencesFileSize, m_calls.read);
    switch (file.outcome) {
    case BoundedFileRead::Outcome::missing:
        return;
    case BoundedFileRead::Outcome::failed:
        // Whatever the reason (no permission, an I/O error, no file
        // descriptors left), the settings may all be in there: never
        // replaced by defaults.
        m_leaveFileAlone = true;
        qCWarning(lcVelmora).noquote() << "Preferences: cannot read" << m_path << "-" << file.error
                                       << "- left alone; using defaults, and changes are kept only until the program ends";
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
    const QByteArray name = QFile::encodeName(m_path);
    struct stat info {};
    if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        m_leaveFileAlone = true;
        qCWarning(lcVelmora).noquote() << "Preferences:" << m_path
                                       << "is no longer a regular file - left alone; changes are kept only until the program ends";
        return;
    }
    // A link to a regular file is written through: the link stays a link.
    const QFileInfo path(m_path);
    const QString target = path.isSymLink() && !path.canonicalFilePath().isEmpty() ? path.canonicalFilePath() : m_path;
    QDir().mkpath(QFileInfo(target).absolutePath());
    bool replaced = false;
    const QString failure = writeFile(target, QJsonDocument(m_values).toJson(QJsonDocument::Indented), &replaced);
    if (failure.isEmpty())
        return;
    if (replaced)
        qCWarning(lcVelmora).noquote() << "Preferences: wrote" << m_path << "but could not flush its folder -" << failure;
    else
        qCWarning(lcVelmora).noquote() << "Preferences: cannot write" << m_path << "-" << failure
                                       << "- the file is as it was; the change is kept and written with the next one";
}

QString JsonPreferences::writeFile(const QString& target, const QByteArray& bytes, bool* replaced) const
{
    const auto reason = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
    const QFileInfo info(target);
    const QByteArray targetName = QFile::encodeName(info.absoluteFilePath());
    QByteArray tempName = targetName + ".XXXXXX";
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0)
        return reason(errno);
    bool closed = false;
    bool renamed = false;
    const auto cleanUp = qScopeGuard([&] {
        if (!closed)
            ::close(fd);
        if (!renamed)
            ::unlink(tempName.constData());
    });
    // The new file keeps the old one's permissions (mkostemp makes 0600).
    struct stat old {};
    if (::stat(targetName.constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);

    // Every byte, or the old file stays: a short write is a full disk too.
    qsizetype written = 0;
    while (written < bytes.size()) {
        const char* const from = bytes.constData() + written;
        const size_t size = size_t(bytes.size() - written);
        const ssize_t n = m_calls.write ? m_calls.write(fd, from, size) : ::write(fd, from, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return reason(errno);
        if (n == 0)
            return reason(ENOSPC);
        written += n;
    }
    // On the disk before it takes the old file's place: a rename that lands
    // before the data would leave an empty file after a power cut.
    if ((m_calls.fsync ? m_calls.fsync(fd) : ::fsync(fd)) != 0)
        return reason(errno);
    closed = true;
    if (::close(fd) != 0)
        return reason(errno);
    if (::rename(tempName.constData(), targetName.constData()) != 0)
        return reason(errno);
    renamed = true;
    *replaced = true;
    // The rename itself is in the folder: flushed so that it lasts.
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return reason(errno);
    const int synced = m_calls.fsync ? m_calls.fsync(folder) : ::fsync(folder);
    const int error = errno;
    ::close(folder);
    return synced == 0 ? QString() : reason(error);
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
