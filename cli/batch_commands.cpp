// restore ID and purge ID: act on one batch of the staging area.
#include <functional>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/options.h"
#include "staging/manifest.h"
#include "staging/running_batch.h"
#include "staging/staging_ops.h"
#include "win/utf.h"

namespace ravel::cli {

namespace {

// Runs `act` on the batch named by the one argument: 2 on bad usage, 3
// when no batch has that id, 5 while a clean is still writing it (its next
// save would undo whatever was done to it).
int onBatch(const Args& args, const std::function<int(batchManifest&)>& act) {
  CommandArgs given(args, {}, 1, "batch id");
  if (!given.fault().empty()) return usageError(given.fault());
  if (given.words().empty() || given.words()[0].empty()) return usageError("missing batch id");
  const std::wstring& id = given.words()[0];
  for (batchManifest& b : loadManifests()) {
    if (b.ID != id) continue;
    if (batchIsRunning(b.ID)) {
      err("batch " + narrow(b.ID) + " is still being written by a clean in progress; try again when it has finished\n");
      return kExitBatchBusy;
    }
    return act(b);
  }
  err("no batch " + narrow(id) + "\n");
  return kExitNoBatch;
}

}  // namespace

int restoreCommand(const Args& args) {
  return onBatch(args, [](batchManifest& batch) {
    const RestoreCounts counts = restoreBatch(batch);
    out("restored " + std::to_string(counts.restored) + ", skipped " + std::to_string(counts.skipped) + "\n");
    if (!counts.firstReason.empty()) out("first skipped: " + narrow(counts.firstReason) + "\n");
    return counts.skipped > 0 ? kExitPartial : kExitOk;
  });
}

int purgeCommand(const Args& args) {
  return onBatch(args, [](batchManifest& batch) {
    purgeBatch(batch);
    out("purged " + narrow(batch.ID) + " (" + std::to_string(batch.Entries.size()) + " files)\n");
    return kExitOk;
  });
}

}  // namespace ravel::cli
