// The window program's answer time while it scans: the real main window
// and scan flow over one category whose location is the benchmark's tree,
// and a step posted to the UI thread every 10 ms from another thread, each
// timed from its post until it runs.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "bench/figures.h"
#include "ui/app/main_window.h"
#include "ui/flows/scan_flow.h"
#include "ui/state/app_state.h"

namespace ravel::bench {

Report uiRoundTrip(const std::wstring& folder) {
  using Clock = std::chrono::steady_clock;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&icc);
  AppState& state = app();
  Settings settings;
  state.settings = &settings;
  auto category = std::make_unique<Category>();
  category->ID = "bench";
  category->Name = L"bench";
  category->buildUnits = [folder] { return std::vector<scanUnit>{scanUnit{folder}}; };
  Category& scanned = *category;
  state.cats.push_back(std::move(category));
  HWND window = createMainWindow(state, MainIcons{});
  if (!window) return Report{};
  ::ShowWindow(window, SW_SHOWNORMAL);

  std::vector<double> waitsMs;  // the UI thread's alone
  std::atomic<bool> done{false};
  std::thread prober([&] {
    while (!done.load()) {
      const Clock::time_point posted = Clock::now();
      state.queue.post([&waitsMs, posted] {
        waitsMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - posted).count());
      });
      ::Sleep(10);
    }
  });
  Measurement m;
  startScan(state);
  MSG msg;
  while (state.busy && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  Report r = m.report(scanned.Count.load());
  done = true;
  prober.join();
  ::DestroyWindow(window);  // steps still queued are dropped with it

  std::sort(waitsMs.begin(), waitsMs.end());
  const auto us = [](double ms) { return static_cast<int64_t>(ms * 1000); };
  r.extra.emplace_back("samples", static_cast<int64_t>(waitsMs.size()));
  if (!waitsMs.empty()) {
    r.extra.emplace_back("worst_us", us(waitsMs.back()));
    r.extra.emplace_back("median_us", us(waitsMs[waitsMs.size() / 2]));
  }
  return r;
}

}  // namespace ravel::bench
