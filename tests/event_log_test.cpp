// The event log through its seam: which event each operation writes, at
// which level, with the batch id and the freed total in its text; and a
// writer that fails or throws never fails the operation.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <vector>

#include "settings/event_texts.h"
#include "staging/history.h"
#include "tests/support/staged_batch.h"
#include "win/env.h"
#include "win/event_log.h"
#include "win/long_path.h"

namespace ravel {
namespace {

struct Written {
  EventId id;
  EventLevel level;
  std::wstring text;
};

class RecordingWriter final : public EventWriter {
 public:
  bool write(EventId id, EventLevel level, std::wstring_view text) override {
    events.push_back({id, level, std::wstring(text)});
    return true;
  }
  std::vector<Written> events;
};

class EventLogTest : public ::testing::Test {
 protected:
  void SetUp() override { installEventWriter(&writer); }
  void TearDown() override { installEventWriter(nullptr); }
  bool says(size_t i, std::wstring_view part) const { return writer.events.at(i).text.find(part) != std::wstring::npos; }
  RecordingWriter writer;
};

catResult result(const wchar_t* name, int64_t freed, int64_t skipped) {
  catResult r;
  r.Name = name;
  r.Freed = freed;
  r.Files = 3;
  r.Skipped = skipped;
  r.Staged = true;
  return r;
}

TEST_F(EventLogTest, CleanWritesTheReportWithBatchAndFreedTotal) {
  CleanRunResult run;
  run.results = {result(L"用户临时文件", 1536, 0), result(L"Chrome 缓存", 1024, 0)};
  run.batch = batchManifest{};
  run.batch->ID = L"20260301-030000";
  logCleanEvent(run, false);
  logCleanEvent(run, true);
  ASSERT_EQ(writer.events.size(), 2u);
  EXPECT_EQ(writer.events[0].id, eventClean);
  EXPECT_EQ(writer.events[1].id, eventScheduledClean);
  EXPECT_EQ(writer.events[0].level, EventLevel::information);
  EXPECT_TRUE(says(0, L"清理完成。"));
  EXPECT_TRUE(says(0, L"用户临时文件：移入暂存区 1.5 KB"));
  EXPECT_TRUE(says(0, L"批次：20260301-030000"));
  EXPECT_TRUE(says(0, L"释放：0 B\n移入暂存区：2.5 KB"));
}

// A name holding "%%" and digits would show another message's text in the
// Event Viewer: what is logged breaks each such sequence, and only those.
TEST_F(EventLogTest, NamesCannotPullInOtherMessages) {
  CleanRunResult run;
  run.results = {result(L"规则 %%1 %%%2 50% %%x", 0, 0)};
  logCleanEvent(run, false);
  ASSERT_EQ(writer.events.size(), 1u);
  EXPECT_TRUE(says(0, L"规则 %\u200B%1 %%\u200B%2 50% %%x"));
  const std::wstring& text = writer.events[0].text;
  for (size_t at = text.find(L"%%"); at != std::wstring::npos; at = text.find(L"%%", at + 1))
    EXPECT_FALSE(at + 2 < text.size() && iswdigit(text[at + 2])) << at;
  EXPECT_EQ(eventSafeText(L"100%%20"), L"100%\u200B%20");
  EXPECT_EQ(eventSafeText(L"%%"), L"%%");
}

TEST_F(EventLogTest, CleanWithSkippedFilesIsAWarning) {
  CleanRunResult run;  // nothing staged: no batch
  run.results = {result(L"系统临时文件", 0, 2)};
  logCleanEvent(run, false);
  ASSERT_EQ(writer.events.size(), 1u);
  EXPECT_EQ(writer.events[0].level, EventLevel::warning);
  EXPECT_TRUE(says(0, L"批次：（无暂存）"));
}

TEST_F(EventLogTest, RestoreAndPurgeOfARealBatch) {
  test::TempTree t;
  test::ScopedEnv local(L"LOCALAPPDATA", t.path(L"Local")), temp(L"TEMP", t.path(L"Temp"));
  const std::wstring orig = t.path(L"Temp\\a.tmp");
  batchManifest batch = test::stageBatch(L"20260301-030000", "2026-03-01T03:00:00+08:00", {{orig, "12345"}});
  const RestoreCounts counts = restoreBatchLogged(batch);
  EXPECT_EQ(counts.restored, 1);
  ASSERT_EQ(writer.events.size(), 1u);
  EXPECT_EQ(writer.events[0].id, eventRestore);
  EXPECT_TRUE(says(0, L"已恢复 1 个文件"));
  EXPECT_TRUE(says(0, L"批次：20260301-030000"));

  batchManifest again = test::stageBatch(L"20260302-030000", "2026-03-02T03:00:00+08:00", {{orig, "1234567"}});
  const PurgeResult purged = purgeBatchLogged(again);
  EXPECT_EQ(purged.removed, 1);
  ASSERT_EQ(writer.events.size(), 2u);
  EXPECT_EQ(writer.events[1].id, eventPurge);
  EXPECT_EQ(writer.events[1].level, EventLevel::information);
  EXPECT_TRUE(says(1, L"批次：20260302-030000"));
  EXPECT_TRUE(says(1, L"释放：7 B"));
}

// Files staged by hand leave what a clean leaves: event 1000 with the
// batch and the bytes, and a line in the history. A refused stage moves
// nothing and leaves neither.
TEST_F(EventLogTest, StagingChosenFilesIsRecordedAsACleanIs) {
  test::TempTree t;
  test::ScopedEnv home(L"USERPROFILE", t.path(L"Home")), local(L"LOCALAPPDATA", t.path(L"Home\\AppData\\Local"));
  const std::wstring outside = t.file(L"Elsewhere\\x.bin", "outside");
  EXPECT_FALSE(stagePathsRecorded({outside}).refused.empty());
  EXPECT_TRUE(writer.events.empty());
  EXPECT_TRUE(loadHistory().empty());

  const StagePathsResult staged = stagePathsRecorded({t.file(L"Home\\Videos\\a.mp4", "12345")});
  ASSERT_TRUE(staged.batch);
  ASSERT_EQ(writer.events.size(), 1u);
  EXPECT_EQ(writer.events[0].id, eventClean);
  EXPECT_EQ(writer.events[0].level, EventLevel::information);
  EXPECT_TRUE(says(0, L"批次：" + staged.batch->ID));
  EXPECT_TRUE(says(0, L"移入暂存区：5 B"));
  const std::vector<historyEntry> ledger = loadHistory();
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0].FreedBytes, 0);  // freed only when the batch is purged
  EXPECT_EQ(ledger[0].StagedBytes, 5);
  EXPECT_EQ(ledger[0].Batch, staged.batch->ID);
}

