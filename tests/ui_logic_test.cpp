// The window program's decisions, without a window: placement arithmetic,
// start-up and close rules, the texts of the summary and status line, the
// category model, and the queue of steps to the UI thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "desktop/placement_math.h"
#include "engine/catalogue.h"
#include "settings/process_policy.h"
#include "ui/app/startup_rules.h"
#include "ui/models/batch_model.h"
#include "ui/models/cat_model.h"
#include "ui/state/app_state.h"
#include "ui/state/background.h"
#include "ui/state/main_view.h"
#include "ui/state/status.h"
#include "ui/texts/texts.h"
#include "win/command_line.h"
#include "win/utf.h"

namespace ravel {
namespace {

std::string show(const winBounds& b) {
  return std::to_string(b.X) + "," + std::to_string(b.Y) + " " + std::to_string(b.W) + "x" + std::to_string(b.H);
}

TEST(Placement, StartupBoundsFromWorkAreaAndScale) {
  const struct {
    const char* what;
    winBounds areaPixels;
    unsigned dpi;
    std::optional<winBounds> remembered;
    winBounds expected;
  } cases[] = {
      {"1080p at 100 %, taskbar below", {0, 0, 1920, 1040}, 96, std::nullopt, {400, 140, 1120, 760}},
      {"1440p at 150 %", {0, 0, 2560, 1392}, 144, std::nullopt, {293, 84, 1120, 760}},
      {"small area", {0, 0, 1024, 728}, 96, std::nullopt, {16, 16, 992, 696}},
      {"tiny area: all of it", {0, 0, 700, 500}, 96, std::nullopt, {0, 0, 700, 500}},
      {"offset area", {100, 50, 1920, 1040}, 96, std::nullopt, {500, 190, 1120, 760}},
      {"unknown DPI counts as 100 %", {0, 0, 1920, 1040}, 0, std::nullopt, {400, 140, 1120, 760}},
      {"scaled area below 400 x 300 stays in pixels", {0, 0, 700, 500}, 192, std::nullopt, {0, 0, 700, 500}},
      {"remembered at the lower limits", {0, 0, 1920, 1040}, 96, winBounds{5, 6, 720, 480}, {5, 6, 720, 480}},
      {"remembered at the upper limits", {0, 0, 1920, 1040}, 96, winBounds{5, 6, 4000, 3000}, {5, 6, 4000, 3000}},
      {"remembered too narrow", {0, 0, 1920, 1040}, 96, winBounds{5, 6, 719, 600}, {400, 140, 1120, 760}},
      {"remembered too wide", {0, 0, 1920, 1040}, 96, winBounds{5, 6, 4001, 600}, {400, 140, 1120, 760}},
      {"remembered too low", {0, 0, 1920, 1040}, 96, winBounds{5, 6, 800, 479}, {400, 140, 1120, 760}},
      {"remembered too tall", {0, 0, 1920, 1040}, 96, winBounds{5, 6, 800, 3001}, {400, 140, 1120, 760}},
      {"remembered off every display is kept", {0, 0, 1920, 1040}, 96, winBounds{-5000, 9000, 800, 600},
       {-5000, 9000, 800, 600}},
  };
  for (const auto& c : cases) {
    winBounds got = startupBounds(dipWorkArea(c.areaPixels, dpiScale(c.dpi)), c.remembered);
    EXPECT_EQ(show(got), show(c.expected)) << c.what;
  }
}

TEST(Placement, WorkAreaScalingTruncates) {
  EXPECT_EQ(show(dipWorkArea({0, 0, 2560, 1392}, 1.5)), show({0, 0, 1706, 928}));
  EXPECT_EQ(show(dipWorkArea({-1001, 3, 1920, 1080}, 1.5)), show({-667, 2, 1280, 720}));
}

TEST(Placement, OnlyNormalBoundsOfUsableSizeAreRemembered) {
  winBounds normal{10, 20, 720, 480};
  EXPECT_EQ(boundsToRemember(normal, false, false), normal);
  EXPECT_FALSE(boundsToRemember(normal, true, false));
  EXPECT_FALSE(boundsToRemember(normal, false, true));
  EXPECT_FALSE(boundsToRemember({10, 20, 719, 900}, false, false));
  EXPECT_FALSE(boundsToRemember({10, 20, 900, 479}, false, false));
}

TEST(Placement, DialogsCentreOverTheirOwner) {
  const struct {
    winBounds owner;
    int64_t w, h;
    winBounds expected;
  } cases[] = {
      {{400, 140, 1120, 760}, 680, 460, {620, 290, 680, 460}},
      {{100, 100, 600, 400}, 680, 460, {100, 100, 680, 460}},  // larger than its owner
      {{0, 0, 421, 281}, 420, 280, {0, 0, 420, 280}},
      {{-1000, -500, 1121, 761}, 420, 280, {-650, -260, 420, 280}},
  };
  for (const auto& c : cases) EXPECT_EQ(show(centeredBounds(c.owner, c.w, c.h)), show(c.expected));
}

TEST(Placement, LargeWindowsFitTheWorkArea) {
  const struct {
    const char* what;
    winBounds owner, area;
    int64_t w, h;
    winBounds expected;
  } cases[] = {
      {"fits: centred over the owner", {400, 140, 1120, 760}, {0, 0, 1920, 1040}, 680, 460, {620, 290, 680, 460}},
      {"1360 x 930 pixels at 150 %: cut to the area", {16, 16, 874, 588}, {0, 0, 906, 620}, 1120, 740,
       {0, 0, 906, 620}},
      {"owner at the right edge: moved in", {1500, 100, 400, 300}, {0, 0, 1920, 1040}, 680, 460,
       {1240, 20, 680, 460}},
      {"display left of the primary", {-1900, -50, 300, 200}, {-1920, 0, 1920, 1040}, 680, 460,
       {-1920, 0, 680, 460}},
  };
  for (const auto& c : cases) EXPECT_EQ(show(fittedBounds(c.owner, c.area, c.w, c.h)), show(c.expected)) << c.what;
}

TEST(StartupRules, TrayArgument) {
  using Args = std::vector<std::wstring>;
  const struct {
    Args args;
    bool tray;
    bool hidden;
  } cases[] = {
      {{L"Ravelmoss.exe", L"--tray"}, true, true},
      {{L"Ravelmoss.exe", L"--tray"}, false, false},
      {{L"Ravelmoss.exe"}, true, false},
      {{L"Ravelmoss.exe", L"--Tray"}, true, false},
      {{L"Ravelmoss.exe", L"--tray=1"}, true, false},
      {{L"Ravelmoss.exe", L" --tray"}, true, false},
      {{L"Ravelmoss.exe", L"x", L"--tray"}, true, true},
      {{L"--tray"}, true, false},  // the program's own path is never an option
      {{}, true, false},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += narrow(a) + " ";
    EXPECT_EQ(startHiddenFromArgs(c.args, c.tray), c.hidden) << shown << "tray=" << c.tray;
  }
}

TEST(StartupRules, SpaceArgument) {
  using Args = std::vector<std::wstring>;
  const struct {
    Args args;
    std::optional<std::wstring> space;
  } cases[] = {
      {{L"Ravelmoss.exe", L"--space"}, L""},
      {{L"Ravelmoss.exe", L"--space", L"D:"}, L"D:"},
      {{L"Ravelmoss.exe", L"--space", L"C:\\Users\\我 的"}, L"C:\\Users\\我 的"},
      {{L"Ravelmoss.exe", L"--space", L"--tray"}, L""},  // the next option is no path
      {{L"Ravelmoss.exe", L"--tray", L"--space", L"E:\\"}, L"E:\\"},
      {{L"Ravelmoss.exe"}, std::nullopt},
      {{L"Ravelmoss.exe", L"--Space"}, std::nullopt},
      {{L"--space"}, std::nullopt},  // the program's own path is never an option
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += narrow(a) + " ";
    EXPECT_EQ(spaceMapFromArgs(c.args), c.space) << shown;
  }
}

TEST(StartupRules, CloseHidesOnlyWithTrayAndIconAndNoExit) {
  for (int bits = 0; bits < 8; ++bits) {
    bool tray = bits & 1, icon = bits & 2, quitting = bits & 4;
    EXPECT_EQ(closeHidesWindow(tray, icon, quitting), tray && icon && !quitting) << bits;
  }
  // A hidden start without a tray icon would leave no way back.
  EXPECT_TRUE(showWindowAtStart(true, false));
  EXPECT_FALSE(showWindowAtStart(true, true));
  EXPECT_TRUE(showWindowAtStart(false, true));
}

TEST(StartupRules, AutoStartMigrationRunsOnce) {
  Settings s;
  s.AutoStart = true;
  EXPECT_TRUE(migrateAutoStart(s));
  EXPECT_FALSE(s.AutoStart);
  EXPECT_TRUE(s.AutoMigrated);
  s.AutoStart = true;  // switched on again by the user afterwards
  EXPECT_FALSE(migrateAutoStart(s));
  EXPECT_TRUE(s.AutoStart);
}

LocalTime at(int64_t seconds) { return LocalTime{seconds * 1'000'000'000, 480}; }

TEST(StagingTexts, BatchCellsAndBoxes) {
  // The time as the manifest records it, at its own offset.
  const std::pair<const char*, const wchar_t*> times[] = {
      {"2025-03-07T09:05:03+08:00", L"2025-03-07 09:05:03"},
      {"2025-03-07T09:05:03.999999999+08:00", L"2025-03-07 09:05:03"},
      {"2025-12-31T23:59:59-05:30", L"2025-12-31 23:59:59"},
      {"2026-01-01T00:00:00Z", L"2026-01-01 00:00:00"},
  };
  for (auto [rfc, shown] : times) EXPECT_EQ(batchTimeText(*parseRfc3339(rfc)), shown) << rfc;
  EXPECT_EQ(drivesText({}), L"");
  EXPECT_EQ(drivesText({L"D:"}), L"D:");
  EXPECT_EQ(drivesText({L"C:", L"D:", L"\\\\nas\\share"}), L"C:、D:、\\\\nas\\share");
  EXPECT_EQ(stagingSummaryText(0, 0, 0), L"共 0 批 · 0 个文件 · 占用 0 B（超过 7 天的批次会在启动时自动彻底删除）");
  EXPECT_EQ(purgeQuestionText(2, 5, 1536),
            L"确定彻底删除所选的 2 个批次吗？\n共 5 个文件（1.5 KB）将永久删除，不可恢复。");
  EXPECT_EQ(stagingFailedText(L"Access is denied."), L"打开暂存区失败：Access is denied.");
}

// A restore's result names every reason files were skipped for, each with
// its count, in one order whatever order they were met in.
TEST(StagingTexts, TheRestoreResultCountsEachReason) {
  auto counts = [](int64_t restored, std::initializer_list<std::pair<RestoreSkip, int64_t>> skips) {
    RestoreCounts c;
    c.restored = restored;
    for (auto [why, n] : skips) c.skip(why, n);
    return c;
  };
  const std::pair<RestoreCounts, const wchar_t*> cases[] = {
      {counts(28, {{RestoreSkip::notRestorable, 1}, {RestoreSkip::occupied, 2}}),
       L"已恢复 28 个文件，跳过 3 个：原位置已有文件 2 个；不在可恢复的位置 1 个。"},
      {counts(2, {}), L"已恢复 2 个文件，跳过 0 个。"},
      {counts(0, {{RestoreSkip::stagedMissing, 1}}), L"已恢复 0 个文件，跳过 1 个：暂存文件缺失 1 个。"},
      {counts(1, {{RestoreSkip::denied, 1}, {RestoreSkip::inUse, 3}, {RestoreSkip::redirected, 1}}),
       L"已恢复 1 个文件，跳过 5 个：路径已指向别处（链接或联接点） 1 个；正被其他程序使用 3 个；拒绝访问 1 个。"},
      {counts(0, {{RestoreSkip::other, 4}}), L"已恢复 0 个文件，跳过 4 个：其他错误 4 个。"},
  };
  for (const auto& [c, text] : cases) EXPECT_EQ(restoreDoneText(c), text) << narrow(text);
}

TEST(BatchModelRules, TicksBelongToListedRowsAndAReloadClearsThem) {
  BatchModel model;
  int resets = 0;
  model.setRowsResetListener([&] { ++resets; });
  batchManifest a, b;
  a.ID = L"a";
  a.Entries = {{L"C:\\x", L"s0", 10}, {L"D:\\y", L"s1", 20}};
  b.ID = L"b";
  model.reload({a, b});
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(model.RowCount(), 2);
  EXPECT_EQ(cellText(model.Value(0, 1)), L"30 B");
  EXPECT_EQ(model.Value(0, 2), CellValue(int64_t{2}));
  EXPECT_EQ(cellText(model.Value(0, 3)), L"C:、D:");
  EXPECT_EQ(cellText(model.Value(1, 3)), L"");
  for (auto [row, col] : {std::pair{-1, 0}, {2, 0}, {0, 4}, {0, -1}}) EXPECT_EQ(cellText(model.Value(row, col)), L"");

  model.SetChecked(1, true);
  model.SetChecked(5, true);
  model.SetChecked(-1, true);
  EXPECT_TRUE(model.Checked(1));
  EXPECT_FALSE(model.Checked(0));
  EXPECT_FALSE(model.Checked(5));
  model.SetChecked(0, true);
  std::vector<batchManifest> ticked = model.selection();
  ASSERT_EQ(ticked.size(), 2u);
  EXPECT_EQ(ticked[0].ID, L"a");  // top to bottom
  EXPECT_EQ(ticked[1].ID, L"b");

  model.reload({b});
  EXPECT_EQ(resets, 2);
  EXPECT_FALSE(model.Checked(0));
  EXPECT_TRUE(model.selection().empty());
}

TEST(StatusTexts, LedgerAndPurgeNote) {
  const std::wstring note = purgeNoteText(2);
  EXPECT_EQ(note, L"已自动彻底删除 2 个过期暂存批次（超过 7 天）");
  EXPECT_EQ(purgeNoteText(0), L"");
  const struct {
    std::vector<historyEntry> ledger;
    std::wstring note;
    std::wstring expected;
  } cases[] = {
      {{}, L"", L"就绪 · 累计释放 0 B"},
      {{{at(1), 0}}, L"", L"上次清理释放 0 B · 累计释放 0 B"},
      {{{at(1), 1536}, {at(2), 1024}}, L"", L"上次清理释放 1.0 KB · 累计释放 2.5 KB"},
      {{}, note, note + L" · 就绪 · 累计释放 0 B"},
      {{{at(1), 2048}}, note, note + L" · 上次清理释放 2.0 KB · 累计释放 2.0 KB"},
      // Staged bytes are not freed; a purge frees them, and is no clean.
      {{{at(1), 100, 2048, L"b1"}}, L"", L"上次清理释放 100 B，移入暂存区 2.0 KB · 累计释放 100 B"},
      {{{at(1), 100, 2048, L"b1"}, {at(2), 2048, 0, L"b1", true}}, L"",
       L"上次清理释放 100 B，移入暂存区 2.0 KB · 累计释放 2.1 KB"},
  };
  for (const auto& c : cases) EXPECT_EQ(defaultStatus(c.ledger, c.note), c.expected);
  // After a clean: a Windows cleanup handler that did not finish is said,
  // though it skipped no file.
  catResult staged{.Name = L"a", .Freed = 2048, .Files = 2, .Staged = true};
  catResult deleted{.Name = L"b", .Freed = 100, .Skipped = 1, .Files = 1};
  catResult hung{.Name = L"c", .Err = L"未完成：Windows 清理程序没有响应", .Handler = HandlerFigures{}};
  EXPECT_EQ(cleanDoneFooter(totalsOf({staged, deleted}), 4096),
            L"本次清理释放 100 B，移入暂存区 2.0 KB · 跳过 1 个 · 累计释放 4.0 KB");
  EXPECT_EQ(cleanDoneFooter(totalsOf({deleted, hung}), 100),
            L"本次清理释放 100 B · 跳过 1 个 · 1 个 Windows 清理程序未完成 · 累计释放 100 B");
  EXPECT_EQ(summaryText(0, 0), L"已选 0 类 · 可清理 0 B");
  EXPECT_EQ(summaryText(7, 1048576), L"已选 7 类 · 可清理 1.0 MB");
}

// The model over the real catalogue, with scan results written into the
// records as a scan task would.
class CatModelTest : public ::testing::Test {
 protected:
  void SetUp() override { state.cats = buildCategories(); }
  Category& cat(std::string_view id) { return *findCategory(state.cats, id); }
  int row(std::string_view id) {
    for (size_t i = 0; i < state.cats.size(); ++i) {
      if (state.cats[i]->ID == id) return static_cast<int>(i);
    }
    return -1;
  }
  void scanned(std::string_view id, int64_t size, int64_t count) {
    Category& c = cat(id);
    c.Exists = true;
    c.Size = size;
    c.Count = count;
    c.Checked = c.DefaultOn && size > 0;
    c.Weighed = true;
  }
  AppState state;
};

TEST_F(CatModelTest, CellsBeforeAndAfterAScan) {
  CatModel m(state);
  ASSERT_EQ(m.RowCount(), 16);
  for (int r = 0; r < m.RowCount(); ++r) {
    const Category& c = *state.cats[r];
    EXPECT_EQ(cellText(m.Value(r, 0)), c.Name);
    EXPECT_EQ(cellText(m.Value(r, 1)), L"—");  // not weighed yet: not "0 B"
    EXPECT_EQ(cellText(m.Value(r, 2)), L"—");
    EXPECT_EQ(cellText(m.Value(r, 3)), c.Stage ? L"暂存" : L"直接");
    EXPECT_EQ(cellText(m.Value(r, 4)), c.Desc);
    EXPECT_EQ(m.Checked(r), c.DefaultOn);
  }
  scanned("usertemp", 1536, 42);
  scanned("winold", 0, 0);
  int u = row("usertemp"), w = row("winold");
  EXPECT_EQ(cellText(m.Value(u, 1)), L"1.5 KB");
  EXPECT_EQ(m.Value(u, 2), CellValue(int64_t{42}));
  EXPECT_EQ(cellText(m.Value(w, 1)), L"0 B");
  EXPECT_EQ(m.Value(w, 2), CellValue(int64_t{0}));  // exists, but empty: a number, not a dash
  // Something changed what a weighed row weighs: it says so until rescanned.
  cat("usertemp").Stale = true;
  EXPECT_EQ(cellText(m.Value(u, 1)), L"需重新扫描");
  EXPECT_EQ(cellText(m.Value(w, 1)), L"0 B");
  for (auto [r, col] : {std::pair{-1, 0}, {16, 0}, {0, -1}, {0, 5}}) EXPECT_EQ(m.Value(r, col), CellValue(L""));
  EXPECT_FALSE(m.Checked(-1));
  EXPECT_FALSE(m.Checked(16));
}

TEST_F(CatModelTest, TicksFollowWhatTheScanFound) {
  CatModel m(state);
  int u = row("usertemp"), w = row("winold");
  // Before a scan no tick moves, either way.
  ASSERT_TRUE(m.Checked(u));
  m.SetChecked(u, false);
  EXPECT_TRUE(m.Checked(u));
  m.SetChecked(w, true);
  EXPECT_FALSE(m.Checked(w));

  scanned("usertemp", 100, 1);
  scanned("winold", 5000, 3);
  m.SetChecked(u, false);
  EXPECT_FALSE(m.Checked(u));
  m.SetChecked(w, true);
  EXPECT_TRUE(m.Checked(w));

  scanned("systemp", 0, 0);  // exists, holds nothing
  int s = row("systemp");
  m.SetChecked(s, true);
  EXPECT_FALSE(m.Checked(s));

  state.busy = true;
  m.SetChecked(w, false);
  EXPECT_TRUE(m.Checked(w));
  m.SetChecked(u, true);
  EXPECT_FALSE(m.Checked(u));
  state.busy = false;

  m.SetChecked(-1, true);
  m.SetChecked(12, true);
}

// A category the administrator's policy disables stays in the table,
// greyed, named as such, unticked and unable to be ticked.
TEST_F(CatModelTest, DisabledByPolicyRowIsGreyedAndUntickable) {
  CatModel m(state);
  Policy policy;
  policy.DisabledCategories = {"usertemp"};
  applyPolicy(policy, state.cats);
  const int u = row("usertemp"), s = row("systemp");
  EXPECT_EQ(cellText(m.Value(u, 0)), cat("usertemp").Name + L"（已由管理员禁用）");
  EXPECT_EQ(cellText(m.Value(s, 0)), cat("systemp").Name);
  EXPECT_FALSE(m.Enabled(u));
  EXPECT_TRUE(m.Enabled(s));
  EXPECT_FALSE(m.Checked(u));
  scanned("usertemp", 100, 1);
  cat("usertemp").Checked = false;
  m.SetChecked(u, true);
  EXPECT_FALSE(m.Checked(u));
}

// The question before a clean names each row deleted for good, with its
// size, and calls caches only the rows that are; such a question defaults
// to No.
TEST(StatusTexts, TheCleanQuestionNamesWhatIsDeletedForGood) {
  const CleanRowFacts temp{L"用户临时文件", 1024, true, false}, updates{L"Windows 更新缓存", 2048, false, true},
      thumbs{L"缩略图与图标缓存", 10, false, true}, recycle{L"回收站", 2936013, false, false},
      old{L"Windows.old 旧系统备份", 1073741824, false, false};
  EXPECT_EQ(confirmCleanText({temp, updates, thumbs, recycle, old}),
            L"将清理已选的 5 类，约 1.0 GB。\n\n「暂存」类文件先移入暂存区（保留 7 天，可恢复）。\n"
            L"Windows 更新缓存、缩略图与图标缓存是系统可再生的缓存，会直接删除。\n\n"
            L"回收站 2.8 MB：永久删除，不能恢复\nWindows.old 旧系统备份 1.0 GB：永久删除，不能恢复\n\n继续吗？");
  EXPECT_EQ(confirmCleanText({recycle}), L"将清理已选的 1 类，约 2.8 MB。\n\n回收站 2.8 MB：永久删除，不能恢复\n\n继续吗？");
  EXPECT_EQ(confirmCleanText({updates}), L"将清理已选的 1 类，约 2.0 KB。\n\nWindows 更新缓存是系统可再生的缓存，会直接删除。\n\n继续吗？");
  EXPECT_TRUE(deletesForGood({temp, recycle}));
  EXPECT_FALSE(deletesForGood({temp, updates, thumbs}));
  EXPECT_EQ(cleanOneText(L"回收站", 2936013, 4, false, false),
            L"只清理「回收站」，约 2.8 MB（4 个文件）。\n\n这类文件永久删除，不能恢复。\n\n继续吗？");
}

// Every text that names the staging period follows the policy's days.
TEST(StatusTexts, StagingDaysFollowThePolicy) {
  Policy policy;
  policy.StagingDays = 14;
  installProcessPolicy(policy);
  EXPECT_EQ(purgeNoteText(2), L"已自动彻底删除 2 个过期暂存批次（超过 14 天）");
  EXPECT_EQ(withStagingDays(kStagingHintText), L"暂存类先进暂存区，14 天内可恢复");
  EXPECT_NE(confirmCleanText({{L"用户临时文件", 1024, true, false}}).find(L"保留 14 天"), std::wstring::npos);
  EXPECT_EQ(stagingSummaryText(0, 0, 0).find(L"7 天"), std::wstring::npos);
  installProcessPolicy(Policy{});
  EXPECT_EQ(purgeNoteText(2), L"已自动彻底删除 2 个过期暂存批次（超过 7 天）");
}

// A message-only window pumps the queue's steps on this thread.
class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&queue));
    queue.attach(window, [this](const std::wstring& what) { failures.push_back(what); });
  }
  void TearDown() override { ::DestroyWindow(window); }
  // Runs the queue on every wake-up message for a while.
  void pump(std::chrono::milliseconds span) {
    auto end = std::chrono::steady_clock::now() + span;
    MSG msg;
    while (std::chrono::steady_clock::now() < end) {
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == kRunStepsMessage && msg.hwnd == window) queue.runPending();
        else ::DispatchMessageW(&msg);
      }
      ::Sleep(1);
    }
  }
  HWND window = nullptr;
  UiQueue queue;
  std::vector<std::wstring> failures;  // what the queue was told of failed steps
};

