// The staging area dialog, opened over the real main window on the virtual
// display: what it lists, restore and delete-for-good with their boxes, the
// buttons while a task runs, the keys, and batches a clean is still writing.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "data/data_folder.h"
#include "staging/manifest.h"
#include "staging/running_batch.h"
#include "staging/staging_ops.h"
#include "tests/support/staged_batch.h"
#include "tests/support/temp_tree.h"
#include "tests/ui_window_fixture.h"
#include "ui/dialogs/staging_dialog.h"
#include "ui/texts/texts.h"

namespace ravel {
namespace {

class StagingDialogTest : public MainWindowTest {
 protected:
  // A restore writes only where a staged category cleans: the originals
  // lie in the user's temporary folder.
  test::ScopedEnv temp{L"TEMP", tree.path(L"orig")};

  void SetUp() override {
    MainWindowTest::SetUp();
    recordMessages();
    open();
  }
  void TearDown() override {
    if (dialog && ::IsWindow(dialog)) ::SendMessageW(dialog, WM_CLOSE, 0, 0);
    MainWindowTest::TearDown();
  }

  // Opens the dialog and waits for its batches.
  void openDialog() {
    dialog = openStaging(state, window);
    ASSERT_TRUE(dialog);
    table = ::GetDlgItem(dialog, kBatchTableId);
    summary = ::FindWindowExW(dialog, nullptr, WC_STATICW, nullptr);
    restore = ::GetDlgItem(dialog, kRestoreButtonId);
    purge = ::GetDlgItem(dialog, kPurgeButtonId);
    close = ::GetDlgItem(dialog, kCloseButtonId);
    ASSERT_TRUE(table && summary && restore && purge && close);
    ASSERT_TRUE(pumpDialogUntil([&] { return !textOf(summary).empty(); }));
  }

  // Pumps as the dialog's own loop does, with its keys.
  template <typename Condition>
  bool pumpDialogUntil(Condition done, int timeoutMs = 30000) {
    return pumpUntil(done, timeoutMs, [this](MSG& msg) { return handleStagingKeys(dialog, msg); });
  }
  void press(HWND target, UINT key) {
    ::PostMessageW(target, WM_KEYDOWN, key, 1);
    ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    pumpDialogUntil([] { return false; }, 100);
  }
  void click(HWND button) { ::SendMessageW(button, BM_CLICK, 0, 0); }

