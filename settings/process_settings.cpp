#include "settings/process_settings.h"

#include "engine/exclusions.h"
#include "engine/old_files.h"
#include "engine/recent_guard.h"

namespace ravel {

namespace {
std::atomic<Settings*> g_settings{nullptr};
}

Settings* processSettings() { return g_settings.load(std::memory_order_acquire); }

void installProcessSettings(Settings* settings) {
  g_settings.store(settings, std::memory_order_release);
  useRecentGuardFlag(settings ? &settings->RecentGuard : nullptr);
  useOldFileDays(settings ? &settings->OldFileDays : nullptr);
  if (settings) installExclusions(*settings);
  else useExclusions(nullptr);
}

void installExclusions(const Settings& settings) {
  useExclusions(std::make_shared<const ExclusionList>(settings.Exclusions));
}

}  // namespace ravel