TEST_F(QueueTest, StepsRunOnTheUiThreadInPostingOrder) {
  DWORD uiThread = ::GetCurrentThreadId();
  std::vector<int> seen;
  std::atomic<bool> wrongThread{false};
  std::thread poster([&] {
    for (int i = 0; i < 500; ++i) {
      queue.post([&, i] {
        if (::GetCurrentThreadId() != uiThread) wrongThread = true;
        seen.push_back(i);
      });
    }
  });
  poster.join();
  pump(std::chrono::milliseconds(200));
  ASSERT_EQ(seen.size(), 500u);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_FALSE(wrongThread);
}

TEST_F(QueueTest, PostingNeverWaitsForTheUiThread) {
  // The UI thread is not pumping at all: posts must still return at once.
  std::atomic<int> posted{0};
  std::thread poster([&] {
    for (int i = 0; i < 1000; ++i) {
      queue.post([] {});
      ++posted;
    }
  });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (posted < 1000 && std::chrono::steady_clock::now() < deadline) ::Sleep(5);
  EXPECT_EQ(posted.load(), 1000);
  poster.join();
}

TEST_F(QueueTest, StepsAfterTheWindowIsGoneAreDropped) {
  int ran = 0;
  queue.post([&] { ++ran; });
  queue.detach();
  queue.post([&] { ++ran; });
  pump(std::chrono::milliseconds(50));
  queue.runPending();
  EXPECT_EQ(ran, 0);
}

