// SPDX-License-Identifier: GPL-3.0-or-later
// The real application and `velmora now` against stations served over TLS by
// the test broadcaster, with certificates from a test authority made here:
// trusted, they play and show their songs; untrusted, or for another name,
// the radio stops and no song is shown. Verification is never turned off;
// trust comes from SSL_CERT_FILE, the authority file OpenSSL's clients read.
#include "DBusClients.h"
#include "RunningVelmora.h"
#include "support/Broadcaster.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::Broadcaster;

// Runs openssl; false (and a test failure with its output) when it fails.
bool openssl(const QString& folder, const QStringList& args)
{
    QProcess process;
    // The callers pass bare file names, which openssl resolves against this folder.
    process.setWorkingDirectory(folder);
    // openssl reports its errors on stderr; merging the channels puts them in the failure text
    // below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), args);
    // waitForFinished is also false when openssl could not be started. The exit code means
    // something only after a normal exit, so the exit status is tested before it.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << "openssl " << args.join(u' ').toStdString() << ": " << process.readAll().toStdString();
        return false;
    }
    return true;
}

// A test authority and what it signs, made once for the suite.
struct Certificates {
    // Removes the folder when destroyed, so the certificate files last as long as this object.
    QTemporaryDir dir;
    // A constructor can't return a result, so success is kept here and each test's SetUp asserts
    // it.
    bool made = false;

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    bool authority(const QString& name)
    {
        // A self-signed root (-x509) whose key has no passphrase (-nodes), so nothing prompts. It
        // leaves name.key and name.pem, the names server() later signs with.
        return openssl(dir.path(), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                    "/CN=Velmora test authority " + name, "-keyout", name + ".key", "-out", name + ".pem",
                                    "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                                    "keyUsage=critical,keyCertSign,cRLSign"});
    }

    // A server certificate for `altNames`, signed by the authority `ca`.
    bool server(const QString& name, const QString& ca, const QString& altNames)
    {
        // The extensions go in at signing, from this file, because the request made below doesn't
        // contain them. Clients match the host against subjectAltName, so altNames decides which
        // addresses the certificate is good for.
        QFile extensions(dir.filePath(name + ".ext"));
        if (!extensions.open(QIODevice::WriteOnly))
            return false;
        extensions.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=" + altNames.toLatin1()
                         + "\n");
        // The write is buffered; without closing first, openssl could read an empty or partial
        // file.
        extensions.close();
        // Two steps joined by &&: a key and a request, then the authority's signature on that
        // request. If the first fails, the second isn't tried. -CAcreateserial makes the
        // authority's serial number file when there is none yet.
        return openssl(dir.path(), {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + name, "-keyout",
                                    name + ".key", "-out", name + ".csr"})
            && openssl(dir.path(), {"x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
                                    "-CAcreateserial", "-days", "2", "-extfile", name + ".ext", "-out", name + ".pem"});
    }

    Certificates()
    {
        // Stops at the first failure, and the order matters: ca must exist before it signs. Both
        // server certificates come from ca and differ in the names they cover; other-ca signs
        // neither, so trusting it alone makes loopback untrusted.
        made = dir.isValid() && authority("ca") && authority("other-ca")
            && server("loopback", "ca", "IP:127.0.0.1,DNS:localhost") && server("elsewhere", "ca", "DNS:elsewhere.invalid");
    }
};

class Tls : public ::testing::Test {
protected:
    // Generating four RSA keys is slow, so the set is made once and shared by the suite's tests,
    // which only read it.
    static void SetUpTestSuite() { certificates = new Certificates; }
    static void TearDownTestSuite()
    {
        delete certificates;
        certificates = nullptr;
    }

    // A fatal failure in SetUp keeps the test body from running, so no test goes on with missing
    // certificates.
    void SetUp() override { ASSERT_TRUE(certificates->made); }

    void TearDown() override
    {
        // Covers tests that leave the application running, including those that end early on a
        // failed ASSERT. It gets five seconds to quit by itself before it is killed.
        if (app.state() != QProcess::NotRunning) {
            app.terminate();
            if (!app.waitForFinished(5000))
                app.kill();
        }
    }

    static Broadcaster::Tls served(const char* name)
    {
        return {certificates->path(name) + QStringLiteral(".pem"), certificates->path(name) + QStringLiteral(".key")};
    }