  HWND dialog = nullptr, table = nullptr, summary = nullptr, restore = nullptr, purge = nullptr, close = nullptr;
};

TEST_F(StagingDialogTest, ListsEveryBatchNewestFirstWithItsCells) {
  batchManifest older;
  older.ID = L"20250307-090503";
  older.CreatedAt = *parseRfc3339("2025-03-07T09:05:03.75+08:00");
  older.Entries = {{L"C:\\Users\\张三\\AppData\\Local\\Temp\\报告 草稿.tmp", stagedPathFor(older.ID, 0), 1536},
                   {L"D:\\缓存\\a.bin", stagedPathFor(older.ID, 1), 1024},
                   {L"C:\\Temp\\b.bin", stagedPathFor(older.ID, 2), 0}};
  batchManifest newer;
  newer.ID = L"20250307-090504";
  newer.CreatedAt = *parseRfc3339("2025-03-07T09:05:04+08:00");
  newer.Entries = {{L"D:\\x.tmp", stagedPathFor(newer.ID, 0), 3 * 1048576}};
  ASSERT_FALSE(saveManifest(older));
  ASSERT_FALSE(saveManifest(newer));

  openDialog();
  EXPECT_EQ(textOf(dialog), L"暂存区");
  EXPECT_EQ(textOf(summary), L"共 2 批 · 4 个文件 · 占用 3.0 MB（超过 7 天的批次会在启动时自动彻底删除）");
  EXPECT_EQ(columnTitles(table), (std::vector<std::wstring>{L"批次时间", L"大小", L"文件数", L"所在盘"}));
  ASSERT_EQ(ListView_GetItemCount(table), 2);
  // The time as the manifest records it (+08:00), whatever this machine's zone.
  const wchar_t* cells[2][4] = {{L"2025-03-07 09:05:04", L"3.0 MB", L"1", L"D:"},
                                {L"2025-03-07 09:05:03", L"2.5 KB", L"3", L"C:、D:"}};
  for (int r = 0; r < 2; ++r) {
    for (int col = 0; col < 4; ++col) EXPECT_EQ(itemText(table, r, col), cells[r][col]) << r << "," << col;
    EXPECT_FALSE(itemChecked(table, r));
  }

  // Placed 680 x 460 over the main window, which it disables; no default
  // button; the table has the focus.
  RECT box{}, owner{};
  ::GetWindowRect(dialog, &box);
  ::GetWindowRect(window, &owner);
  EXPECT_EQ(box.right - box.left, 680);
  EXPECT_EQ(box.bottom - box.top, 460);
  EXPECT_EQ(box.left, owner.left + (owner.right - owner.left - 680) / 2);
  EXPECT_FALSE(::IsWindowEnabled(window));
  for (HWND b : {restore, purge, close}) EXPECT_FALSE(::GetWindowLongPtrW(b, GWL_STYLE) & BS_DEFPUSHBUTTON);
  EXPECT_EQ(textOf(restore), L"恢复所选");
  EXPECT_EQ(textOf(purge), L"彻底删除所选");
  EXPECT_EQ(textOf(close), L"关闭");

  // Ticking changes no text; Space ticks the current row; Tab leaves the
  // table for the buttons.
  const std::wstring before = textOf(summary);
  clickCheckBox(table, 1);
  EXPECT_TRUE(itemChecked(table, 1));
  EXPECT_EQ(textOf(summary), before);
  ::SetFocus(table);
  ListView_SetItemState(table, 0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  press(table, VK_SPACE);
  EXPECT_TRUE(itemChecked(table, 0));
  press(table, VK_TAB);
  EXPECT_EQ(::GetFocus(), restore);

  // Esc closes it and gives the main window back.
  press(restore, VK_ESCAPE);
  EXPECT_FALSE(::IsWindow(dialog));
  EXPECT_TRUE(::IsWindowEnabled(window));
  EXPECT_TRUE(messages.empty());
}

TEST_F(StagingDialogTest, WithNoBatchTheTableIsEmptyAndTheButtonsSaySo) {
  openDialog();
  EXPECT_EQ(ListView_GetItemCount(table), 0);
  EXPECT_EQ(textOf(summary), L"共 0 批 · 0 个文件 · 占用 0 B（超过 7 天的批次会在启动时自动彻底删除）");
  click(restore);
  click(purge);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].title, L"恢复");
  EXPECT_EQ(messages[0].text, L"请先勾选或选中要恢复的批次。");
  EXPECT_EQ(messages[0].style, UINT(MB_OK | MB_ICONINFORMATION));
  EXPECT_EQ(messages[1].title, L"彻底删除");
  EXPECT_EQ(messages[1].text, L"请先勾选或选中要彻底删除的批次。");
  EXPECT_EQ(messages[1].style, UINT(MB_OK | MB_ICONINFORMATION));
  EXPECT_TRUE(::IsWindowEnabled(restore));
  click(close);
  EXPECT_FALSE(::IsWindow(dialog));
}

TEST_F(StagingDialogTest, RestoreWorksInTheBackgroundAndReportsItsCounts) {
  const std::wstring a = tree.path(L"orig\\中文 目录\\a.txt"), b = tree.path(L"orig\\b.txt");
  test::stageBatch(L"20261215-100000", "2026-12-15T10:00:00+08:00", {{a, "alpha"}, {b, "bravo"}});
  const std::wstring kept = tree.path(L"orig\\c.txt");
  test::stageBatch(L"20261215-110000", "2026-12-15T11:00:00+08:00", {{kept, "charlie"}});
  openDialog();
  ASSERT_EQ(ListView_GetItemCount(table), 2);
  clickCheckBox(table, 1);  // the older batch
  clickCheckBox(table, 0);
  clickCheckBox(table, 0);  // and the newer one unticked again

  click(restore);
  // The task runs; its result waits for the UI thread. Meanwhile only
  // "关闭" is enabled.
  EXPECT_FALSE(::IsWindowEnabled(restore));
  EXPECT_FALSE(::IsWindowEnabled(purge));
  EXPECT_TRUE(::IsWindowEnabled(close));
  EXPECT_TRUE(messages.empty());

  ASSERT_TRUE(pumpDialogUntil([&] { return !messages.empty(); }));
  EXPECT_EQ(messages[0].title, L"恢复完成");
  EXPECT_EQ(messages[0].text, L"已恢复 2 个文件，跳过 0 个。");
  EXPECT_EQ(messages[0].style, UINT(MB_OK | MB_ICONINFORMATION));
  EXPECT_TRUE(::IsWindowEnabled(restore));
  EXPECT_TRUE(::IsWindowEnabled(purge));
  EXPECT_EQ(test::readFile(a), "alpha");
  EXPECT_EQ(test::readFile(b), "bravo");
  EXPECT_FALSE(test::pathExists(kept));
  ASSERT_EQ(ListView_GetItemCount(table), 1);
  EXPECT_EQ(itemText(table, 0, 0), L"2026-12-15 11:00:00");
  EXPECT_FALSE(itemChecked(table, 0));
  EXPECT_EQ(textOf(summary), L"共 1 批 · 1 个文件 · 占用 7 B（超过 7 天的批次会在启动时自动彻底删除）");
  // The main window's texts stay as they were.
  EXPECT_EQ(textOf(state.statusLabel), L"尚未扫描，点「开始扫描」");
}

// With no batch ticked, the buttons act on the highlighted one.
TEST_F(StagingDialogTest, WithNothingTickedTheHighlightedBatchIsTheOne) {
  const std::wstring a = tree.path(L"orig\\a.txt");
  test::stageBatch(L"20261215-100000", "2026-12-15T10:00:00+08:00", {{a, "alpha"}});
  test::stageBatch(L"20261215-110000", "2026-12-15T11:00:00+08:00", {{tree.path(L"orig\\b.txt"), "bravo!"}});
  openDialog();
  ::SetFocus(table);
  press(table, VK_END);  // the older batch, highlighted
  answer = IDNO;
  click(purge);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, L"确定彻底删除所选的 1 个批次吗？\n共 1 个文件（5 B）将永久删除，不可恢复。");
  click(restore);
  ASSERT_TRUE(pumpDialogUntil([&] { return messages.size() == 2; }));
  EXPECT_EQ(messages[1].text, L"已恢复 1 个文件，跳过 0 个。");
  EXPECT_EQ(test::readFile(a), "alpha");
  EXPECT_EQ(ListView_GetItemCount(table), 1);
}

