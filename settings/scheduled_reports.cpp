#include "settings/scheduled_reports.h"

#include <nlohmann/json.hpp>

#include <vector>

#include "common/path_text.h"
#include "data/data_files.h"
#include "data/data_folder.h"
#include "fs/folder_listing.h"
#include "fs/held_folder.h"

namespace ravel {

namespace {

constexpr std::wstring_view kSuffix = L".json";

// The report names in the folder, oldest first.
std::vector<std::wstring> reportNames(const std::wstring& folder) {
  FolderListing listing;
  std::vector<std::wstring> names;
  if (!listFolder(folder, listing)) return names;
  for (const ListedEntry& e : listing.entries) {
    std::wstring_view name = listing.name(e);
    if ((e.attributes & FILE_ATTRIBUTE_DIRECTORY) || e.isLink() || !name.ends_with(kSuffix)) continue;
    names.emplace_back(name);
  }
  return names;
}

std::optional<std::string> readEntry(const HeldFolder& folder, std::wstring_view name) {
  UniqueFile file;
  if (folder.openForReading(name, file)) return std::nullopt;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > (1 << 20)) return std::nullopt;
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!bytes.empty() && !::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
    return std::nullopt;
  bytes.resize(read);
  return bytes;
}

}  // namespace

std::wstring reportsDir() { return joinPath(dataDir(), L"reports"); }

MaybeError saveScheduledReport(std::wstring_view name, std::string_view json) {
  if (auto error = writeDataFile(joinPath(reportsDir(), std::wstring(name) + std::wstring(kSuffix)), json)) return error;
  HeldFolder reports;
  if (openDataFolder(L"reports", /*create=*/false, reports)) return {};  // written; the next run trims
  const std::vector<std::wstring> names = reportNames(reports.path());
  for (size_t i = 0; i + kKeptReports < names.size(); ++i)
    (void)reports.removeEntry(names[i]);  // the next run tries again
  return {};
}

std::optional<LatestReport> latestScheduledReport() {
  HeldFolder reports;
  if (openDataFolder(L"reports", /*create=*/false, reports)) return std::nullopt;
  const std::vector<std::wstring> names = reportNames(reports.path());
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const auto bytes = readEntry(reports, *it);
    if (!bytes) continue;
    const nlohmann::json report = nlohmann::json::parse(*bytes, nullptr, false);
    if (!report.is_object() || !report.contains("freed") || !report["freed"].is_number_integer()) continue;
    return LatestReport{it->substr(0, it->size() - kSuffix.size()), report["freed"].get<int64_t>()};
  }
  return std::nullopt;
}

}  // namespace ravel
