#pragma once
// Weighing every category in the background, one after the other, with the
// table refreshed after each and a marquee progress bar meanwhile.

namespace ravel {

struct AppState;

// UI thread. Does nothing while busy; otherwise starts the scan task and
// returns at once. When the scan ends, the pending afterScan runs.
void startScan(AppState& state);

}  // namespace ravel
