// The rule rows of the main window and the "设置" menu's rules import and
// exclusions dialog, in the real window: rows after the twelve with their
// groups, never ticked by a scan or "智能清理", the Warning asked first, a
// clean of a rule row, the administrator's AllowRules=0, an import that is
// refused or replaces the rows, and the exclusions saved only on "确定".
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <nlohmann/json.hpp>

#include "engine/exclusions.h"
#include "fs/canonical_path.h"
#include "rules/rules_in_use.h"
#include "settings/process_policy.h"
#include "tests/support/temp_tree.h"
#include "tests/ui_window_fixture.h"
#include "ui/dialogs/exclusions_dialog.h"
#include "ui/dialogs/preview_dialog.h"
#include "ui/flows/row_commands.h"
#include "ui/state/commands.h"
#include "ui/state/main_view.h"
#include "win/utf.h"

namespace ravel {
namespace {

// Demo Chat and Demo Editor are detected by their folders, Demo Tool by
// having no detection key; Absent App is not detected and Registry Only
// has nothing a clean may do: neither becomes a row.
constexpr char kRules[] =
    "[Demo Chat *]\r\nLangSecRef=3022\r\nDetectFile=%LocalAppData%\\DemoChat\r\nWarning=Logs you out of Demo Chat.\r\n"
    "FileKey1=%LocalAppData%\\DemoChat\\Cache|*.*|RECURSE\r\n\r\n"
    "[Absent App *]\r\nLangSecRef=3021\r\nDetectFile=%LocalAppData%\\NoSuchApp\r\nFileKey1=%LocalAppData%\\NoSuchApp|*.*\r\n\r\n"
    "[Demo Editor *]\r\nSection=开发工具\r\nDetectFile=%LocalAppData%\\DemoEditor\r\n"
    "FileKey1=%LocalAppData%\\DemoEditor\\logs|*.log\r\n\r\n"
    "[Registry Only *]\r\nRegKey1=HKCU\\Software\\Demo\r\n\r\n"
    "[Demo Tool *]\r\nLangSecRef=9999\r\nFileKey1=%LocalAppData%\\DemoTool|*.tmp\r\n";

class RulesWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    wireCommands(state);
    recordMessages();
    answer = IDNO;
    tree.file(L"profile\\AppData\\Local\\DemoChat\\Cache\\a.bin", "aaaa");
    tree.file(L"profile\\AppData\\Local\\DemoChat\\Cache\\sub\\b.bin", "bb");
    tree.file(L"profile\\AppData\\Local\\DemoEditor\\logs\\x.log", "12345");
    tree.file(L"profile\\AppData\\Local\\DemoEditor\\logs\\keep.txt", "keep");
    tree.file(L"profile\\AppData\\Local\\DemoTool\\t.tmp", "t");
    test::writeFile(rulesFile(), kRules);
  }
  void TearDown() override {
    installProcessPolicy(Policy{});
    useExclusions(nullptr);
    MainWindowTest::TearDown();
  }

  // The rows as the window program starts with them.
  void loadRows() {
    RuleSet rules;
    state.cats = categoriesAndRules(rules);
  }
  std::wstring rulesFile() const { return tree.path(L"profile\\AppData\\Local\\Ravelmoss\\winapp2.ini"); }
  int ruleRows() const { return static_cast<int>(state.cats.size()) - 16; }
  HMENU settingsMenu() const { return ::GetSubMenu(::GetMenu(window), 1); }

  // The profile the rules are bounded to, with the data folder in it.
  test::ScopedEnv profile{L"USERPROFILE", tree.path(L"profile")};
  test::ScopedEnv local{L"LOCALAPPDATA", tree.path(L"profile\\AppData\\Local")};
  test::ScopedEnv temp{L"TEMP", tree.path(L"Temp")};
};

