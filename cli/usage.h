#pragma once
// What the console program says about itself: the usage text, the help
// (usage and exit codes, on stdout) and the version.
#include <string_view>

namespace ravel::cli {

// Prints the usage text on stderr and returns kExitUsage.
int usage();
// Prints "ravelmoss-cli: <what>" and the usage text on stderr and returns
// kExitUsage.
int usageError(std::string_view what);
// -h, --help, help: the title with the version, the usage text and the exit
// codes on stdout; returns kExitOk.
int help();
// --version: the product version on stdout; returns kExitOk.
int version();

}  // namespace ravel::cli
