#pragma once
// The reports of scheduled cleans: nobody watches a scheduled clean, so
// each leaves its JSON report as reports\<batch-or-time>.json in the data
// folder, where the "定期清理…" dialog and "schedule" find the latest. Only
// the newest 30 are kept. Names are batch ids or the run's start time, both
// yyyymmdd-hhmmss, so their byte order is their age.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "win/error.h"

namespace ravel {

inline constexpr size_t kKeptReports = 30;

std::wstring reportsDir();  // dataDir\reports

// Writes reports\<name>.json, then removes the oldest reports beyond 30.
// Everything happens inside the data folder, held open while it works.
[[nodiscard]] MaybeError saveScheduledReport(std::wstring_view name, std::string_view json);

struct LatestReport {
  std::wstring Name;  // without ".json"
  int64_t Freed = 0;
};
// The newest report whose "freed" reads; nothing when there is none.
std::optional<LatestReport> latestScheduledReport();

}  // namespace ravel
