// restore ID and purge ID: act on one batch of the staging area.
#include <optional>

#include "cli/commands.h"
#include "cli/console.h"
#include "staging/manifest.h"
#include "staging/staging_ops.h"
#include "win/utf.h"

namespace ravel::cli {

namespace {

std::optional<batchManifest> findBatch(const std::wstring& id) {
  for (batchManifest& b : loadManifests())
    if (b.ID == id) return std::move(b);
  return std::nullopt;
}

// The one argument, an id; empty on bad usage.
std::optional<std::wstring> batchIdArg(const Args& args) {
  if (args.size() != 1 || args[0].empty() || args[0][0] == L'-') return std::nullopt;
  return args[0];
}

}  // namespace

int restoreCommand(const Args& args) {
  std::optional<std::wstring> id = batchIdArg(args);
  if (!id) return usage();
  std::optional<batchManifest> batch = findBatch(*id);
  if (!batch) {
    err("no batch " + narrow(*id) + "\n");
    return kExitNoBatch;
  }
  const RestoreCounts counts = restoreBatch(*batch);
  out("restored " + std::to_string(counts.restored) + ", skipped " + std::to_string(counts.skipped) + "\n");
  return counts.skipped > 0 ? kExitPartial : kExitOk;
}

int purgeCommand(const Args& args) {
  std::optional<std::wstring> id = batchIdArg(args);
  if (!id) return usage();
  std::optional<batchManifest> batch = findBatch(*id);
  if (!batch) {
    err("no batch " + narrow(*id) + "\n");
    return kExitNoBatch;
  }
  purgeBatch(*batch);
  out("purged " + narrow(*id) + " (" + std::to_string(batch->Entries.size()) + " files)\n");
  return kExitOk;
}

}  // namespace ravel::cli
