#include "platform/linux/system/TlsTrust.h"

#include "platform/Log.h"

#include <QFile>

#include <gio/gio.h>

namespace velmora::platform::linux_ {
namespace {

std::optional<QString> authorityFile()
{
    const QString file = qEnvironmentVariable("SSL_CERT_FILE");
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

} // namespace

const std::optional<QList<QSslCertificate>>& trustedAuthorities()
{
    static const std::optional<QList<QSslCertificate>> authorities = []() -> std::optional<QList<QSslCertificate>> {
        const auto file = authorityFile();
        if (!file)
            return std::nullopt;
        QList<QSslCertificate> certificates = QSslCertificate::fromPath(*file, QSsl::Pem);
        if (certificates.isEmpty())
            qCWarning(lcVelmora).noquote() << "TLS: no certificate in" << *file << "(SSL_CERT_FILE); no server is trusted";
        return certificates;
    }();
    return authorities;
}

void applyTrustedAuthoritiesToGio()
{
    const auto file = authorityFile();
    if (!file)
        return;
    GError* error = nullptr;
    GTlsDatabase* database = g_tls_file_database_new(QFile::encodeName(*file).constData(), &error);
    if (!database) {
        qCWarning(lcVelmora).noquote() << "TLS: cannot read" << *file << "(SSL_CERT_FILE):"
                                       << QString::fromUtf8(error ? error->message : "unknown error")
                                       << "- no stream server is trusted";
        g_clear_error(&error);
        // An empty database: a file that cannot be read trusts nobody,
        // rather than falling back to the system's store.
        database = g_tls_file_database_new("/dev/null", nullptr);
        if (!database)
            return;
    }
    g_tls_backend_set_default_database(g_tls_backend_get_default(), database);
    g_object_unref(database);
}

} // namespace velmora::platform::linux_
