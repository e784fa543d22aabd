#pragma once
// Weighing every category in the background, one after the other, with the
// table refreshed after each and a marquee progress bar meanwhile.

namespace ravel {

struct AppState;

// UI thread. Does nothing while busy; otherwise starts the scan task and
// returns at once. When the scan ends, the pending afterScan runs.
void startScan(AppState& state);
// Esc, or the window going: a scan under way stops its walk at once; its
// last step gives the controls back (dropped when the window is gone). A
// scan started later runs as usual.
void stopScan(AppState& state);

}  // namespace ravel