    // A Slovak station whose stream names its songs, and a Czech one with a
    // now-playing record.
    static void serveStations(Broadcaster& broadcaster)
    {
        // The ASSERT macros return without a value, which is why this helper returns void.
        ASSERT_TRUE(broadcaster.isRunning()) << broadcaster.errorText().toStdString();
        ASSERT_TRUE(broadcaster.set("/Devin_128.mp3", Broadcaster::stream("tone-440-128.mp3", {}, 8000, true)));
        // Two titles, so a test can watch one change to the other while the stream plays.
        ASSERT_TRUE(broadcaster.setTitles("/Devin_128.mp3", {"Artist - One", "Artist - Two"}, 1));
        // This stream carries a title of its own, so a result of "Artist - Now" shows that the
        // lookup read this address and not the 128 one.
        ASSERT_TRUE(broadcaster.set("/Devin_32.mp3", Broadcaster::stream("tone-440-32.mp3", {"Artist - Now"})));
        ASSERT_TRUE(broadcaster.set("/jazz.mp3", Broadcaster::stream("tone-440-128.mp3", {}, 0, true)));
        ASSERT_TRUE(broadcaster.setRecord("/data/v2/playlist/now/jazz.json", Broadcaster::nowPlaying("A", "B")));
    }

    QProcessEnvironment environment(const Broadcaster& broadcaster, const char* authority)
    {
        // EXPECT rather than ASSERT, since this function returns a value. Each call rewrites the
        // same preferences file, so a later case replaces the base address of the earlier one.
        EXPECT_TRUE(test::writeVelmoraPreferences(config.path(), broadcaster.tlsBaseUrl().toString(), QStringLiteral("jazz")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        // The trusted and untrusted cases differ on the client's side in this one variable. The
        // lookups and the application get the same environment, so both work from the same
        // authority file.
        env.insert(QStringLiteral("SSL_CERT_FILE"), certificates->path(authority) + QStringLiteral(".pem"));
        return env;
    }

    ::testing::AssertionResult launch(const QProcessEnvironment& env) { return test::startVelmora(app, env); }

    // A separate short-lived process, independent of the application in app; its exit code and
    // output are the result.
    static test::ClientOutput now(const QProcessEnvironment& env, const QString& station)
    {
        return test::runClient(QStringLiteral(VELMORA_BINARY_DIR "/velmora"), {QStringLiteral("now"), station}, env);
    }

    static Certificates* certificates;
    // GoogleTest builds a new fixture for each test, so each starts with an empty configuration
    // folder.
    QTemporaryDir config;
    QProcess app;
};

Certificates* Tls::certificates = nullptr;

TEST_F(Tls, TrustedStationsPlayAndShowTheirSongs)
{
    Broadcaster broadcaster({}, served("loopback"));
    serveStations(broadcaster);
    const QProcessEnvironment env = environment(broadcaster, "ca");

    // Both lookups run before the application starts. Jazz is answered from its record, artist A
    // and title B, and devin from a title inside its stream.
    const test::ClientOutput czech = now(env, QStringLiteral("jazz"));
    EXPECT_EQ(czech.exitCode, 0) << czech.err.toStdString();
    EXPECT_EQ(czech.out, QStringLiteral("A - B"));
    const test::ClientOutput slovak = now(env, QStringLiteral("devin"));
    EXPECT_EQ(slovak.exitCode, 0) << slovak.err.toStdString();
    EXPECT_EQ(slovak.out, QStringLiteral("Artist - Now"));

    ASSERT_TRUE(launch(env));
    // No station is named here; jazz plays because the preferences hold it as the last station.
    test::playerctl({QStringLiteral("play")});
    // The line reads status, title, artist, so the record printed above as "A - B" appears here
    // with B first.
    EXPECT_TRUE(test::waitUntil([] { return test::nowPlayingLine() == u"Playing|B|A"; }, 15000))
        << test::nowPlayingLine().toStdString() << "\n" << app.readAll().toStdString();
    // The stream's own titles, read from the TLS stream as they change.
    ASSERT_EQ(test::runClient(QStringLiteral(VELMORA_BINARY_DIR "/velmora"), {"play", "devin"}).exitCode, 0);
    EXPECT_TRUE(test::waitUntil([] { return test::nowPlayingLine() == u"Playing|One|Artist"; }, 15000))
        << test::nowPlayingLine().toStdString();
    // Seeing the second title after the first shows that titles are followed during playback, not
    // read once on connecting.
    EXPECT_TRUE(test::waitUntil([] { return test::nowPlayingLine() == u"Playing|Two|Artist"; }, 15000))
        << test::nowPlayingLine().toStdString();
    // Two blocks came, so at least their 2 × 8000 audio bytes did too.
    EXPECT_GE(broadcaster.lastConnection("/Devin_128.mp3")["audioBytes"].toInteger(), 16000);
}

TEST_F(Tls, AnUntrustedAuthorityOrAnotherNameStopsTheRadioAndShowsNoSong)
{
    struct Case {
        const char* name;
        const char* certificate;
        const char* authority;
    };
    // Each case breaks one thing. The first has the right address but an authority the client
    // doesn't know; the second has a known authority but a certificate for elsewhere.invalid,
    // while the client connects to another host.
    const Case cases[] = {
        {"untrusted authority", "loopback", "other-ca"},
        {"another name", "elsewhere", "ca"},
    };
    for (const Case& c : cases) {
        // The certificate is given at construction, so each case needs its own broadcaster; its
        // connection counts then belong to that case alone.
        Broadcaster broadcaster({}, served(c.certificate));
        serveStations(broadcaster);
        const QProcessEnvironment env = environment(broadcaster, c.authority);

        for (const char* station : {"jazz", "devin"}) {
            const test::ClientOutput looked = now(env, QString::fromLatin1(station));
            // A failed lookup must show in the exit code and leave standard output empty, so a
            // script can't take an error text for a song.
            EXPECT_EQ(looked.exitCode, 1) << c.name << ", " << station;
            EXPECT_TRUE(looked.out.isEmpty()) << c.name << ", " << station << ": " << looked.out.toStdString();
        }

        ASSERT_TRUE(launch(env)) << c.name;
        test::playerctl({QStringLiteral("play")});
        EXPECT_TRUE(test::waitUntil([] { return test::nowPlayingLine().startsWith(u"Stopped|Jazz"); }, 15000))
            << c.name << ": " << test::nowPlayingLine().toStdString();
        // The bars on both sides make this match B as a whole field, not a letter inside some
        // other text.
        EXPECT_FALSE(test::nowPlayingLine().contains(u"|B|")) << c.name;
        EXPECT_EQ(broadcaster.connectionCount("/jazz.mp3"), 0) << c.name << ": no request went over the connection";
        EXPECT_EQ(broadcaster.connectionCount("/data/v2/playlist/now/jazz.json"), 0) << c.name;
        // app is shared by the cases, and TearDown runs only after the last one. The old process
        // must be gone before the next launch: a running QProcess can't be started again, and its
        // player still on the bus would satisfy the wait for the new one.
        app.terminate();
        ASSERT_TRUE(app.waitForFinished(10000)) << c.name;
    }
}

// A redirect may not lead from TLS to plain HTTP, where anyone on the way could
// answer instead; one to another TLS address is followed.
TEST_F(Tls, RedirectsFromTlsToPlainHttpAreRefused)
{
    Broadcaster broadcaster({}, served("loopback"));
    ASSERT_TRUE(broadcaster.isRunning()) << broadcaster.errorText().toStdString();
    const QString base = QStringLiteral("/data/v2/playlist/now/");
    ASSERT_TRUE(broadcaster.setRecord("/record.json", Broadcaster::nowPlaying("A", "B")));
    // An empty 302 answer whose Location header holds the target.
    const auto redirect = [&](const QUrl& to) {
        return QJsonObject{{"text", ""}, {"status", 302}, {"headers", QJsonObject{{"Location", to.toString()}}}};
    };
    // Both redirects end at the same record path, first over plain HTTP and then over TLS, so the
    // scheme is what separates refusal from success.
    ASSERT_TRUE(broadcaster.set(base + "jazz.json", redirect(broadcaster.url("/record.json"))));
    ASSERT_TRUE(broadcaster.set(base + "vltava.json",
                                redirect(QUrl(broadcaster.tlsBaseUrl().toString() + QStringLiteral("/record.json")))));
    const QProcessEnvironment env = environment(broadcaster, "ca");

    const test::ClientOutput downgraded = now(env, QStringLiteral("jazz"));
    EXPECT_EQ(downgraded.exitCode, 1);
    EXPECT_TRUE(downgraded.out.isEmpty()) << downgraded.out.toStdString();
    // Has to be checked before the next lookup, which raises the count for this same path to 1.
    EXPECT_EQ(broadcaster.connectionCount("/record.json"), 0) << "the plain address was never asked";

    const test::ClientOutput followed = now(env, QStringLiteral("vltava"));
    EXPECT_EQ(followed.exitCode, 0) << followed.err.toStdString();
    EXPECT_EQ(followed.out, QStringLiteral("A - B"));
    EXPECT_EQ(broadcaster.connectionCount("/record.json"), 1);
}

} // namespace
} // namespace velmora
