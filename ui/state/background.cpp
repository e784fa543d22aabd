#include "ui/state/background.h"

#include <new>
#include <thread>

#include "ui/texts/texts.h"
#include "win/utf.h"

namespace ravel {

std::wstring failureText(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryText;
  } catch (const std::exception& e) {
    std::wstring what = widen(e.what());
    if (!what.empty()) return what;
  } catch (...) {
  }
  return kUnknownFailureText;
}

void tellFailure(UiQueue& queue, std::exception_ptr error, const FailedStep& failed) noexcept {
  try {
    queue.post([failed, what = failureText(error)] {
      if (failed) failed(what);
    });
  } catch (...) {
  }
}

void startTask(UiQueue& queue, std::function<void()> task, FailedStep failed) {
  std::thread([&queue, task = std::move(task), failed = std::move(failed)]() noexcept {
    try {
      task();
    } catch (...) {
      tellFailure(queue, std::current_exception(), failed);
    }
  }).detach();
}

}  // namespace ravel
