// --days N of scan, preview and clean: the age the old-file categories
// use in this run.
#include "cli/options.h"
#include "engine/old_files.h"
#include "settings/process_policy.h"
#include "settings/process_settings.h"
#include "win/utf.h"

namespace ravel::cli {

namespace {

// A whole number written with digits only, or -1.
int64_t wholeNumber(const std::wstring& word) {
  if (word.empty() || word.size() > 9) return -1;
  int64_t n = 0;
  for (wchar_t c : word) {
    if (c < L'0' || c > L'9') return -1;
    n = n * 10 + (c - L'0');
  }
  return n;
}

}  // namespace

std::string takeDaysOption(Args& args) {
  std::optional<int64_t> days;
  for (size_t i = 0; i < args.size();) {
    if (args[i] != L"--days") {
      ++i;
      continue;
    }
    if (days) return "--days given twice";
    if (i + 1 >= args.size()) return "--days needs a number of days (1 to 3650)";
    const int64_t n = wholeNumber(args[i + 1]);
    if (!isOldFileDays(n)) return "--days " + narrow(args[i + 1]) + ": not a whole number of days from 1 to 3650";
    days = n;
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
  }
  if (!days) return {};
  if (processPolicy().OldFileDays)
    return "the number of days is set by the administrator (policy OldFileDays: " +
           std::to_string(*processPolicy().OldFileDays) + ")";
  if (Settings* settings = processSettings()) settings->OldFileDays = static_cast<int>(*days);
  return {};
}

}  // namespace ravel::cli