TEST_F(EventLogTest, PolicyIgnoredAndFailureLevels) {
  Policy p;
  p.Ignored = {L"StagingDays: 120 (not a DWORD from 1 to 90)", L"Tray: 5 (not a DWORD of 0 or 1)"};
  logIgnoredPolicy(p);
  logFailure(L"保存定期清理报告失败");
  logExpiredPurgeEvent(0, 7);  // nothing purged: nothing to say
  logExpiredPurgeEvent(2, 14);
  ASSERT_EQ(writer.events.size(), 4u);
  EXPECT_EQ(writer.events[0].id, eventPolicyIgnored);
  EXPECT_EQ(writer.events[0].level, EventLevel::warning);
  EXPECT_TRUE(says(0, L"StagingDays: 120"));
  EXPECT_EQ(writer.events[2].id, eventFailure);
  EXPECT_EQ(writer.events[2].level, EventLevel::error);
  EXPECT_EQ(writer.events[3].id, eventPurge);
  EXPECT_TRUE(says(3, L"2 个过期暂存批次（超过 14 天）"));
}

class BrokenWriter final : public EventWriter {
 public:
  explicit BrokenWriter(bool throws) : throws_(throws) {}
  bool write(EventId, EventLevel, std::wstring_view) override {
    if (throws_) throw std::runtime_error("event log gone");
    return false;
  }

 private:
  bool throws_;
};

TEST(EventLog, AFailedWriteFailsNothing) {
  test::TempTree t;
  test::ScopedEnv local(L"LOCALAPPDATA", t.path(L"Local"));
  for (bool throws : {false, true}) {
    BrokenWriter broken(throws);
    installEventWriter(&broken);
    batchManifest batch =
        test::stageBatch(L"20260303-030000", "2026-03-03T03:00:00+08:00", {{t.path(L"Temp\\b.tmp"), "xy"}});
    EXPECT_NO_THROW(EXPECT_EQ(purgeBatchLogged(batch).removed, 1));
    EXPECT_NO_THROW(logFailure(L"x"));
  }
  installEventWriter(nullptr);
}

// ravelmoss-cli.exe, the source's message file, has a message for every
// event id, and each shows the event's text.
TEST(EventLog, ConsoleProgramCarriesEveryMessage) {
  const std::wstring cli = joinPath(parentPath(exePath()), L"ravelmoss-cli.exe");
  HMODULE module = ::LoadLibraryExW(cli.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_TRUE(module) << ::GetLastError();
  for (EventId id : {eventClean, eventRestore, eventPurge, eventScheduledClean, eventPolicyIgnored, eventFailure}) {
    DWORD_PTR inserts[] = {reinterpret_cast<DWORD_PTR>(L"批次：20260301-030000")};
    wchar_t text[512] = {};
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, module, id, 0, text,
                                     512, reinterpret_cast<va_list*>(inserts));  // an argument array, as the flag says
    ASSERT_GT(n, 0u) << "no message " << id;
    EXPECT_NE(std::wstring(text).find(L"批次：20260301-030000"), std::wstring::npos) << id;
  }
  ::FreeLibrary(module);
}

// The real Application log of the test prefix takes an event.
TEST(EventLog, ApplicationLogAcceptsAnEvent) {
  EXPECT_TRUE(applicationEventLog().write(eventFailure, EventLevel::warning, L"Ravelmoss test event"));
}

}  // namespace
}  // namespace ravel
