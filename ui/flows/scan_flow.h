#pragma once
// Weighing every category in the background, one after the other, with the
// table refreshed after each and a marquee progress bar meanwhile.

namespace ravel {

struct AppState;

// UI thread. Does nothing while busy; otherwise starts the scan task and
// returns at once. When the scan ends, the pending afterScan runs.
void startScan(AppState& state);
// The window is going: a scan under way stops its walk at once and ends
// without posting anything more. A scan started later runs as usual.
void stopScan(AppState& state);

}  // namespace ravel
