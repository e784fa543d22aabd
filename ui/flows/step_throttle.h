#pragma once
// How often a background task posts progress to the UI thread: at most
// once per interval (ten times a second), however fast the work goes, so
// that steps which only repaint never crowd out the user's input.
#include <chrono>

namespace ravel {

class StepThrottle {
 public:
  explicit StepThrottle(std::chrono::steady_clock::duration interval = std::chrono::milliseconds(100))
      : interval_(interval) {}

  // True when a step may be posted now, which then counts as posted; the
  // first call always may.
  bool due() {
    const auto now = std::chrono::steady_clock::now();
    if (posted_ && now - last_ < interval_) return false;
    posted_ = true;
    last_ = now;
    return true;
  }

 private:
  std::chrono::steady_clock::duration interval_;
  std::chrono::steady_clock::time_point last_;
  bool posted_ = false;
};

}  // namespace ravel
