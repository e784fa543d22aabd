// restore ID and purge ID: act on one batch of the staging area.
#include <algorithm>
#include <functional>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/options.h"
#include "engine/clean_category.h"
#include "settings/event_texts.h"
#include "staging/manifest.h"
#include "staging/running_batch.h"
#include "staging/staging_ops.h"
#include "win/utf.h"

namespace ravel::cli {

namespace {

// A skip reason in the console's words.
const char* skipReasonText(RestoreSkip why) {
  switch (why) {
    case RestoreSkip::occupied: return "original place taken";
    case RestoreSkip::stagedMissing: return "staged file missing";
    case RestoreSkip::notRestorable: return "not in a restorable place";
    case RestoreSkip::redirected: return "path leads elsewhere (link or junction)";
    case RestoreSkip::inUse: return "in use by another program";
    case RestoreSkip::denied: return "access denied";
    case RestoreSkip::other: break;
  }
  return "other failure";
}

// "restored 28, skipped 3 (original place taken: 2; not in a restorable
// place: 1)": the skipped files counted by reason, as the window says it.
std::string restoreLine(const RestoreCounts& counts) {
  std::string line = "restored " + std::to_string(counts.restored) + ", skipped " + std::to_string(counts.skipped);
  std::string reasons;
  for (size_t i = 0; i < kRestoreSkipKinds; ++i) {
    if (counts.skippedFor[i] <= 0) continue;
    if (!reasons.empty()) reasons += "; ";
    reasons += std::string(skipReasonText(static_cast<RestoreSkip>(i))) + ": " + std::to_string(counts.skippedFor[i]);
  }
  return reasons.empty() ? line : line + " (" + reasons + ")";
}

// Runs `act` on the batch named by the one argument: 2 on bad usage, 3
// when no batch has that id, 5 while a clean is still writing it (its
// record is not whole yet) or another program holds its manifest open.
int onBatch(const Args& args, const std::function<int(batchManifest&)>& act) {
  CommandArgs given(args, {}, 1, "batch id");
  if (!given.fault().empty()) return usageError(given.fault());
  if (given.words().empty() || given.words()[0].empty()) return usageError("missing batch id");
  const std::wstring& id = given.words()[0];
  std::vector<std::wstring> busy;
  for (batchManifest& b : loadManifests(&busy)) {
    if (b.ID != id) continue;
    if (batchIsRunning(b.ID)) {
      err("batch " + narrow(b.ID) + " is still being written by a clean in progress; try again when it has finished\n");
      return kExitBatchBusy;
    }
    return act(b);
  }
  if (std::find(busy.begin(), busy.end(), id) != busy.end()) {
    err("batch " + narrow(id) + " is busy: another program holds its manifest open; try again later\n");
    return kExitBatchBusy;
  }
  err("no batch " + narrow(id) + "\n");
  return kExitNoBatch;
}

}  // namespace

int restoreCommand(const Args& args) {
  return onBatch(args, [](batchManifest& batch) {
    const RestoreCounts counts = restoreBatchLogged(batch);
    out(restoreLine(counts) + "\n");
    return counts.skipped > 0 ? kExitPartial : kExitOk;
  });
}

// What could not be deleted stays in the batch, and each such file is
// named with the reason.
int purgeCommand(const Args& args) {
  return onBatch(args, [](batchManifest& batch) {
    const PurgeResult result = purgeBatchLogged(batch);
    if (result.stayed.empty()) {
      out("purged " + narrow(batch.ID) + " (" + std::to_string(result.removed) + " files)\n");
      return kExitOk;
    }
    out("purged " + std::to_string(result.removed) + " files of " + narrow(batch.ID) + "; " +
        std::to_string(result.stayed.size()) + " stayed in the batch:\n");
    for (const PurgeResult::Stayed& s : result.stayed)
      out("  " + narrow(s.entry.Orig) + " (" + narrow(s.entry.Staged) + "): " + narrow(errText(s.reason)) + "\n");
    return kExitPartial;
  });
}

}  // namespace ravel::cli
