// What an interrupted run, a second process or a damaged file leaves in
// the data folder, and how the next load brings every staged file back
// under a manifest.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "common/make_dirs.h"
#include "engine/err_text.h"
#include "staging/batch_journal.h"
#include "staging/data_dir.h"
#include "staging/recovery.h"
#include "staging/staging_ops.h"
#include "tests/support/temp_tree.h"
#include "win/long_path.h"
#include "win/unique_handle.h"
#include "win/utf.h"

namespace ravel {
namespace {

class Recovery : public ::testing::Test {
 protected:
  test::TempTree tree;
  test::ScopedEnv local{L"LOCALAPPDATA", tree.path(L"appdata")};
  // Restores go only into places a staged category cleans.
  test::ScopedEnv temp{L"TEMP", tree.path(L"orig")};

  // A staged file of batch `id` under number n, with the content given.
  std::wstring stagedFile(const std::wstring& id, int64_t n, std::string_view content) {
    const std::wstring path = stagedPathFor(id, n);
    test::writeFile(path, content);
    return path;
  }
};

const batchManifest* find(const std::vector<batchManifest>& batches, std::wstring_view id) {
  for (const batchManifest& b : batches)
    if (b.ID == id) return &b;
  return nullptr;
}

// A run that stops between its journal and its manifest (its journal
// handle closes as a killed process's would): the moved files are listed
// at the next load, the planned ones that did not move are not, and a
// restore puts everything back.
TEST_F(Recovery, AJournalIsFoldedIntoTheManifestOnceItsRunIsGone) {
  batchManifest batch;
  batch.ID = L"20261215-102030";
  batch.CreatedAt = *parseRfc3339("2026-12-15T10:20:30.25+08:00");
  std::vector<batchEntry> planned;
  for (int i = 0; i < 5; ++i) {
    const std::wstring orig = tree.file(L"orig\\f" + std::to_wstring(i) + L".txt", "content " + std::to_string(i));
    planned.push_back({orig, L"", 9});
  }
  {
    Error error;
    std::optional<BatchJournal> journal = BatchJournal::start(batch, error);
    ASSERT_TRUE(journal) << narrow(errorText(error));
    for (size_t i = 0; i < planned.size(); ++i) planned[i].Staged = stagedPathFor(batch.ID, static_cast<int64_t>(i));
    ASSERT_FALSE(journal->record(planned));
    // While the run holds its journal, no load touches the batch.
    for (int i = 0; i < 3; ++i) ASSERT_FALSE(moveFile(planned[i].Orig, planned[i].Staged));
    EXPECT_TRUE(loadManifests().empty());
    EXPECT_TRUE(test::pathExists(journalPath(batch.ID)));
  }
  std::vector<batchManifest> listed = loadManifests();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].ID, batch.ID);
  EXPECT_EQ(listed[0].CreatedAt.utcNanos, batch.CreatedAt.utcNanos);
  ASSERT_EQ(listed[0].Entries.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(listed[0].Entries[i].Orig, planned[i].Orig);
    EXPECT_EQ(listed[0].Entries[i].Staged, planned[i].Staged);
  }
  EXPECT_FALSE(test::pathExists(journalPath(batch.ID)));
  EXPECT_EQ(restoreBatch(listed[0]).restored, 3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(test::readFile(planned[i].Orig), "content " + std::to_string(i));
  EXPECT_FALSE(test::pathExists(batchStagingDir(batch.ID)));
}

// Two runs that start in the same second, and ids already used by a
// manifest, a journal or a leftover folder: each run gets an id, a folder
// and a journal of its own.
TEST_F(Recovery, BatchIdsAreReservedOnce) {
  const std::wstring base = L"20261215-102030";
  test::writeFile(manifestPath(base + L"-3"), "{}");
  tree.dir(L"appdata\\Ravelmoss\\staging\\" + base + L"-4");
  test::writeFile(journalPath(base + L"-5"), "");
  std::vector<BatchJournal> journals;
  std::vector<std::wstring> ids;
  for (int i = 0; i < 3; ++i) {
    batchManifest b;
    b.ID = base;
    b.CreatedAt = nowLocal();
    Error error;
    std::optional<BatchJournal> j = BatchJournal::start(b, error);
    ASSERT_TRUE(j) << narrow(errorText(error));
    journals.push_back(std::move(*j));
    ids.push_back(b.ID);
  }
  EXPECT_EQ(ids, (std::vector<std::wstring>{base, base + L"-2", base + L"-6"}));
  for (const std::wstring& id : ids) EXPECT_TRUE(test::pathExists(batchStagingDir(id))) << narrow(id);
  for (BatchJournal& j : journals) j.finish(false);
  for (const std::wstring& id : ids) EXPECT_FALSE(test::pathExists(batchStagingDir(id))) << narrow(id);
}

// Only "<id>.json" is a batch. An old copy of a manifest (older time, fewer
// entries) is no batch: the start-up purge does not take the real batch
// for old, and a restore acts on the real manifest only. A manifest
// renamed away leaves its files to the recovery, which lists them.
TEST_F(Recovery, CopiesAndRenamedManifestsAreNotBatches) {
  batchManifest real;
  real.ID = L"20261215-102030";
  real.CreatedAt = nowLocal();
  for (int i = 0; i < 3; ++i) {
    const std::wstring orig = tree.path(L"orig\\r" + std::to_wstring(i));
    real.Entries.push_back({orig, stagedFile(real.ID, i, "real " + std::to_string(i)), 6});
  }
  ASSERT_FALSE(saveManifest(real));
  batchManifest old = real;
  old.CreatedAt = LocalTime{real.CreatedAt.utcNanos - 30LL * 86'400 * 1'000'000'000, 0};
  old.Entries.resize(1);
  test::writeFile(joinPath(batchesDir(), real.ID + L" - Copy.json"), manifestJson(old));

  batchManifest renamed;
  renamed.ID = L"20261214-080000";
  renamed.CreatedAt = nowLocal();
  renamed.Entries.push_back({tree.path(L"orig\\moved"), stagedFile(renamed.ID, 0, "renamed"), 7});
  test::writeFile(joinPath(batchesDir(), L"mine.json"), manifestJson(renamed));

  EXPECT_EQ(purgeOldBatches(), 0);
  std::vector<batchManifest> listed = loadManifests();
  ASSERT_EQ(listed.size(), 2u);
  const batchManifest* again = find(listed, real.ID);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Entries.size(), 3u);
  const batchManifest* recovered = find(listed, renamed.ID);
  ASSERT_TRUE(recovered);
  ASSERT_EQ(recovered->Entries.size(), 1u);
  EXPECT_EQ(recovered->Entries[0].Staged, renamed.Entries[0].Staged);

