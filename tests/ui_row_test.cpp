// The commands on the category table's current row, in the real main
// window: activating a row (double-click, Enter) and the two context-menu
// items, with message boxes and process starts answered by the tests.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "tests/support/temp_tree.h"
#include "tests/ui_window_fixture.h"
#include "ui/app/main_window.h"
#include "ui/state/commands.h"
#include "ui/state/start_program.h"
#include "ui/state/status.h"
#include "win/command_line.h"

namespace ravel {
namespace {

struct Started {
  std::wstring program, argument;
};

class RowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    wireCommands(state);
    recordMessages();
    answer = IDNO;  // nothing is cleaned unless a test says so
    state.startedProgram = [this](const std::wstring& program, const std::vector<std::wstring>& args, bool) {
      started.push_back({program, args.size() == 1 ? args[0] : std::to_wstring(args.size()) + L" arguments"});
      return true;
    };
    open();
  }

  // Makes `id` the table's current row, as a click on it would.
  void current(std::string_view id) {
    ::SetFocus(state.catTable);
    ListView_SetItemState(state.catTable, row(id), LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  }
  void doubleClick(std::string_view id) {
    RECT r{};
    ASSERT_TRUE(ListView_GetItemRect(state.catTable, row(id), &r, LVIR_LABEL));
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageW(state.catTable, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(state.catTable, WM_LBUTTONUP, 0, at);
    ::SendMessageW(state.catTable, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::SendMessageW(state.catTable, WM_LBUTTONUP, 0, at);
    pump();
  }
  // Enter on the table, through the window's own key handling.
  void pressEnter() {
    MSG msg{state.catTable, WM_KEYDOWN, VK_RETURN, 1};
    if (!handleMainWindowKeys(state, msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    pump();
  }

  test::ScopedEnv temp{L"TEMP", tree.path(L"Temp")};
  std::vector<Started> started;
};

TEST_F(RowTest, ARowWithNothingAnswersThatItHasNothing) {
  scanned("usertemp", 0, 0);
  doubleClick("usertemp");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, L"清理此项");
  EXPECT_EQ(messages[0].text, L"「用户临时文件」现在没有可清理的内容。");
  EXPECT_EQ(messages[0].style, UINT(MB_OK | MB_ICONINFORMATION));
  EXPECT_FALSE(state.busy);
}

// The recycle bin holds the user's own files: deleted for good, and the
// question defaults to No.
TEST_F(RowTest, EnterAsksWithTheRecycleBinNote) {
  scanned("recycle", 2048, 3);
  current("recycle");
  pressEnter();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, L"清理此项");
  EXPECT_EQ(messages[0].text, L"只清理「回收站」，约 2.0 KB（3 个文件）。\n\n这类文件永久删除，不能恢复。\n\n继续吗？");
  EXPECT_EQ(messages[0].style, UINT(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
  EXPECT_FALSE(state.busy);  // answered No
}

TEST_F(RowTest, CleanThisOneAsksEvenWithConfirmationOffAndCleansOnlyIt) {
  settings.ConfirmClean = false;
  tree.file(L"Temp\\old.tmp", std::string(1000, 'x'));
  scanned("usertemp", 1000, 1);
  scanned("chrome", 500, 2);
  current("usertemp");
  runCommand(state, cmdCleanRow);  // "清理此项" in the context menu
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text,
            L"只清理「用户临时文件」，约 1000 B（1 个文件）。\n\n文件会先移入暂存区，保留 7 天，可恢复。\n\n继续吗？");
  EXPECT_FALSE(state.busy);

  answer = IDYES;
  runCommand(state, cmdCleanRow);
  EXPECT_TRUE(state.busy);
  ASSERT_TRUE(pumpUntil([&] { return messages.size() == 3 && !state.busy; }));
  EXPECT_EQ(messages[2].title, L"清理报告");
  EXPECT_NE(messages[2].text.find(L"用户临时文件：移入暂存区 1000 B（1 个文件，7 天后或彻底删除后释放）"), std::wstring::npos);
  EXPECT_EQ(messages[2].text.find(L"Chrome"), std::wstring::npos);
  EXPECT_FALSE(test::pathExists(tree.path(L"Temp\\old.tmp")));
}

TEST_F(RowTest, WhileBusyCleaningARowDoesNothingButOpeningItsFolderWorks) {
  scanned("usertemp", 1000, 1);
  tree.dir(L"Temp");
  setBusy(state, true);
  current("usertemp");
  runCommand(state, cmdCleanRow);
  pressEnter();
  EXPECT_TRUE(messages.empty());
  runCommand(state, cmdOpenRowLocation);
  ASSERT_TRUE(pumpUntil([&] { return !started.empty(); }));
  EXPECT_EQ(started[0].program, L"explorer.exe");
  EXPECT_EQ(started[0].argument, tree.path(L"Temp"));
  setBusy(state, false);
}

TEST_F(RowTest, OpenLocationStartsExplorerOrSaysThereIsNoFolder) {
  current("recycle");  // the recycle bin opens even when empty
  runCommand(state, cmdOpenRowLocation);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].argument, L"shell:RecycleBinFolder");

  current("usertemp");  // TEMP names a folder that does not exist
  runCommand(state, cmdOpenRowLocation);
  ASSERT_TRUE(pumpUntil([&] { return !messages.empty(); }));
  EXPECT_EQ(messages[0].title, L"打开文件位置");
  EXPECT_EQ(messages[0].text, L"「用户临时文件」的文件夹现在不存在（没有可清理内容时很常见）。");
  EXPECT_EQ(messages[0].style, UINT(MB_OK | MB_ICONINFORMATION));
  EXPECT_EQ(started.size(), 1u);

  ListView_SetItemState(state.catTable, -1, 0, LVIS_FOCUSED | LVIS_SELECTED);  // no current row
  runCommand(state, cmdOpenRowLocation);
  runCommand(state, cmdCleanRow);
  pump();
  EXPECT_EQ(started.size(), 1u);
  EXPECT_EQ(messages.size(), 1u);
}

TEST(StartProgram, TheArgumentIsQuotedByTheUsualRules) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"shell:RecycleBinFolder", L"explorer.exe shell:RecycleBinFolder"},
      {L"C:\\Users\\张三\\AppData\\Local\\Temp", L"explorer.exe C:\\Users\\张三\\AppData\\Local\\Temp"},
      {L"C:\\Program Files\\x", L"explorer.exe \"C:\\Program Files\\x\""},
      {L"C:\\a b\\", L"explorer.exe \"C:\\a b\\\\\""},
      {L"say \"hi\"", L"explorer.exe \"say \\\"hi\\\"\""},
      {L"", L"explorer.exe \"\""},
  };
  for (auto [argument, expected] : cases) EXPECT_EQ(commandLineOf(L"explorer.exe", {argument}), expected);
}

}  // namespace
}  // namespace ravel
