// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/system/TlsTrust.h"

#include "platform/Log.h"

#include <QFile>

#include <gio/gio.h>

namespace velmora::platform::linux_ {
namespace {

// Lets one environment variable, SSL_CERT_FILE, replace the system's certificate authorities for
// both TLS stacks in the program. Qt's sockets get a list of certificates, GIO a file database. An
// unset or empty variable counts as no choice and leaves both on the system's store.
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
    // The lambda runs once, on the first call, and its result stays for the life of the program. A
    // later change of the variable has no effect here, and the warning below appears at most once.
    static const std::optional<QList<QSslCertificate>> authorities = []() -> std::optional<QList<QSslCertificate>> {
        const auto file = authorityFile();
        if (!file)
            return std::nullopt;
        QList<QSslCertificate> certificates = QSslCertificate::fromPath(*file, QSsl::Pem);
        if (certificates.isEmpty()) {
            // As GIO does with such a file: the system's store stays.
            qCWarning(lcVelmora).noquote() << "TLS: no certificate in" << *file
                                           << "(SSL_CERT_FILE); the system's authorities are used";
            return std::nullopt;
        }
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
        // GIO keeps the system's store then (Qt's sockets too).
        qCWarning(lcVelmora).noquote() << "TLS: cannot read" << *file << "(SSL_CERT_FILE):"
                                       << QString::fromUtf8(error ? error->message : "unknown error")
                                       << "- streams use the system's authorities";
        g_clear_error(&error);
        return;
    }
    // The backend takes its own reference, so the one made above is given back next.
    g_tls_backend_set_default_database(g_tls_backend_get_default(), database);
    g_object_unref(database);
}

} // namespace velmora::platform::linux_