  batchManifest restoring = *again;
  EXPECT_EQ(restoreBatch(restoring).restored, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(test::readFile(real.Entries[i].Orig), "real " + std::to_string(i));
  EXPECT_EQ(test::readFile(renamed.Entries[0].Staged), "renamed");
  EXPECT_TRUE(test::pathExists(joinPath(batchesDir(), real.ID + L" - Copy.json")));
  EXPECT_TRUE(test::pathExists(joinPath(batchesDir(), L"mine.json")));
}

// A damaged manifest whose batch still holds files: the sound entries keep
// their places, an entry whose size was refused takes the size on the
// disk, every other numbered file is listed, and the damaged file is set
// aside. One with nothing to rescue is left alone.
TEST_F(Recovery, DamagedManifestsAreRebuiltAroundTheirFiles) {
  const std::string id = "20261215-102030";
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "{\"x\": ";
  // Paths in JSON need their backslashes doubled.
  auto escaped = [](std::string s) {
    for (size_t at = 0; (at = s.find('\\', at)) != std::string::npos; at += 2) s.insert(at, 1, '\\');
    return s;
  };
  auto entryText = [&](int n, const std::string& size) {
    return "{\"orig\": \"C:\\\\o\\\\f" + std::to_string(n) + "\", \"staged\": \"" +
           escaped(narrow(stagedPathFor(widen(id), n))) + "\", \"size\": " + size + "}";
  };
  const std::string head = "{\"id\": \"" + id + "\", \"createdAt\": \"2026-12-15T10:20:30+08:00\", \"entries\": [";
  const struct {
    const char* what;
    std::string text;
    size_t withOrig;             // how many keep their original place
  } cases[] = {
      {"torn", head + entryText(0, "4") + ", " + entryText(1, "4") + ", {\"orig\": \"C:", 2},
      {"negative size", head + entryText(0, "4") + ", " + entryText(1, "-1") + ", " + entryText(2, "4") + "]}",
       3},
      {"size beyond 64 bits", head + entryText(0, "18446744073709551616") + ", " + entryText(1, "4") + "]}", 2},
      {"size as text", head + entryText(0, "\"4\"") + "]}", 1},
      {"orig as a number", head + "{\"orig\": 5, \"staged\": \"x\", \"size\": 1}, " + entryText(1, "4") + "]}",
       1},
      {"nested far too deep", head + entryText(0, "4") + ", " + deep, 1},
  };
  for (const auto& c : cases) {
    test::removeTree(dataDir());
    for (int n = 0; n < 3; ++n) stagedFile(widen(id), n, "four");
    test::writeFile(manifestPath(widen(id)), c.text);
    std::vector<batchManifest> listed = loadManifests();
    ASSERT_EQ(listed.size(), 1u) << c.what;
    ASSERT_EQ(listed[0].Entries.size(), 3u) << c.what;
    size_t withOrig = 0;
    for (const batchEntry& e : listed[0].Entries) {
      EXPECT_EQ(e.Size, 4) << c.what;
      if (e.Orig.rfind(L"C:\\o\\", 0) == 0) ++withOrig;
    }
    EXPECT_EQ(withOrig, c.withOrig) << c.what;
    EXPECT_EQ(test::readFile(manifestPath(widen(id)) + L".bad"), c.text) << c.what;
  }

  test::removeTree(dataDir());
  test::writeFile(manifestPath(widen(id)), deep);
  EXPECT_TRUE(loadManifests().empty());
  EXPECT_EQ(test::readFile(manifestPath(widen(id))), deep);
}

// A manifest that a scanner holds open is retried, then reported busy,
// never taken for absent.
TEST_F(Recovery, AHeldManifestIsBusy) {
  batchManifest b;
  b.ID = L"20261215-102030";
  b.CreatedAt = nowLocal();
  b.Entries.push_back({tree.path(L"o\\x"), stagedFile(b.ID, 0, "x"), 1});
  ASSERT_FALSE(saveManifest(b));
  UniqueFile held(::CreateFileW(manifestPath(b.ID).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  std::vector<std::wstring> busy;
  EXPECT_TRUE(loadManifests(&busy).empty());
  EXPECT_EQ(busy, std::vector<std::wstring>{b.ID});
  held.reset();
  EXPECT_EQ(loadManifests(&busy).size(), 1u);
}

// Sizes and totals never wrap round.
TEST(Figures, BatchTotalsStopAtTheLargestFigure) {
  const int64_t max = std::numeric_limits<int64_t>::max();
  const struct {
    std::vector<int64_t> sizes;
    int64_t total;
  } cases[] = {
      {{}, 0}, {{1, 2}, 3}, {{max, max}, max}, {{max - 1, 1}, max}, {{max, 0, 1}, max}, {{1LL << 62, 1LL << 62}, max},
  };
  for (const auto& c : cases) {
    batchManifest m;
    for (int64_t s : c.sizes) m.Entries.push_back({L"C:\\a", L"C:\\b", s});
    EXPECT_EQ(m.totalSize(), c.total);
  }
}

// A manifest well above 256 MB (about 1.1 million files' worth) is read as
// a stream: made here at test time, it is listed with every entry.
TEST_F(Recovery, AManifestAbove256MegabytesIsRead) {
  const std::wstring id = L"20261215-102030";
  ASSERT_FALSE(makeDirs(batchesDir()));
  const std::string staged = narrow(stagedPathFor(id, 0));
  std::string stagedEscaped;
  for (char c : staged) stagedEscaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  const std::string padding(1000, 'p');
  constexpr int kEntries = 280'000;
  {
    std::ofstream out(narrow(manifestPath(id)), std::ios::binary);
    out << "{\n  \"id\": \"" << narrow(id) << "\",\n  \"createdAt\": \"2026-12-15T10:20:30+08:00\",\n  \"entries\": [";
    for (int i = 0; i < kEntries; ++i)
      out << (i ? ",\n" : "\n") << "    {\"orig\": \"C:\\\\o\\\\f" << i << "\", \"staged\": \"" << stagedEscaped
          << "\", \"size\": " << i << ", \"note\": \"" << padding << "\"}";
    out << "\n  ]\n}";
  }
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(::GetFileAttributesExW(manifestPath(id).c_str(), GetFileExInfoStandard, &data));
  const int64_t bytes = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  ASSERT_GT(bytes, 256LL << 20);
  std::vector<batchManifest> listed = loadManifests();
  ASSERT_EQ(listed.size(), 1u);
  ASSERT_EQ(listed[0].Entries.size(), static_cast<size_t>(kEntries));
  EXPECT_EQ(listed[0].Entries.back().Size, kEntries - 1);
  EXPECT_EQ(listed[0].Entries.back().Orig, L"C:\\o\\f" + std::to_wstring(kEntries - 1));
}

}  // namespace
}  // namespace ravel