TEST_F(QueueTest, AStepThatRunsAModalLoopKeepsTheOrder) {
  std::vector<int> seen;
  queue.post([&] {
    seen.push_back(1);
    // A task posts while this step waits in a modal loop, as a message box
    // would: the steps queued before it run first, then the new one.
    std::thread([&] { queue.post([&] { seen.push_back(5); }); }).join();
    pump(std::chrono::milliseconds(50));
    seen.push_back(2);
  });
  queue.post([&] { seen.push_back(3); });
  queue.post([&] { seen.push_back(4); });
  pump(std::chrono::milliseconds(100));
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 4, 5, 2}));
}

TEST_F(QueueTest, AStepThatThrowsIsToldAndTheLaterStepsStillRun) {
  std::vector<int> seen;
  queue.post([&] { seen.push_back(1); });
  queue.post([] { throw std::runtime_error("step broke"); });
  queue.post([] { throw 42; });
  queue.post([&] { seen.push_back(2); });
  pump(std::chrono::milliseconds(100));
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(failures, (std::vector<std::wstring>{L"step broke", kUnknownFailureText}));
}

// A task that throws ends in its failure step, on the UI thread, with the
// exception's text; one that returns never reaches it.
TEST_F(QueueTest, ATaskThatThrowsEndsInItsFailureStep) {
  const DWORD uiThread = ::GetCurrentThreadId();
  std::vector<std::wstring> told;
  bool onUiThread = true;
  auto failed = [&](const std::wstring& what) {
    onUiThread = onUiThread && ::GetCurrentThreadId() == uiThread;
    told.push_back(what);
  };
  std::atomic<int> ended{0};
  startTask(queue, [&] { ++ended; }, failed);
  startTask(queue, [&] { ++ended; throw std::runtime_error("disk \xe6\xbb\xa1"); }, failed);
  startTask(queue, [&] { ++ended; throw std::bad_alloc(); }, failed);
  for (int i = 0; i < 500 && (ended < 3 || told.size() < 2); ++i) pump(std::chrono::milliseconds(10));
  pump(std::chrono::milliseconds(50));
  std::sort(told.begin(), told.end());
  std::vector<std::wstring> expected{L"disk 满", kOutOfMemoryText};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(told, expected);
  EXPECT_TRUE(onUiThread);
  EXPECT_TRUE(failures.empty());
}

