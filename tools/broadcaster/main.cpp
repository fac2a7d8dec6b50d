// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-broadcaster: a loopback HTTP server that plays the part of the
// radio stations' servers in tests and in the offline demo. See README.md.
#include "Server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#ifndef VELMORA_BROADCASTER_MEDIA_DIR
// The build may define this macro itself; the fallback only lets the file compile without it. It
// has to be a string literal, because QStringLiteral below does not accept a runtime value.
#define VELMORA_BROADCASTER_MEDIA_DIR ""
#endif

// Returns 2 for an unusable configuration or port number and 1 when listening, plain or TLS,
// fails, so a caller can tell bad input from a port that is taken.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-broadcaster"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serves ICY audio streams with scripted titles, JSON records and faults on 127.0.0.1.\n"
        "Prints \"LISTENING <port>\" on standard output once it accepts connections."));
    parser.addHelpOption();
    QCommandLineOption configOption(QStringLiteral("config"),
                                    QStringLiteral("JSON configuration file (\"-\": standard input)."),
                                    QStringLiteral("file"));
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    QCommandLineOption mediaOption(QStringLiteral("media-dir"),
                                   QStringLiteral("Folder for relative audio file names."), QStringLiteral("dir"),
                                   QStringLiteral(VELMORA_BROADCASTER_MEDIA_DIR));
    QCommandLineOption quietOption(QStringLiteral("quiet"), QStringLiteral("No line per finished connection."));
    QCommandLineOption parentOption(QStringLiteral("exit-with-parent"),
                                    QStringLiteral("End when the process that started it ends."));
    QCommandLineOption certificateOption(QStringLiteral("tls-cert"),
                                         QStringLiteral("Also serve over TLS, with this certificate chain (PEM)."),
                                         QStringLiteral("file"));
    QCommandLineOption keyOption(QStringLiteral("tls-key"), QStringLiteral("The TLS certificate's RSA key (PEM)."),
                                 QStringLiteral("file"));
    parser.addOptions({configOption, portOption, mediaOption, quietOption, parentOption, certificateOption, keyOption});
    // Exits the process itself on --help or an unknown option, so the code below sees only options
    // that parsed.
    parser.process(app);

    if (parser.isSet(parentOption)) {
        // A test that crashes must not leave its broadcaster behind.
        const pid_t parent = getppid();
        // The kernel sends SIGTERM on the parent's death only if it happens after this call. A
        // parent that died earlier would go unnoticed, but the process then has a new parent, so
        // comparing getppid() with the value read before closes that gap.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            return 0;
    }

    // Without --config this stays an empty object, and load() still runs on it.
    QJsonObject config;
    if (parser.isSet(configOption)) {
        const QString name = parser.value(configOption);
        QFile file;
        // The comma expression sets the name before opening, so both branches give the result of
        // an open().
        const bool opened = name == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                       : (file.setFileName(name), file.open(QIODevice::ReadOnly));
        if (!opened) {
            std::fprintf(stderr, "velmora-broadcaster: cannot read %s: %s\n", qPrintable(name),
                         qPrintable(file.errorString()));
            return 2;
        }
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        // A failed parse gives a null document, so this one test refuses malformed text, empty
        // input and a top-level array alike.
        if (!doc.isObject()) {
            std::fprintf(stderr, "velmora-broadcaster: %s is not a JSON object: %s\n", qPrintable(name),
                         qPrintable(error.errorString()));
            return 2;
        }
        config = doc.object();
    }

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // toUInt() rejects "abc" and "-1", but 70000 parses; without the range check the quint16 cast
    // below would turn it into 4464.
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "velmora-broadcaster: bad port %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    velmora::broadcaster::Server server(parser.value(mediaOption), !parser.isSet(quietOption));
    QString error;
    // Loading comes before listening, so the configuration is in place when the first client
    // connects.
    if (!server.load(config, &error)) {
        std::fprintf(stderr, "velmora-broadcaster: %s\n", qPrintable(error));
        return 2;
    }
    if (!server.listen(quint16(port), &error)) {
        std::fprintf(stderr, "velmora-broadcaster: cannot listen on 127.0.0.1:%u: %s\n", port, qPrintable(error));
        return 1;
    }
    if (parser.isSet(certificateOption)
        && !server.listenTls(parser.value(certificateOption), parser.value(keyOption), &error)) {
        std::fprintf(stderr, "velmora-broadcaster: no TLS: %s\n", qPrintable(error));
        return 1;
    }
    // The TLS port first: the plain line tells a waiting test that all is ready.
    if (parser.isSet(certificateOption))
        std::printf("LISTENING-TLS %u\n", unsigned(server.tlsPort()));
    // With --port 0 the system picks the port, so the number is read back from the server, not
    // taken from the option.
    std::printf("LISTENING %u\n", unsigned(server.port()));
    // Standard output to a pipe is block-buffered and exec() does not return while serving;
    // unflushed, the line would leave the waiting test hanging.
    std::fflush(stdout);
    return app.exec();
}
