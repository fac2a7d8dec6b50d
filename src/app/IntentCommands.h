// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmora {

// The intent subcommands of `velmora`: each asks the running Velmora (started
// when none runs) to perform an intent or to answer a query.
//
//   velmora play STATION | stop | toggle | menu | stations [--search TEXT] |
//           shortcuts | say PHRASE
class IntentCommands {
public:
    static bool handles(const char* command);
    // Exit status: 0 done; 1 Velmora could not be reached; 2 misuse (bad
    // arguments, no such station, no such phrase). Errors are one line on stderr.
    static int run(int argc, char* argv[]);
    // The subcommands' part of `velmora --help`, translated: needs the
    // application object.
    static QString usage();
};

} // namespace velmora