TEST(AboutAndHelpTexts, HostOfThePublishersAddress) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"https://tazu.example/ravelmoss/", L"tazu.example"},
      {L"https://tazu.example", L"tazu.example"},
      {L"http://www.tazu.example:8080/a?b#c", L"www.tazu.example"},
      {L"https://user:pw@tazu.example/x", L"tazu.example"},
      {L"https://[2001:db8::1]:443/x", L"[2001:db8::1]"},
      {L"tazu.example/tools", L"tazu.example"},
  };
  for (auto [url, host] : cases) EXPECT_EQ(hostOf(url), host) << narrow(url);
  EXPECT_EQ(aboutLinkText(L"https://tazu.example/ravelmoss/"), L"官网：tazu.example（更多免费小工具）");
}

TEST(AboutAndHelpTexts, EveryLineBreakBecomesCrLf) {
  EXPECT_EQ(withCrLf(L"a\nb\n\nc"), L"a\r\nb\r\n\r\nc");
  EXPECT_EQ(withCrLf(L"a\r\nb\rc\n"), L"a\r\nb\r\nc\r\n");
  EXPECT_EQ(withCrLf(L""), L"");
}

// The arguments the started program sees are the ones given, whatever
// their spaces, quotes and backslashes.
TEST(StartProgram, TheSystemsParserGivesTheArgumentsBack) {
  const std::wstring args[] = {L"C:\\A B\\", L"say \"hi\"", L"a\\\"b", L"", L"url.dll,FileProtocolHandler",
                               L"C:\\no\\spaces\\", L"tab\there"};
  std::wstring line = commandLineOf(L"prog.exe", std::vector<std::wstring>(std::begin(args), std::end(args)));
  int count = 0;
  LPWSTR* parsed = ::CommandLineToArgvW(line.c_str(), &count);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(count, 8);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(std::wstring(parsed[i + 1]), args[i]) << i;
  ::LocalFree(parsed);
}

}  // namespace
}  // namespace ravel
