#include "cli/internal_error.h"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <new>

#include "cli/commands.h"
#include "cli/console.h"

namespace ravel::cli {

namespace {

// Saying what went wrong needs a little memory; when even that fails, the
// exit code alone has to tell.
void sayInternalError(std::exception_ptr error) noexcept {
  try {
    err(internalErrorText(error) + "\n");
  } catch (...) {
  }
}

[[noreturn]] void exitInternal(std::exception_ptr error) {
  sayInternalError(error);
  std::_Exit(kExitInternal);
}

}  // namespace

std::string internalErrorText(std::exception_ptr error) {
  std::string text = "ravelmoss-cli: internal error: ";
  try {
    if (error) std::rethrow_exception(error);
    return text + "unexpected failure";
  } catch (const std::bad_alloc&) {
    return text + "out of memory";
  } catch (const std::exception& e) {
    return text + e.what();
  } catch (...) {
    return text + "unexpected failure";
  }
}

void exitInternalOnTerminate() {
  std::set_terminate([] { exitInternal(std::current_exception()); });
  std::signal(SIGABRT, [](int) { exitInternal(nullptr); });
}

int runGuarded(const std::function<int()>& command) {
  try {
    return command();
  } catch (...) {
    sayInternalError(std::current_exception());
    return kExitInternal;
  }
}

}  // namespace ravel::cli
