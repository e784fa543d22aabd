#include <gtest/gtest.h>

#include <limits>

#include "data/data_folder.h"
#include "staging/history.h"
#include "tests/support/staged_batch.h"
#include "tests/support/temp_tree.h"
#include "win/unique_handle.h"

namespace ravel {
namespace {

class History : public ::testing::Test {
 protected:
  test::TempTree t;
  test::ScopedEnv local_{L"LOCALAPPDATA", t.path(L"AppData")};
};

TEST_F(History, FirstAppendCreatesTheFolderAndOneEntry) {
  EXPECT_TRUE(loadHistory().empty());
  appendHistory(0);  // a run that freed nothing still counts
  appendHistory(1536);
  auto ledger = loadHistory();
  ASSERT_EQ(ledger.size(), 2u);
  EXPECT_EQ(ledger[0].FreedBytes, 0);
  EXPECT_EQ(ledger[1].FreedBytes, 1536);
  EXPECT_LE(ledger[0].Time, ledger[1].Time);
}

TEST_F(History, FileHasTheExactLayout) {
  test::writeFile(historyPath(), "[\n  {\n    \"time\": \"2026-12-01T08:00:00.5+08:00\",\n    \"freedBytes\": 42\n  }\n]");
  appendHistory(7);
  std::string text = *test::readFile(historyPath());
  EXPECT_EQ(text.rfind("[\n  {\n    \"time\": \"2026-12-01T08:00:00.5+08:00\",\n    \"freedBytes\": 42\n  },\n  {\n    \"time\": \"", 0), 0u)
      << text;
  EXPECT_TRUE(text.ends_with("\",\n    \"freedBytes\": 7\n  }\n]")) << text;
}

// A ledger keeps every entry it can read; a file that did not read whole
// is set aside before the next append rewrites it, never overwritten.
TEST_F(History, BadEntriesAreSkippedAndADamagedFileIsSetAside) {
  const std::string entry = "{\"time\": \"2026-12-01T08:00:00Z\", \"freedBytes\": 1}";
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "[";
  const struct {
    const char* what;
    std::string text;
    size_t kept;
    bool setAside;
  } cases[] = {
      {"torn after one entry", "[" + entry, 1, true},
      {"object, not a list", "{\"time\": \"x\"}", 0, true},
      {"unreadable time", "[{\"time\": \"yesterday\", \"freedBytes\": 1}, " + entry + "]", 1, true},
      {"size as text", "[{\"time\": \"2026-12-01T08:00:00Z\", \"freedBytes\": \"1\"}, " + entry + "]", 1, true},
      {"fraction", "[" + entry + ", {\"time\": \"2026-12-01T08:00:00Z\", \"freedBytes\": 1.5}]", 1, true},
      {"negative", "[" + entry + ", {\"time\": \"2026-12-01T08:00:00Z\", \"freedBytes\": -5}]", 1, true},
      {"beyond 64 bits", "[{\"time\": \"2026-12-01T08:00:00Z\", \"freedBytes\": 9223372036854775808}, " + entry + "]", 1, true},
      {"not an object", "[3, " + entry + "]", 1, true},
      {"nested far too deep", deep, 0, true},
      {"nested entry value", "[{\"time\": [[[[]]]], \"freedBytes\": 1}, " + entry + "]", 1, true},
      {"null", "null", 0, false},
  };
  for (const auto& c : cases) {
    test::removeTree(dataDir());
    test::writeFile(historyPath(), c.text);
    EXPECT_EQ(loadHistory().size(), c.kept) << c.what;
    appendHistory(9);
    auto ledger = loadHistory();
    ASSERT_EQ(ledger.size(), c.kept + 1) << c.what;
    EXPECT_EQ(ledger.back().FreedBytes, 9) << c.what;
    EXPECT_EQ(test::readFile(historyPath() + L".bad"), c.setAside ? std::optional(c.text) : std::nullopt) << c.what;
  }
}

TEST_F(History, AHeldFileIsLeftAsItIs) {
  test::writeFile(historyPath(), "[]");
  {
    UniqueFile held(::CreateFileW(historyPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    appendHistory(5);
  }
  EXPECT_EQ(test::readFile(historyPath()), "[]");
}

TEST_F(History, TotalsStopAtTheLargestFigure) {
  const int64_t max = std::numeric_limits<int64_t>::max();
  const struct {
    std::vector<int64_t> figures;
    int64_t total;
  } cases[] = {
      {{}, 0}, {{1, 2}, 3}, {{max, max}, max}, {{max - 1, 1}, max}, {{max - 1, 2, 5}, max},
  };
  for (const auto& c : cases) {
    std::vector<historyEntry> ledger;
    for (int64_t f : c.figures) ledger.push_back(historyEntry{nowLocal(), f});
    EXPECT_EQ(ledgerTotal(ledger), c.total);
  }
}

// "累计释放" counts what really left the disk: files deleted, and a batch's
// files once it is purged; a restored batch never counts. The old ledger's
// entries, written when staged files counted as freed, still read and
// count as they were written.
TEST_F(History, StagedBytesCountOnlyOnceTheirBatchIsPurged) {
  test::writeFile(historyPath(), "[\n  {\n    \"time\": \"2026-12-01T08:00:00+08:00\",\n    \"freedBytes\": 1000\n  }\n]");
  const auto stageInto = [&](const wchar_t* id, const char* content) {
    return test::stageBatch(id, "2026-12-15T10:20:30+08:00", {{t.path(std::wstring(L"Temp\\") + id + L".tmp"), content}});
  };
  test::ScopedEnv temp(L"TEMP", t.path(L"Temp"));
  batchManifest old = stageInto(L"20261201-080000", "old");  // its clean was counted as freed
  batchManifest purged = stageInto(L"20261215-102030", "purged!");
  batchManifest restored = stageInto(L"20261215-102031", "restored");
  appendHistory(100, 7, purged.ID);
  appendHistory(0, 8, restored.ID);
  EXPECT_EQ(ledgerTotal(loadHistory()), 1100);

  EXPECT_EQ(purgeBatch(purged).removed, 1);
  EXPECT_EQ(restoreBatch(restored).restored, 1);
  EXPECT_EQ(purgeBatch(old).removed, 1);
  const std::vector<historyEntry> ledger = loadHistory();
  ASSERT_EQ(ledger.size(), 4u);
  EXPECT_EQ(ledgerTotal(ledger), 1107);
  EXPECT_TRUE(ledger[3].Purge);
  EXPECT_EQ(ledger[3].Batch, purged.ID);
  EXPECT_EQ(ledger[3].FreedBytes, 7);
  ASSERT_NE(lastClean(ledger), nullptr);
  EXPECT_EQ(lastClean(ledger)->FreedBytes, 0);
  EXPECT_EQ(lastClean(ledger)->StagedBytes, 8);

  const std::string text = *test::readFile(historyPath());
  EXPECT_NE(text.find("\"freedBytes\": 100,\n    \"stagedBytes\": 7,\n    \"batch\": \"20261215-102030\"\n  }"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"freedBytes\": 7,\n    \"purgedBatch\": \"20261215-102030\"\n  }\n]"), std::string::npos) << text;
  EXPECT_EQ(text.rfind("[\n  {\n    \"time\": \"2026-12-01T08:00:00+08:00\",\n    \"freedBytes\": 1000\n  },", 0), 0u);
}

TEST_F(History, KeysMatchRegardlessOfCaseAndUnknownOnesAreIgnored) {
  test::writeFile(historyPath(), "[{\"TIME\": \"2026-12-01T08:00:00Z\", \"FreedBytes\": 5, \"note\": 1}]");
  auto ledger = loadHistory();
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0].FreedBytes, 5);
}

}  // namespace
}  // namespace ravel
