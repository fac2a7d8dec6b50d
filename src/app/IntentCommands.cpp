#include "app/IntentCommands.h"

#include "intents/PlayStationIntent.h"
#include "intents/StationEntity.h"
#include "intents/StopRadioIntent.h"
#include "intents/ToggleRadioIntent.h"
#include "platform/Application.h"
#include "platform/Intents.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <functional>

namespace velmora {
namespace {

using platform::IntentReply;
namespace errors = platform::intent_errors;

constexpr int exitOk = 0;
constexpr int exitUnreachable = 1;
constexpr int exitMisuse = 2;

// A started application gets this long to take its bus name.
constexpr int startTimeoutMs = 20000;

const char* const commands[] = {"play", "stop", "toggle", "stations", "shortcuts", "say"};

void printError(const QString& command, const QString& message)
{
    QTextStream(stderr) << "velmora " << command << ": " << message << Qt::endl;
}

int misuse(const QString& command, const QString& message)
{
    printError(command, message);
    return exitMisuse;
}

bool isTransportError(const QString& error)
{
    return error == QLatin1String(errors::noSessionBus) || error == QLatin1String(errors::notRunning)
        || error == QLatin1String(errors::startFailed) || error == QLatin1String(errors::noReply);
}

// Starts this very program without arguments, detached, as the tray player;
// its process id, or 0.
qint64 startApplication()
{
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    return process.startDetached(&pid) ? pid : 0;
}

// Whether the process has ended (a detached child is reaped by someone
// else: gone, or a zombie until then).
bool hasEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.read(4096);
    const qsizetype state = line.lastIndexOf(')') + 2; // after "pid (name) "
    return state <= 1 || state >= line.size() || line[state] == 'Z' || line[state] == 'X';
}

IntentReply notStarted()
{
    if (const auto reason = platform::lastStartFailure())
        return IntentReply::failure(errors::startFailed, QStringLiteral("Velmora could not start: ") + *reason);
    return IntentReply::failure(errors::notRunning, QStringLiteral("Velmora is not running and could not be started"));
}

// Runs a request; when no Velmora runs and the bus cannot start one (no
// activation file installed), starts it by hand and asks again, unless the
// program it started ends first: then at once with the reason it gave.
IntentReply withApplication(const std::function<IntentReply()>& request)
{
    IntentReply reply = request();
    if (reply.error != QLatin1String(errors::notRunning))
        return reply;
    auto& service = platform::IntentService::shared();
    const qint64 pid = startApplication();
    if (!pid)
        return notStarted();
    const QDeadlineTimer deadline(startTimeoutMs);
    for (;;) {
        if (service.waitForApplication(0))
            return request();
        if (hasEnded(pid))
            // Another instance may have taken the name just as this one gave up.
            return service.waitForApplication(0) ? request() : notStarted();
        if (deadline.hasExpired())
            return notStarted();
        QThread::msleep(20);
    }
}

int finish(const QString& command, const IntentReply& reply)
{
    if (reply.ok())
        return exitOk;
    printError(command, reply.message);
    return isTransportError(reply.error) ? exitUnreachable : exitMisuse;
}

int performIntent(const QString& command, const QString& intent, const QVariantMap& parameters)
{
    return finish(command, withApplication([&] { return platform::IntentService::shared().perform(intent, parameters); }));
}

int listStations(const QString& command, const QStringList& args)
{
    std::optional<QString> search;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--search")) {
            if (i + 1 == args.size())
                return misuse(command, QStringLiteral("--search needs a text"));
            search = args[++i];
        } else if (arg.startsWith(QLatin1String("--search="))) {
            search = arg.mid(9);
        } else {
            return misuse(command, QStringLiteral("unexpected argument \"%1\"").arg(arg));
        }
    }
    const QString type = QString::fromLatin1(StationEntity::typeName);
    const IntentReply reply =
        withApplication([&] { return platform::IntentService::shared().entities(type, search); });
    if (!reply.ok())
        return finish(command, reply);
    QTextStream out(stdout);
    for (const QVariantMap& item : reply.items)
        out << item.value(QStringLiteral("id")).toString() << '\t' << item.value(QStringLiteral("title")).toString()
            << '\n';
    return exitOk;
}

int listShortcuts(const QString& command)
{
    const IntentReply reply = withApplication([] { return platform::IntentService::shared().shortcuts(); });
    if (!reply.ok())
        return finish(command, reply);
    QTextStream out(stdout);
    QString group;
    for (const QVariantMap& item : reply.items) {
        const QString title = item.value(QStringLiteral("shortTitle")).toString();
        if (title != group) {
            group = title;
            out << title << ":\n";
        }
        out << "  " << item.value(QStringLiteral("phrase")).toString() << '\n';
    }
    return exitOk;
}

int runCommand(QStringList args)
{
    const QString command = args.takeFirst();

    if (command == QLatin1String("play")) {
        const QString station = args.join(QLatin1Char(' ')).trimmed();
        if (station.isEmpty())
            return misuse(command, QStringLiteral("which station? 'velmora stations' lists them"));
        return performIntent(command, QString::fromLatin1(PlayStationIntent::name),
                             {{QStringLiteral("station"), station}});
    }
    if (command == QLatin1String("stop") || command == QLatin1String("toggle")) {
        if (!args.isEmpty())
            return misuse(command, QStringLiteral("takes no arguments"));
        const char* intent = command == QLatin1String("stop") ? StopRadioIntent::name : ToggleRadioIntent::name;
        return performIntent(command, QString::fromLatin1(intent), {});
    }
    if (command == QLatin1String("stations"))
        return listStations(command, args);
    if (command == QLatin1String("shortcuts")) {
        if (!args.isEmpty())
            return misuse(command, QStringLiteral("takes no arguments"));
        return listShortcuts(command);
    }
    // say
    const QString phrase = args.join(QLatin1Char(' ')).simplified();
    if (phrase.isEmpty())
        return misuse(command, QStringLiteral("which phrase? 'velmora shortcuts' lists them"));
    return finish(command, withApplication([&] { return platform::IntentService::shared().performPhrase(phrase); }));
}

} // namespace

bool IntentCommands::handles(const char* command)
{
    for (const char* known : commands) {
        if (!std::strcmp(command, known))
            return true;
    }
    return false;
}

const char* IntentCommands::usage()
{
    return "Intents (each starts Velmora when it is not running):\n"
           "  play STATION              play a station, given by its id or its name\n"
           "  stop                      stop the radio\n"
           "  toggle                    play the last station, or stop the radio\n"
           "  stations [--search TEXT]  list the stations (id and name), or those whose\n"
           "                            name contains TEXT (case and accents ignored)\n"
           "  shortcuts                 list the phrases that 'say' understands\n"
           "  say PHRASE                perform a phrase, e.g. velmora say \"Play Jazz in Velmora\"\n";
}

int IntentCommands::run(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int status = runCommand(QCoreApplication::arguments().mid(1));
    // The bus proxy goes while the application object still lives: torn down
    // later, among the statics, it races the bus thread over freed types.
    platform::IntentService::install(nullptr);
    return status;
}

} // namespace velmora