TEST_F(RulesWindowTest, RuleRowsFollowTheTwelveWithTheirGroupsAndNothingTicksThem) {
  loadRows();
  open();
  const wchar_t* rows[3][3] = {{L"Demo Chat", L"暂存", L"网络"},
                               {L"Demo Editor", L"暂存", L"开发工具"},
                               {L"Demo Tool", L"暂存", L"其他"}};
  ASSERT_EQ(ListView_GetItemCount(state.catTable), 19);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(itemText(state.catTable, 16 + r, 0), rows[r][0]);
    EXPECT_EQ(itemText(state.catTable, 16 + r, 3), rows[r][1]);
    EXPECT_EQ(itemText(state.catTable, 16 + r, 4), rows[r][2]);
    EXPECT_FALSE(itemChecked(state.catTable, 16 + r));
  }
  EXPECT_EQ(state.cats[16]->ID, "winapp2:Demo Chat");

  // Found by a scan, they stay unticked, and "智能清理" leaves them so
  // while it ticks the recommended categories.
  for (auto id : {"winapp2:Demo Chat", "winapp2:Demo Editor", "winapp2:Demo Tool", "usertemp"}) scanned(id, 4096, 2);
  state.scanned = true;
  runCommand(state, cmdSmartClean);
  pump();
  EXPECT_TRUE(itemChecked(state.catTable, row("usertemp")));
  for (int r = 16; r < 19; ++r) EXPECT_FALSE(itemChecked(state.catTable, r)) << r;
  EXPECT_TRUE(messages.empty());
}

