// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QSslCertificate>

#include <optional>

namespace velmora::platform::linux_ {

// The certificate authorities that TLS peers are verified against. By default
// the system's store; SSL_CERT_FILE, the variable OpenSSL and most TLS clients
// read, names a PEM file whose certificates are trusted instead (a private
// authority, a test's). Verification itself is never off.
//
// For Qt's sockets: the authorities of SSL_CERT_FILE, read once; absent when
// the variable is unset or its file holds no certificate (the system's
// store, with one log line).
const std::optional<QList<QSslCertificate>>& trustedAuthorities();

// The same for GStreamer's HTTP source (libsoup on GIO's TLS): makes the file
// GIO's default TLS database before any stream starts. A file that cannot be
// read leaves the system's store, with one log line.
void applyTrustedAuthoritiesToGio();

} // namespace velmora::platform::linux_