TEST_F(StagingDialogTest, ARestoreIntoOccupiedPlacesKeepsTheBatch) {
  const std::wstring a = tree.path(L"orig\\a.txt");
  test::stageBatch(L"20261215-100000", "2026-12-15T10:00:00+08:00", {{a, "alpha"}});
  test::writeFile(a, "someone else's");
  openDialog();
  clickCheckBox(table, 0);
  click(restore);
  ASSERT_TRUE(pumpDialogUntil([&] { return !messages.empty(); }));
  EXPECT_EQ(messages[0].text, L"已恢复 0 个文件，跳过 1 个：原位置已有文件 1 个。");
  EXPECT_EQ(test::readFile(a), "someone else's");
  ASSERT_EQ(ListView_GetItemCount(table), 1);
  EXPECT_EQ(itemText(table, 0, 2), L"1");
  EXPECT_FALSE(itemChecked(table, 0));
}

TEST_F(StagingDialogTest, PurgeAsksFirstAndNoChangesNothing) {
  const std::wstring a = tree.path(L"orig\\a.txt"), b = tree.path(L"orig\\b.txt");
  batchManifest batch = test::stageBatch(L"20261215-100000", "2026-12-15T10:00:00+08:00", {{a, std::string(1536, 'a')}, {b, "b"}});
  test::stageBatch(L"20261215-110000", "2026-12-15T11:00:00+08:00", {{tree.path(L"orig\\c.txt"), "c"}});
  openDialog();
  clickCheckBox(table, 1);

  answer = IDNO;
  click(purge);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, L"彻底删除");
  EXPECT_EQ(messages[0].text, L"确定彻底删除所选的 1 个批次吗？\n共 2 个文件（1.5 KB）将永久删除，不可恢复。");
  EXPECT_EQ(messages[0].style, UINT(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));  // No unless chosen
  pumpDialogUntil([] { return false; }, 300);
  EXPECT_TRUE(::IsWindowEnabled(purge));
  EXPECT_TRUE(itemChecked(table, 1));
  EXPECT_FALSE(itemChecked(table, 0));
  EXPECT_EQ(ListView_GetItemCount(table), 2);
  EXPECT_TRUE(test::pathExists(batch.Entries[0].Staged));

  answer = IDYES;
  click(purge);
  EXPECT_FALSE(::IsWindowEnabled(purge));
  ASSERT_TRUE(pumpDialogUntil([&] { return ListView_GetItemCount(table) == 1; }));
  ASSERT_TRUE(pumpDialogUntil([&] { return ::IsWindowEnabled(purge) != FALSE; }));
  EXPECT_EQ(itemText(table, 0, 0), L"2026-12-15 11:00:00");
  EXPECT_FALSE(test::pathExists(batch.Entries[0].Staged));
  EXPECT_FALSE(test::pathExists(batchStagingDir(batch.ID)));
  EXPECT_FALSE(test::pathExists(manifestPath(batch.ID)));
  EXPECT_EQ(messages.size(), 2u);  // no message after a purge
}

