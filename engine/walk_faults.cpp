#include "engine/walk_faults.h"

#include <atomic>

namespace ravel {

namespace {
std::atomic<const WalkFaults*> g_faults{nullptr};
}

void setWalkFaults(const WalkFaults* faults) { g_faults.store(faults, std::memory_order_release); }
const WalkFaults* walkFaults() { return g_faults.load(std::memory_order_acquire); }

}  // namespace ravel
