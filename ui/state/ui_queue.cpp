#include "ui/state/ui_queue.h"

#include <utility>

#include "ui/state/background.h"

namespace ravel {

void UiQueue::attach(HWND window, std::function<void(const std::wstring& what)> failed) {
  failed_ = std::move(failed);
  std::lock_guard lock(mutex_);
  target_ = window;
  wakePending_ = false;
}

void UiQueue::detach() {
  std::deque<Step> dropped;
  {
    std::lock_guard lock(mutex_);
    target_ = nullptr;
    wakePending_ = false;
    dropped.swap(steps_);
  }
  // The steps are destroyed here, outside the lock: their captures may
  // take locks of their own.
}

void UiQueue::post(Step step) {
  std::lock_guard lock(mutex_);
  if (!target_) return;
  steps_.push_back(std::move(step));
  // One message wakes the window for any number of steps. If it cannot be
  // posted (the message queue is full), the step stays queued and the next
  // post tries again; nothing is lost or leaked.
  if (!wakePending_) wakePending_ = ::PostMessageW(target_, kRunStepsMessage, 0, 0) != 0;
}

void UiQueue::runPending() {
  // Steps are taken one at a time from the shared queue, so that a step
  // that runs a modal loop (a message box) lets the later steps run inside
  // it still in posting order.
  {
    std::lock_guard lock(mutex_);
    wakePending_ = false;
  }
  for (;;) {
    Step step;
    {
      std::lock_guard lock(mutex_);
      if (!target_ || steps_.empty()) return;
      step = std::move(steps_.front());
      steps_.pop_front();
    }
    // No exception leaves a step: it would end the message loop, and with
    // it the program, through the window procedure. The steps after it
    // still run.
    try {
      if (step) step();
    } catch (...) {
      const std::wstring what = failureText(std::current_exception());
      if (failed_) failed_(what);
    }
  }
}

}  // namespace ravel
