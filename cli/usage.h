#pragma once
// What the console program says about itself: the usage text, the help
// (usage and exit codes, on stdout) and the version.
#include <string_view>

namespace ravel::cli {

// Prints "ravelmoss-cli: <what>" and, on a line of its own, where the usage
// is ("run 'ravelmoss-cli --help' for usage") on stderr, and returns
// kExitUsage: the fault stays in view, not scrolled away by the usage.
int usageError(std::string_view what);
// -h, --help, help: the title with the version, the usage text and the exit
// codes on stdout; returns kExitOk.
int help();
// --version: the product version on stdout; returns kExitOk.
int version();

}  // namespace ravel::cli