TEST_F(RulesWindowTest, AWarningIsAskedBeforeTickingAndNoLeavesTheRowUnticked) {
  loadRows();
  open();
  scanned("winapp2:Demo Chat", 6, 2);
  scanned("winapp2:Demo Editor", 5, 1);
  refreshTable(state);
  const int chat = row("winapp2:Demo Chat");

  clickTick(chat);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, L"「Demo Chat」的提示：\n\nLogs you out of Demo Chat.\n\n仍要勾选吗？");
  EXPECT_EQ(messages[0].title, L"Demo Chat");
  EXPECT_EQ(messages[0].style, UINT(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
  EXPECT_FALSE(itemChecked(state.catTable, chat));
  EXPECT_FALSE(state.cats[chat]->Checked.load());

  answer = IDYES;
  clickTick(chat);
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_TRUE(itemChecked(state.catTable, chat));
  EXPECT_EQ(textOf(state.summaryLabel), L"已选 " + std::to_wstring(defaultTicks() + 1) + L" 类 · 可清理 6 B");

  // Unticking asks nothing, nor does ticking a row without a Warning.
  clickTick(chat);
  clickTick(row("winapp2:Demo Editor"));
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_FALSE(itemChecked(state.catTable, chat));
  EXPECT_TRUE(itemChecked(state.catTable, row("winapp2:Demo Editor")));
}

// "清理此项" on a rule row whose entry warns asks the warning first; No
// cleans nothing.
TEST_F(RulesWindowTest, CleaningARuleRowAsksItsWarningFirst) {
  loadRows();
  open();
  scanned("winapp2:Demo Chat", 6, 2);
  refreshTable(state);
  Category& chat = *state.cats[row("winapp2:Demo Chat")];
  cleanOne(state, &chat);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, L"「Demo Chat」的提示：\n\nLogs you out of Demo Chat.\n\n仍要清理吗？");
  EXPECT_EQ(messages[0].style, UINT(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
  EXPECT_FALSE(state.busy);
}

TEST_F(RulesWindowTest, ARuleRowIsScannedAndCleanedIntoTheStagingAreaWithItsReportLine) {
  loadRows();
  open();
  runCommand(state, cmdScan);
  ASSERT_TRUE(pumpUntil([&] { return state.scanned && !state.busy; }));
  const int editor = row("winapp2:Demo Editor");
  EXPECT_EQ(itemText(state.catTable, editor, 1), L"5 B");
  EXPECT_EQ(itemText(state.catTable, editor, 2), L"1");
  EXPECT_EQ(itemText(state.catTable, row("winapp2:Demo Chat"), 2), L"2");
  EXPECT_FALSE(itemChecked(state.catTable, editor));

  for (const auto& c : state.cats) c->Checked = false;
  refreshTable(state);
  clickTick(editor);
  answer = IDYES;  // the confirmation
  runCommand(state, cmdClean);
  ASSERT_TRUE(pumpUntil([&] { return messages.size() == 2 && !state.busy; }));
  EXPECT_EQ(messages[1].title, L"清理报告");
  EXPECT_NE(messages[1].text.find(L"Demo Editor：移入暂存区 5 B（1 个文件，7 天后或彻底删除后释放）"), std::wstring::npos)
      << narrow(messages[1].text);
  EXPECT_FALSE(test::pathExists(tree.path(L"profile\\AppData\\Local\\DemoEditor\\logs\\x.log")));
  EXPECT_TRUE(test::pathExists(tree.path(L"profile\\AppData\\Local\\DemoEditor\\logs\\keep.txt")));
  EXPECT_TRUE(test::pathExists(tree.path(L"profile\\AppData\\Local\\DemoChat\\Cache\\a.bin")));
  ASSERT_TRUE(pumpUntil([&] { return !state.busy; }));  // the rescan after the report
}

TEST_F(RulesWindowTest, OpenLocationOfARuleRowOpensTheFolderOfItsKey) {
  std::vector<std::wstring> opened;
  state.startedProgram = [&](const std::wstring&, const std::vector<std::wstring>& args, bool) {
    opened.push_back(args.empty() ? L"" : args[0]);
    return true;
  };
  loadRows();
  open();
  ::SetFocus(state.catTable);
  ListView_SetItemState(state.catTable, row("winapp2:Demo Editor"), LVIS_FOCUSED | LVIS_SELECTED,
                        LVIS_FOCUSED | LVIS_SELECTED);
  runCommand(state, cmdOpenRowLocation);
  ASSERT_TRUE(pumpUntil([&] { return !opened.empty(); }));
  EXPECT_EQ(opened[0], canonicalPath(tree.path(L"profile\\AppData\\Local\\DemoEditor\\logs")));
}

TEST_F(RulesWindowTest, WithRulesTurnedOffByPolicyThereAreNoRuleRowsAndNoImport) {
  Policy off;
  off.AllowRules = false;
  installProcessPolicy(off);
  loadRows();
  open();
  EXPECT_EQ(ListView_GetItemCount(state.catTable), 16);
  EXPECT_TRUE(::GetMenuState(settingsMenu(), cmdImportRules, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(::GetMenuState(settingsMenu(), cmdExclusions, MF_BYCOMMAND) & MF_GRAYED);
  int asked = 0;
  state.chooseFile = [&] {
    ++asked;
    return tree.file(L"other.ini", kRules);
  };
  runCommand(state, cmdImportRules);
  pump();
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(state.cats.size(), 16u);
}

TEST_F(RulesWindowTest, AnImportIsRefusedWithoutEntriesAndOtherwiseReplacesTheRuleRows) {
  loadRows();
  open();
  EXPECT_FALSE(::GetMenuState(settingsMenu(), cmdImportRules, MF_BYCOMMAND) & MF_GRAYED);
  std::wstring chosen;
  state.chooseFile = [&] { return chosen; };

  runCommand(state, cmdImportRules);  // the dialog cancelled
  pump();
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(state.busy);

  chosen = tree.file(L"empty.ini", "; only a comment\r\n");
  runCommand(state, cmdImportRules);
  ASSERT_TRUE(pumpUntil([&] { return !messages.empty(); }));
  EXPECT_EQ(messages[0].title, L"导入清理规则");
  EXPECT_EQ(messages[0].text, L"「" + chosen + L"」里没有清理规则，原有的规则保持不变。");
  EXPECT_EQ(test::readFile(rulesFile()), kRules);
  EXPECT_EQ(ruleRows(), 3);
  EXPECT_FALSE(state.busy);

  const char newRules[] =
      "[Demo Editor *]\r\nLangSecRef=3024\r\nDetectFile=%LocalAppData%\\DemoEditor\r\n"
      "FileKey1=%LocalAppData%\\DemoEditor\\logs|*.log\r\nFileKey2=%WinDir%\\Logs|*.log\r\n\r\n"
      "[Absent App *]\r\nDetectFile=%LocalAppData%\\NoSuchApp\r\nFileKey1=%LocalAppData%\\NoSuchApp|*.*\r\n";
  chosen = tree.file(L"new.ini", newRules);
  runCommand(state, cmdImportRules);
  EXPECT_TRUE(state.busy);  // the copy runs on a task, the buttons locked
  ASSERT_TRUE(pumpUntil([&] { return messages.size() == 2; }));
  // The key under the Windows folder is set aside, and the import says so.
  EXPECT_EQ(messages[1].text, L"已导入 2 条规则，本机检测到 1 个程序。\n其中 1 个路径不在当前用户的文件夹内，已忽略。");
  EXPECT_EQ(messages[1].style, UINT(MB_OK | MB_ICONINFORMATION));
  EXPECT_FALSE(state.busy);
  EXPECT_EQ(test::readFile(rulesFile()), newRules);
  ASSERT_EQ(ListView_GetItemCount(state.catTable), 17);
  EXPECT_EQ(itemText(state.catTable, 16, 0), L"Demo Editor");
  EXPECT_EQ(itemText(state.catTable, 16, 4), L"实用工具");
  EXPECT_EQ(itemText(state.catTable, 16, 2), L"—");  // not scanned yet
  // The row's file list offers the key it set aside, with why.
  const EntryListSpec setAside = setAsideList(*state.cats[16]);
  EXPECT_EQ(setAside.title, L"「Demo Editor」中已忽略的路径");
  ASSERT_EQ(setAside.rows.size(), 1u);
  EXPECT_EQ(setAside.rows[0].path, L"FileKey2");
  EXPECT_EQ(setAside.rows[0].note, L"不在当前用户的文件夹内");
  EXPECT_TRUE(setAsideList(*state.cats[0]).rows.empty());

  chosen = tree.path(L"missing.ini");
  runCommand(state, cmdImportRules);
  ASSERT_TRUE(pumpUntil([&] { return messages.size() == 3; }));
  EXPECT_EQ(messages[2].text.rfind(L"无法导入清理规则：", 0), 0u) << narrow(messages[2].text);
  EXPECT_EQ(ruleRows(), 1);
}

// ---- The exclusions dialog --------------------------------------------------

class ExclusionsDialogTest : public RulesWindowTest {
 protected:
  void SetUp() override {
    RulesWindowTest::SetUp();
    settings.Exclusions = {L"C:\\keep"};
    state.chooseFolder = [this] { return picked; };
    open();
  }
  static void press(HWND dialog, UINT id) {
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  }
  static std::vector<std::wstring> listed(HWND dialog) {
    HWND list = ::GetDlgItem(dialog, kExclusionListId);
    std::vector<std::wstring> items;
    for (int i = 0; i < ::SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
      wchar_t text[512] = {};
      ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    return items;
  }
  std::wstring settingsFile() const { return tree.path(L"profile\\AppData\\Local\\Ravelmoss\\settings.json"); }

  std::wstring picked;
};

TEST_F(ExclusionsDialogTest, EditsAreSavedOnlyOnOk) {
  picked = tree.dir(L"kept");
  std::vector<std::wstring> shown, afterAdd, afterRemove;
  bool removeEnabledWhenEmpty = true;
  {
    WhenShown edit(L"排除的位置", [&](HWND dialog) {
      shown = listed(dialog);
      press(dialog, kAddFolderId);
      press(dialog, kAddFolderId);  // the same folder again: chosen, not added twice
      afterAdd = listed(dialog);
      ::SendMessageW(::GetDlgItem(dialog, kExclusionListId), LB_SETCURSEL, 0, 0);
      press(dialog, kRemoveExclusionId);
      press(dialog, kRemoveExclusionId);
      afterRemove = listed(dialog);
      removeEnabledWhenEmpty = ::IsWindowEnabled(::GetDlgItem(dialog, kRemoveExclusionId));
      press(dialog, IDCANCEL);
    });
    runCommand(state, cmdExclusions);
  }
  EXPECT_EQ(shown, std::vector<std::wstring>{L"C:\\keep"});
  EXPECT_EQ(afterAdd, (std::vector<std::wstring>{L"C:\\keep", picked}));
  EXPECT_TRUE(afterRemove.empty());
  EXPECT_FALSE(removeEnabledWhenEmpty);
  // Cancelled: the settings and their file as they were.
  EXPECT_EQ(settings.Exclusions, std::vector<std::wstring>{L"C:\\keep"});
  EXPECT_FALSE(test::pathExists(settingsFile()));

  {
    WhenShown edit(L"排除的位置", [&](HWND dialog) {
      press(dialog, kAddFolderId);
      press(dialog, IDOK);
    });
    runCommand(state, cmdExclusions);
  }
  EXPECT_EQ(settings.Exclusions, (std::vector<std::wstring>{L"C:\\keep", picked}));
  const auto saved = test::readFile(settingsFile());
  ASSERT_TRUE(saved);
  EXPECT_EQ(nlohmann::json::parse(*saved)["exclusions"], nlohmann::json({"C:\\keep", narrow(picked)})) << *saved;
  // The walks follow the new list at once.
  ASSERT_TRUE(activeExclusions());
  EXPECT_TRUE(activeExclusions()->excludesFile(canonicalPath(picked) + L"\\a.txt"));
}

TEST_F(ExclusionsDialogTest, AFileTypeNeedsAFullFolderAndAFileNamePattern) {
  std::vector<std::wstring> listedAfter;
  {
    WhenShown edit(L"排除的位置", [&](HWND dialog) {
      ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kAddFileTypeId, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(dialog, kAddFileTypeId)));
      HWND type = nullptr;
      for (int i = 0; i < 500 && !type; ++i, ::Sleep(10)) type = shownWindowOf(::GetWindowThreadProcessId(dialog, nullptr), L"添加文件类型");
      if (!type) {
        press(dialog, IDCANCEL);
        return;
      }
      HWND folder = ::GetDlgItem(type, kFileTypeFolderId), pattern = ::GetDlgItem(type, kFileTypePatternId);
      const std::pair<const wchar_t*, const wchar_t*> tries[] = {
          {L"logs", L"*.log"}, {L"D:\\logs", L""}, {L"D:\\logs", L"old\\*.log"}, {L"D:\\logs", L"*.log"}};
      for (auto [f, p] : tries) {
        ::SetWindowTextW(folder, f);
        ::SetWindowTextW(pattern, p);
        press(type, IDOK);
      }
      for (int i = 0; i < 500 && listed(dialog).size() < 2; ++i) ::Sleep(10);
      listedAfter = listed(dialog);
      press(dialog, IDOK);
    });
    runCommand(state, cmdExclusions);
  }
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].text, L"请填写完整的文件夹路径，例如 D:\\资料。");
  EXPECT_EQ(messages[1].text, L"请填写文件名或带 * 和 ? 的文件名模式，不能含有 \\ / |。");
  EXPECT_EQ(messages[2].text, messages[1].text);
  EXPECT_EQ(messages[0].title, L"添加文件类型");
  EXPECT_EQ(listedAfter, (std::vector<std::wstring>{L"C:\\keep", L"D:\\logs|*.log"}));
  EXPECT_EQ(settings.Exclusions, listedAfter);
}

}  // namespace
}  // namespace ravel
