#include "engine/walk_faults.h"

namespace ravel {

namespace {
std::atomic<const WalkFaults*> g_faults{nullptr};
}

void setWalkFaults(const WalkFaults* faults) { g_faults.store(faults, std::memory_order_release); }
const WalkFaults* walkFaults() { return g_faults.load(std::memory_order_acquire); }

bool listWalkedFolder(std::wstring_view folder, FolderListing& out, const std::atomic<bool>* stop) {
  if (const WalkFaults* faults = walkFaults(); faults && faults->listingFails && faults->listingFails(folder)) {
    out.names.clear();
    out.entries.clear();
    return false;
  }
  return !readFolder(folder, out, stop);
}

}  // namespace ravel
