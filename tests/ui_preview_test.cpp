// The file list of a row ("查看文件…") in the real window: the same rows
// as the console's preview of the same category, with the same sizes and
// reasons; the keys that open and close it; its own "清理此项".
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <nlohmann/json.hpp>

#include "common/fmt_size.h"
#include "settings/process_settings.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_tree.h"
#include "tests/ui_window_fixture.h"
#include "ui/app/startup.h"
#include "ui/dialogs/modal_loop.h"
#include "ui/dialogs/preview_dialog.h"
#include "ui/flows/row_commands.h"
#include "ui/texts/glance_texts.h"
#include "win/utf.h"

namespace ravel {
namespace {

using nlohmann::json;

class PreviewTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    installProcessSettings(&settings);  // the recent-files guard is on, as in the console
    wireCommands(state);
    recordMessages();
    answer = IDNO;
    tree.file(L"Temp\\a.tmp", "alpha");
    tree.file(L"Temp\\sub\\b.tmp", "bravo bravo");
    tree.file(L"Temp\\中文 目录\\报告.docx", "charlie");
    tree.file(L"Temp\\fresh.tmp", "recent", test::hoursAgo(2));
    open();
  }
  void TearDown() override {
    ASSERT_TRUE(pumpUntil([this] { return !state.busy; })) << "a task outlived the test";
    MainWindowTest::TearDown();
    installProcessSettings(nullptr);
  }

  Category& usertemp() { return *state.cats[row("usertemp")]; }

  // Path → "size|处理方式", as the dialog's list shows them.
  static std::map<std::wstring, std::wstring> shownRows(HWND dialog) {
    HWND list = ::GetDlgItem(dialog, kPreviewListId);
    std::map<std::wstring, std::wstring> rows;
    for (int i = 0; i < ListView_GetItemCount(list); ++i)
      rows[itemText(list, i, 0)] = itemText(list, i, 1) + L"|" + itemText(list, i, 3);
    return rows;
  }

  test::ScopedEnv temp{L"TEMP", tree.path(L"Temp")};
};

TEST_F(PreviewTest, ListsWhatTheConsolePreviewListsWithTheSameSizesAndReasons) {
  HWND dialog = openRowFiles(state, usertemp(), window);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(textOf(dialog), L"文件列表 · 用户临时文件");
  EXPECT_FALSE(::IsWindowEnabled(window));
  ASSERT_TRUE(pumpUntil([&] { return previewComplete(dialog); }));

  test::ProgramResult console = test::runProgram(L"ravelmoss-cli.exe", {L"preview", L"usertemp", L"--json"});
  ASSERT_EQ(console.exitCode, 0) << console.err;
  std::map<std::wstring, std::wstring> expected;
  for (const json& entry : json::parse(console.out)) {
    const std::string action = entry["action"];
    const PreviewAction shown = action == "stage"    ? PreviewAction::stage
                                : action == "delete" ? PreviewAction::remove
                                : entry["reason"] == "recent" ? PreviewAction::recent
                                                              : PreviewAction::unreadable;
    expected[widen(entry["path"].get<std::string>())] =
        (entry.contains("size") ? fmtSize(entry["size"].get<int64_t>()) : L"") + L"|" + previewActionText(shown);
  }
  EXPECT_EQ(expected.size(), 4u);
  EXPECT_EQ(shownRows(dialog), expected);

  HWND list = ::GetDlgItem(dialog, kPreviewListId);
  EXPECT_EQ(columnTitles(list), (std::vector<std::wstring>{L"路径", L"大小", L"修改时间", L"处理方式"}));
  HWND summary = ::FindWindowExW(dialog, nullptr, WC_STATICW, nullptr);
  EXPECT_EQ(textOf(summary), L"共 3 个文件 · 23 B（跳过 1 个：24 小时内修改过 1 个）");

  // Esc closes it, and the main window comes back.
  MSG esc{list, WM_KEYDOWN, VK_ESCAPE, 1};
  EXPECT_TRUE(handleModalKeys(dialog, esc));
  pump();
  EXPECT_FALSE(::IsWindow(dialog));
  EXPECT_TRUE(::IsWindowEnabled(window));
}

// Ctrl+Enter on the current row opens that row's list; the dialog's own
// loop runs until something closes it, here a timer.
TEST_F(PreviewTest, CtrlEnterOnARowOpensItsList) {
  static std::wstring seenTitle;
  seenTitle.clear();
  ::SetFocus(state.catTable);
  ListView_SetItemState(state.catTable, row("usertemp"), LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  BYTE keys[256] = {};
  ASSERT_TRUE(::GetKeyboardState(keys));
  keys[VK_CONTROL] = 0x80;
  ASSERT_TRUE(::SetKeyboardState(keys));
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR, DWORD) {
    if (HWND d = ::FindWindowW(L"RavelmossPreviewDialog", nullptr)) {
      seenTitle = textOf(d);
      ::PostMessageW(d, WM_CLOSE, 0, 0);
    }
  });
  MSG msg{state.catTable, WM_KEYDOWN, VK_RETURN, 1};
  EXPECT_TRUE(handleMainWindowKeys(state, msg));  // returns once the list has closed
  ::KillTimer(nullptr, timer);
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
  EXPECT_EQ(seenTitle, L"文件列表 · 用户临时文件");
  EXPECT_TRUE(messages.empty());  // Enter alone would have asked to clean the row
  EXPECT_TRUE(::IsWindowEnabled(window));
}

// "清理此项" asks its own question over the list; declined, the list stays;
// accepted, the clean starts and the list, now out of date, goes.
TEST_F(PreviewTest, CleanThisRowAsksAndClosesTheListOnceTheCleanStarts) {
  scanned("usertemp", 23, 3);
  HWND dialog = openRowFiles(state, usertemp(), window);
  ASSERT_TRUE(dialog);
  HWND clean = ::GetDlgItem(dialog, kPreviewCleanButtonId);
  EXPECT_EQ(textOf(clean), L"清理此项");
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kPreviewCleanButtonId, BN_CLICKED), reinterpret_cast<LPARAM>(clean));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, L"清理此项");
  EXPECT_TRUE(::IsWindow(dialog));
  EXPECT_FALSE(state.busy);

  answer = IDYES;
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kPreviewCleanButtonId, BN_CLICKED), reinterpret_cast<LPARAM>(clean));
  EXPECT_FALSE(::IsWindow(dialog));
  EXPECT_TRUE(state.busy);
  ASSERT_TRUE(pumpUntil([&] { return !state.busy && messages.size() == 3; }));
  EXPECT_EQ(messages[2].title, L"清理报告");
  EXPECT_FALSE(test::pathExists(tree.path(L"Temp\\a.tmp")));
}

}  // namespace
}  // namespace ravel
