#pragma once
// An internal error (out of memory, an exception nobody expected, an abort)
// ends the console program with a line on stderr and kExitInternal, never
// with the runtime's own abort code 3, which scripts would read as "no such
// batch".
#include <exception>
#include <functional>
#include <string>

namespace ravel::cli {

// From here on, std::terminate and abort() end the process through the
// internal-error exit.
void exitInternalOnTerminate();

// Runs the command; an exception out of it is an internal error.
int runGuarded(const std::function<int()>& command);

// The line printed for an internal error, without its line break.
std::string internalErrorText(std::exception_ptr error);

}  // namespace ravel::cli