// A quick load is in before the dialog shows; a slow one shows that it is
// reading, and the batches follow.
TEST_F(StagingDialogTest, FillsBeforeShowingUnlessTheLoadIsSlow) {
  test::stageBatch(L"20261215-100000", "2026-12-15T10:00:00+08:00", {{tree.path(L"orig\\a.txt"), "a"}});
  const std::wstring filled = L"共 1 批 · 1 个文件 · 占用 1 B（超过 7 天的批次会在启动时自动彻底删除）";

  dialog = openStaging(state, window);  // no message is pumped before the checks
  ASSERT_TRUE(dialog);
  EXPECT_EQ(textOf(::FindWindowExW(dialog, nullptr, WC_STATICW, nullptr)), filled);
  EXPECT_EQ(ListView_GetItemCount(::GetDlgItem(dialog, kBatchTableId)), 1);
  ::SendMessageW(dialog, WM_CLOSE, 0, 0);

  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  state.stagingLoading = [release] { ::WaitForSingleObject(release, 10000); };
  dialog = openStaging(state, window);
  ASSERT_TRUE(dialog);
  HWND shownSummary = ::FindWindowExW(dialog, nullptr, WC_STATICW, nullptr);
  EXPECT_TRUE(::IsWindowVisible(dialog));
  EXPECT_EQ(textOf(shownSummary), L"正在读取暂存区…");
  EXPECT_EQ(ListView_GetItemCount(::GetDlgItem(dialog, kBatchTableId)), 0);
  ::SetEvent(release);
  EXPECT_TRUE(pumpDialogUntil([&] { return textOf(shownSummary) == filled; }));
  EXPECT_EQ(ListView_GetItemCount(::GetDlgItem(dialog, kBatchTableId)), 1);
  state.stagingLoading = nullptr;
  ::CloseHandle(release);
}

TEST_F(StagingDialogTest, ABatchThatACleanIsStillWritingIsNotOffered) {
  test::stageBatch(L"20261215-100000", "2026-12-15T10:00:00+08:00", {{tree.path(L"orig\\a.txt"), "a"}});
  test::stageBatch(L"20261215-110000", "2026-12-15T11:00:00+08:00", {{tree.path(L"orig\\b.txt"), "bb"}});
  RunningBatchMark running = markBatchRunning(L"20261215-110000");
  ASSERT_TRUE(running);
  openDialog();
  ASSERT_EQ(ListView_GetItemCount(table), 1);
  EXPECT_EQ(itemText(table, 0, 0), L"2026-12-15 10:00:00");
  EXPECT_EQ(textOf(summary), L"共 1 批 · 1 个文件 · 占用 1 B（超过 7 天的批次会在启动时自动彻底删除）");
}

TEST_F(StagingDialogTest, ARestoreThatEndsAfterTheDialogClosedStillReports) {
  const std::wstring a = tree.path(L"orig\\a.txt");
  test::stageBatch(L"20261215-100000", "2026-12-15T10:00:00+08:00", {{a, "alpha"}});
  openDialog();
  clickCheckBox(table, 0);
  click(restore);
  click(close);
  EXPECT_FALSE(::IsWindow(dialog));
  ASSERT_TRUE(pumpUntil([&] { return !messages.empty(); }));
  EXPECT_EQ(messages[0].text, L"已恢复 1 个文件，跳过 0 个。");
  EXPECT_EQ(test::readFile(a), "alpha");
}

}  // namespace
}  // namespace ravel
