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

#include "win/error.h"
#include "win/unique_handle.h"

namespace ravel {

// The mark's file: batchesDir\<id>.running.
std::wstring runningMarkPath(std::wstring_view id);

// Held by a clean run from its start to its end.
class RunningBatchMark {
 public:
  RunningBatchMark() = default;
  explicit RunningBatchMark(UniqueFile file) : file_(std::move(file)) {}
  explicit RunningBatchMark(Error why) : why_(std::move(why)) {}

  explicit operator bool() const { return static_cast<bool>(file_); }
  // Why a mark that is not held could not be made.
  const MaybeError& error() const { return why_; }

 private:
  UniqueFile file_;  // closing it deletes the file
  MaybeError why_;
};

// Marks the batch as being written, through the held batches folder. A
// mark left behind is removed as itself first (a link, never its target);
// one that cannot be removed, or a mark that cannot be made, is an error,
// and the run stages nothing: the mark is then empty, with the reason.
RunningBatchMark markBatchRunning(std::wstring_view id);

// True while a run, in this process or another, holds the batch's mark.
bool batchIsRunning(std::wstring_view id);

}  // namespace ravel
