#include "ui/background.h"

#include <thread>

namespace ravel {

void startTask(std::function<void()> task) {
  std::thread([task = std::move(task)]() noexcept {
    try {
      task();
    } catch (...) {
      // A task that fails half-way has nothing more to post; the program
      // goes on without it.
    }
  }).detach();
}

}  // namespace ravel
