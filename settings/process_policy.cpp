#include "settings/process_policy.h"

#include <atomic>
#include <mutex>

#include "engine/old_files.h"

namespace ravel {

namespace {

std::mutex g_lock;
Policy g_policy;  // guarded by g_lock
std::atomic<int> g_stagingDays{kDefaultStagingDays};

}  // namespace

Policy processPolicy() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_policy;
}

void installProcessPolicy(Policy policy) {
  g_stagingDays = policy.StagingDays;
  std::lock_guard<std::mutex> hold(g_lock);
  g_policy = std::move(policy);
}

int stagingDays() { return g_stagingDays.load(); }

Policy refreshPolicy(Settings& settings, CategoryList& cats) {
  Policy policy = readPolicy(systemPolicyRegistry());
  applyPolicy(policy, settings);
  applyPolicy(policy, cats);
  retitleOldFileCategories(cats);  // the policy may have changed the days
  installProcessPolicy(policy);
  return policy;
}

}  // namespace ravel
