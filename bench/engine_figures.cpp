#include <windows.h>

#include <cstdio>
#include <memory>

#include "bench/figures.h"
#include "common/path_text.h"
#include "data/data_folder.h"
#include "engine/clean_category.h"
#include "engine/exclusions.h"
#include "engine/walk.h"
#include "engine/walk_pool.h"
#include "staging/clean_run.h"
#include "win/long_path.h"

namespace ravel::bench {

namespace {

std::unique_ptr<Category> categoryOver(const std::wstring& folder, bool stage) {
  auto category = std::make_unique<Category>();
  category->ID = "bench";
  category->Name = L"bench";
  category->Stage = stage;
  category->Checked = true;
  category->buildUnits = [folder] { return std::vector<scanUnit>{scanUnit{folder}}; };
  return category;
}

int64_t fileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(osPath(path).c_str(), GetFileExInfoStandard, &data)) return 0;
  return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

}  // namespace

batchManifest benchBatch(int64_t entries) {
  batchManifest batch;
  batch.ID = L"20240102-030405";
  batch.CreatedAt = nowLocal();
  batch.Entries.reserve(static_cast<size_t>(entries));
  wchar_t orig[128];
  for (int64_t i = 0; i < entries; ++i) {
    std::swprintf(orig, std::size(orig), L"C:\\Users\\bench\\AppData\\Local\\Temp\\d%02lld\\d%02lld\\d%02lld\\f%07lld.tmp",
                  i / 10000 % 10, i / 1000 % 10, i / 100 % 10, i);
    batch.Entries.push_back(batchEntry{orig, stagedPathFor(batch.ID, i), i % 4097});
  }
  return batch;
}

Report engineScan(const std::wstring& folder, unsigned threads) {
  auto category = categoryOver(folder, false);
  Measurement m;
  category->scan(WalkControl{nullptr, threads});
  Report r = m.report(category->Count.load());
  r.extra.emplace_back("bytes", category->Size.load());
  r.extra.emplace_back("threads", threads ? threads : walkThreadsForThisMachine());
  return r;
}

Report engineScanExcluded(const std::wstring& folder, int64_t entries) {
  // As a user's list looks: mostly folders elsewhere, some file types in
  // the very folder scanned (judged for every file of the tree).
  std::vector<std::wstring> texts;
  for (int64_t i = 0; i < entries; ++i) {
    texts.push_back(i % 5 == 4 ? folder + L"|*.keep" + std::to_wstring(i)
                               : parentPath(folder) + L"\\elsewhere\\kept" + std::to_wstring(i));
  }
  useExclusions(std::make_shared<const ExclusionList>(texts));
  Report r = engineScan(folder);
  r.extra.emplace_back("exclusions", entries);
  return r;
}

Report engineCollect(const std::wstring& folder) {
  auto category = categoryOver(folder, false);
  Measurement m;
  Collection c = collectFiles(*category);
  Report r = m.report(static_cast<int64_t>(c.files.size()));
  r.extra.emplace_back("threads", walkThreadsForThisMachine());
  r.extra.emplace_back("folders", static_cast<int64_t>(c.folders.size()));
  return r;
}

Report engineClean(const std::wstring& folder, bool stage) {
  CategoryList cats;
  cats.push_back(categoryOver(folder, stage));
  Measurement m;
  CleanRunResult run = runClean(cats);
  Report r = m.report(run.results.empty() ? 0 : run.results[0].Files);
  r.extra.emplace_back("skipped", run.results.empty() ? 0 : run.results[0].Skipped);
  if (run.batch) {
    r.extra.emplace_back("manifest_bytes", fileSize(manifestPath(run.batch->ID)));
    r.extra.emplace_back("saves", manifestSaves().saves);
    r.extra.emplace_back("saved_bytes", manifestSaves().bytes);
    r.extra.emplace_back("journal_bytes", manifestSaves().journalBytes);
  }
  return r;
}

Report engineManifestSave(int64_t entries) {
  batchManifest batch = benchBatch(entries);
  Measurement m;
  MaybeError e = saveManifest(batch);
  Report r = m.report(e ? 0 : entries);
  r.extra.emplace_back("bytes", fileSize(manifestPath(batch.ID)));
  return r;
}

Report engineManifestText(int64_t entries) {
  batchManifest batch = benchBatch(entries);
  Measurement m;
  std::string text = manifestJson(batch);
  Report r = m.report(entries);
  r.extra.emplace_back("bytes", static_cast<int64_t>(text.size()));
  return r;
}

Report engineManifestLoad() {
  Measurement m;
  std::vector<batchManifest> batches = loadManifests();
  Report r = m.report(0);
  for (const batchManifest& b : batches) r.files += static_cast<int64_t>(b.Entries.size());
  return r;
}

}  // namespace ravel::bench
