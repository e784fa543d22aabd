// The duplicate search against the plainest loop that hashes just the
// files that have a copy: what the search reads beyond those, and what its
// size and edge grouping costs.
#include <windows.h>

#include <fstream>
#include <set>
#include <string>

#include "bench/figures.h"
#include "engine/clean_category.h"
#include "engine/duplicates.h"
#include "win/long_path.h"
#include "win/sha256.h"
#include "win/unique_handle.h"
#include "win/utf.h"

namespace ravel::bench {

Report engineDuplicates(const std::wstring& folder) {
  Category category;
  category.ID = "bench";
  category.buildUnits = [folder] { return std::vector<scanUnit>{scanUnit{folder}}; };
  Stopwatch walkClock;
  const Collection all = collectFiles(category);
  const double walkSeconds = walkClock.seconds();
  DuplicateSearchStats stats;
  Measurement m;
  const FileChoice choice = findDuplicateCopies(all, {}, &stats);
  Report r = m.report(static_cast<int64_t>(all.files.size()));
  std::set<size_t> grouped(choice.taken.begin(), choice.taken.end());
  grouped.insert(choice.keptFor.begin(), choice.keptFor.end());
  int64_t groupBytes = 0;
  for (size_t i : grouped) groupBytes += all.files.fileSize(i);
  r.extra.emplace_back("copies", static_cast<int64_t>(choice.taken.size()));
  r.extra.emplace_back("group_bytes", groupBytes);
  r.extra.emplace_back("bytes_read", stats.bytesRead);
  r.extra.emplace_back("files_opened", stats.filesOpened);
  r.extra.emplace_back("walk_us", static_cast<int64_t>(walkSeconds * 1e6));
  return r;
}

Report rawDuplicates(const std::wstring& listFile) {
  std::ifstream list(narrow(listFile));
  std::vector<std::wstring> paths;
  for (std::string line; std::getline(list, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (!line.empty()) paths.push_back(widen(line));
  }
  std::string block(1 << 20, '\0');
  int64_t bytes = 0, hashed = 0;
  Measurement m;
  for (const std::wstring& path : paths) {
    UniqueFile file(::CreateFileW(osPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) continue;
    Sha256 sha;
    DWORD got = 0;
    while (::ReadFile(file.get(), block.data(), static_cast<DWORD>(block.size()), &got, nullptr) && got > 0) {
      sha.add(std::string_view(block.data(), got));
      bytes += got;
    }
    Sha256Digest digest;
    if (sha.finish(digest)) ++hashed;
  }
  Report r = m.report(hashed);
  r.extra.emplace_back("bytes_read", bytes);
  return r;
}

}  // namespace ravel::bench
