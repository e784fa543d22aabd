#pragma once
// The UI thread's answer time: a thread of its own posts a step to the
// queue every 10 ms, and each step records how long it waited to run.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "bench/measure.h"
#include "ui/state/ui_queue.h"

namespace ravel::bench {

class RoundTripProbe {
 public:
  explicit RoundTripProbe(UiQueue& queue)
      : thread_([this, &queue] {
          while (!done_.load()) {
            const Clock::time_point posted = Clock::now();
            queue.post([this, posted] {
              waitsMs_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - posted).count());
            });
            ::Sleep(10);
          }
        }) {}
  ~RoundTripProbe() { stop(); }
  RoundTripProbe(const RoundTripProbe&) = delete;
  RoundTripProbe& operator=(const RoundTripProbe&) = delete;

  void stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // After stop() and once the window that ran the steps is gone: the
  // number of samples, the worst wait and the median, in microseconds.
  void report(Report& r) {
    std::sort(waitsMs_.begin(), waitsMs_.end());
    const auto us = [](double ms) { return static_cast<int64_t>(ms * 1000); };
    r.extra.emplace_back("samples", static_cast<int64_t>(waitsMs_.size()));
    if (!waitsMs_.empty()) {
      r.extra.emplace_back("worst_us", us(waitsMs_.back()));
      r.extra.emplace_back("median_us", us(waitsMs_[waitsMs_.size() / 2]));
    }
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::vector<double> waitsMs_;  // the UI thread's alone
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace ravel::bench
