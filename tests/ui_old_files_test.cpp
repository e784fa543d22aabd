// The old-file rows in the window: "旧文件的天数…" renames them and saves
// the days, the administrator's days grey it, and the file list tells a
// duplicate copy by the copy that stays and a chat file by its account.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <nlohmann/json.hpp>

#include "settings/process_policy.h"
#include "settings/process_settings.h"
#include "tests/support/temp_tree.h"
#include "tests/ui_window_fixture.h"
#include "ui/app/startup.h"
#include "ui/dialogs/old_days_dialog.h"
#include "ui/models/preview_model.h"
#include "ui/state/commands.h"
#include "win/utf.h"

namespace ravel {
namespace {

class OldDaysWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    wireCommands(state);
    installProcessSettings(&settings);
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    installProcessSettings(nullptr);
    installProcessPolicy(Policy{});
  }
  HMENU settingsMenu() const { return ::GetSubMenu(::GetMenu(window), 1); }
  static void press(HWND dialog, UINT id) {
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  }
  // The 14, 30, 60 and 90 days choices, checked or not.
  static std::vector<bool> checks(HWND dialog) {
    std::vector<bool> out;
    for (UINT i = 0; i < 4; ++i) out.push_back(::IsDlgButtonChecked(dialog, kOldDaysFirstChoiceId + i) == BST_CHECKED);
    return out;
  }
};

TEST_F(OldDaysWindowTest, TheChosenDaysRenameTheRowsAndAreSaved) {
  open();
  const int downloads = row("olddownloads"), recycle = row("oldrecycle");
  EXPECT_EQ(itemText(state.catTable, downloads, 0), L"下载文件夹中超过 30 天的文件");
  scanned("olddownloads", 4096, 3);
  std::vector<bool> shown;
  {
    WhenShown choose(L"旧文件的天数", [&](HWND dialog) {
      shown = checks(dialog);
      ::CheckRadioButton(dialog, kOldDaysFirstChoiceId, kOldDaysFirstChoiceId + 3, kOldDaysFirstChoiceId + 2);
      press(dialog, IDOK);
    });
    runCommand(state, cmdOldFileDays);
  }
  EXPECT_EQ(shown, (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(settings.OldFileDays.load(), 60);
  const auto saved = test::readFile(tree.path(L"local\\Ravelmoss\\settings.json"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(nlohmann::json::parse(*saved)["oldFileDays"], 60) << *saved;
  EXPECT_EQ(itemText(state.catTable, downloads, 0), L"下载文件夹中超过 60 天的文件");
  EXPECT_EQ(itemText(state.catTable, recycle, 0), L"回收站中超过 60 天的项目");
  // What was weighed for 30 days waits for the next scan.
  EXPECT_EQ(itemText(state.catTable, downloads, 2), L"—");

  {
    WhenShown cancel(L"旧文件的天数", [&](HWND dialog) {
      ::CheckRadioButton(dialog, kOldDaysFirstChoiceId, kOldDaysFirstChoiceId + 3, kOldDaysFirstChoiceId);
      press(dialog, IDCANCEL);
    });
    runCommand(state, cmdOldFileDays);
  }
  EXPECT_EQ(settings.OldFileDays.load(), 60);
}

TEST_F(OldDaysWindowTest, DaysSetByThePolicyGreyTheItem) {
  Policy forced;
  forced.OldFileDays = 45;
  installProcessPolicy(forced);
  open();
  EXPECT_TRUE(::GetMenuState(settingsMenu(), cmdOldFileDays, MF_BYCOMMAND) & MF_GRAYED);
  installProcessPolicy(Policy{});
}

TEST(OldFilesPreviewModel, TheActionCellCarriesTheNoteAndSortingByItGroupsTheAccounts) {
  auto batch = std::make_shared<PreviewBatch>();
  const struct {
    const wchar_t* path;
    const wchar_t* note;
  } rows[] = {{L"C:\\d\\QQ\\a.pdf", L"QQ 12345"},
              {L"C:\\d\\WX\\b.dat", L"微信 wxid_b"},
              {L"C:\\d\\QQ\\c.pdf", L"QQ 12345"},
              {L"C:\\d\\WX\\d.dat", L"微信 wxid_a"}};
  for (const auto& r : rows) batch->add(PreviewRow{r.path, 10, 0, PreviewAction::stage}, r.note);
  PreviewModel model;
  model.append(batch);
  wchar_t cell[260];
  model.cellText(0, PreviewModel::actionColumn, cell, std::size(cell));
  EXPECT_EQ(std::wstring(cell), L"移入暂存区 · QQ 12345");
  model.sortBy(PreviewModel::actionColumn);
  std::vector<std::wstring> order;
  for (size_t i = 0; i < model.rowCount(); ++i) order.push_back(model.path(i));
  EXPECT_EQ(order, (std::vector<std::wstring>{L"C:\\d\\QQ\\a.pdf", L"C:\\d\\QQ\\c.pdf", L"C:\\d\\WX\\d.dat",
                                              L"C:\\d\\WX\\b.dat"}));

  // A list without notes keeps none.
  auto plain = std::make_shared<PreviewBatch>();
  plain->add(PreviewRow{L"C:\\t\\x.tmp", 1, 0, PreviewAction::stage});
  EXPECT_TRUE(plain->notes.empty());
}

}  // namespace
}  // namespace ravel
