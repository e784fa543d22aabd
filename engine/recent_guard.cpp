#include "engine/recent_guard.h"

namespace ravel {

namespace {
std::atomic<const std::atomic<bool>*> g_flag{nullptr};
}

void useRecentGuardFlag(const std::atomic<bool>* flag) { g_flag.store(flag, std::memory_order_release); }

bool heldBackAsRecent(bool exempt, FileTime modTime) {
  if (exempt) return false;
  const std::atomic<bool>* flag = g_flag.load(std::memory_order_acquire);
  if (!flag || !flag->load(std::memory_order_relaxed)) return false;
  return nowFileTime() - modTime < kTicksPerDay;  // taken at each test, as the file is met
}

}  // namespace ravel
