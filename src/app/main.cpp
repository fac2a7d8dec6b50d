#include "app/AppDelegate.h"
#include "app/IntentCommands.h"
#include "app/NowCommand.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace {

const char* const usage =
    "Usage: velmora [COMMAND] [ARGS]\n"
    "\n"
    "Without a command, starts the tray radio player.\n"
    "\n"
    "Commands:\n"
    "  now [STATION]  print the song on air (station id or name; default: the last station)\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n";

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 1)
        return velmora::applicationMain(argc, argv);
    if (argc > 1 && !std::strcmp(argv[1], "now")) {
        QCoreApplication app(argc, argv);
        return velmora::runNowCommand(QCoreApplication::arguments().mid(2));
    }
    if (argc > 1 && velmora::IntentCommands::handles(argv[1]))
        return velmora::IntentCommands::run(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(usage, stdout);
            std::fputs(velmora::IntentCommands::usage(), stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--version") || !std::strcmp(argv[i], "-V")) {
            std::printf("velmora %s\n", VELMORA_VERSION);
            return 0;
        }
    }
    std::fprintf(stderr, "velmora: unknown argument '%s'; try 'velmora --help'\n", argc > 1 ? argv[1] : "");
    return argc > 1 ? 2 : 0;
}
