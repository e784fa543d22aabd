#pragma once
// The one way for background tasks to reach the UI thread: they post
// steps, and the window that owns the queue runs them on its thread, in
// posting order. Posting never waits for the UI thread.
#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace ravel {

// The message that tells the target window to run the queued steps: in the
// WM_APP range, which no control or dialog uses.
constexpr UINT kRunStepsMessage = WM_APP + 1;

class UiQueue {
 public:
  using Step = std::function<void()>;

  // From now on steps run on `window`'s thread, which must call
  // runPending() when it receives kRunStepsMessage. A step that throws is
  // told to `failed` with the exception's text, and the later steps run.
  void attach(HWND window, std::function<void(const std::wstring& what)> failed = {});
  // The window is going: pending and later steps are dropped, not run.
  void detach();

  // Any thread. Queues the step and wakes the target window; returns at
  // once. A step posted while no window is attached is dropped.
  void post(Step step);

  // The target window's thread: runs the steps queued so far, in order.
  // Steps posted meanwhile wait for the next message.
  void runPending();

 private:
  std::mutex mutex_;
  HWND target_ = nullptr;
  std::function<void(const std::wstring&)> failed_;  // the UI thread's alone
  std::deque<Step> steps_;
  bool wakePending_ = false;  // a kRunStepsMessage is on its way
};

}  // namespace ravel
