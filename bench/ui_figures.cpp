// The window program's answer time while it scans: the real main window
// and scan flow over one category whose location is the benchmark's tree,
// and a step posted to the UI thread every 10 ms from another thread, each
// timed from its post until it runs.
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <vector>

#include "bench/figures.h"
#include "bench/round_trip_probe.h"
#include "ui/app/main_window.h"
#include "ui/flows/scan_flow.h"
#include "ui/state/app_state.h"

namespace ravel::bench {

Report uiRoundTrip(const std::wstring& folder) {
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

  RoundTripProbe probe(state.queue);
  Measurement m;
  startScan(state);
  MSG msg;
  while (state.busy && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  Report r = m.report(scanned.Count.load());
  probe.stop();
  ::DestroyWindow(window);  // steps still queued are dropped with it
  probe.report(r);
  return r;
}

}  // namespace ravel::bench
