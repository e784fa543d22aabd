#pragma once
// A batch that a clean run is still writing. The run saves its manifest
// now and then while it works, so the batch is listed before it is whole:
// a restore of it meanwhile would be undone by the run's next save, and a
// purge would pull the staging folder from under its remaining moves. The
// run therefore holds a mark for its whole duration that any process can
// see and that goes with the run, also when its process is killed: a file
// beside the manifest, held open without sharing and deleted when closed.
#include <string>
#include <string_view>

#include "win/unique_handle.h"

namespace ravel {

// The mark's file: batchesDir\<id>.running.
std::wstring runningMarkPath(std::wstring_view id);

// Held by a clean run from its start to its end.
class RunningBatchMark {
 public:
  RunningBatchMark() = default;
  explicit RunningBatchMark(UniqueFile file) : file_(std::move(file)) {}

  explicit operator bool() const { return static_cast<bool>(file_); }

 private:
  UniqueFile file_;  // closing it deletes the file
};

// Marks the batch as being written. An empty mark when the file cannot be
// made (the run goes on without it; its saves would fail as well).
RunningBatchMark markBatchRunning(std::wstring_view id);

// True while a run, in this process or another, holds the batch's mark.
bool batchIsRunning(std::wstring_view id);

}  // namespace ravel
