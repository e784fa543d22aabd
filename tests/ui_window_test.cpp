// The real main window, created in this process on the virtual display:
// its widgets, texts, ticks, busy state, layout at two scales and the
// close rule.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <thread>

#include "desktop/icons.h"
#include "desktop/picture.h"
#include "engine/catalogue.h"
#include "resources/resource_ids.h"
#include "settings/process_policy.h"
#include "tests/support/temp_tree.h"
#include "tests/ui_window_fixture.h"
#include "ui/controls/child_widgets.h"
#include "ui/controls/list_repaint.h"
#include "ui/app/main_window.h"
#include "ui/app/startup.h"
#include "ui/state/app_state.h"
#include "ui/state/commands.h"
#include "ui/state/main_view.h"
#include "ui/state/status.h"
#include "ui/texts/texts.h"
#include "win/utf.h"

namespace ravel {
namespace {

TEST_F(MainWindowTest, ShowsTheCategoriesAndTextsBeforeAScan) {
  open();
  EXPECT_EQ(textOf(window), L"Ravelmoss · 电脑清理");
  EXPECT_EQ(textOf(state.statusLabel), L"尚未扫描，点「开始扫描」");
  // The ledger is read in the background; its text follows.
  EXPECT_TRUE(pumpUntil([&] { return textOf(state.footerLabel) == L"就绪 · 累计释放 0 B"; }));
  EXPECT_EQ(textOf(state.summaryLabel), L"尚未扫描");  // not "0 B": nothing is weighed yet
  EXPECT_EQ(::GetFocus(), state.catTable);

  HWND list = state.catTable;
  EXPECT_EQ(columnTitles(list), (std::vector<std::wstring>{L"类别", L"大小", L"文件数", L"处理方式", L"说明"}));
  ASSERT_EQ(ListView_GetItemCount(list), 16);
  for (int r = 0; r < 16; ++r) {
    const Category& c = *state.cats[r];
    EXPECT_EQ(itemText(list, r, 0), c.Name);
    EXPECT_EQ(itemText(list, r, 1), L"—");
    EXPECT_EQ(itemText(list, r, 2), L"—");
    EXPECT_EQ(itemText(list, r, 3), c.Stage ? L"暂存" : L"直接");
    EXPECT_EQ(itemText(list, r, 4), c.Desc);
    EXPECT_EQ(itemChecked(list, r), c.DefaultOn) << narrow(c.Name);
  }

  const std::pair<HWND, const wchar_t*> buttons[] = {{state.scanButton, L"开始扫描"},
                                                     {state.smartButton, L"智能清理"},
                                                     {state.cleanButton, L"开始清理"},
                                                     {state.stagingButton, L"暂存区"}};
  for (auto [b, text] : buttons) {
    EXPECT_EQ(textOf(b), text);
    EXPECT_TRUE(::IsWindowEnabled(b));
    EXPECT_FALSE(::GetWindowLongPtrW(b, GWL_STYLE) & BS_DEFPUSHBUTTON);
  }
  EXPECT_FALSE(::IsWindowVisible(state.progressBar));
}

// Tab and Shift+Tab go through the table and the buttons, as the window's
// own message loop hands them on.
TEST_F(MainWindowTest, TabMovesBetweenTheTableAndTheButtons) {
  open();
  ASSERT_EQ(::GetFocus(), state.catTable);
  auto press = [&](UINT key, bool shift) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    ::SetKeyboardState(keys);
    MSG msg{::GetFocus(), WM_KEYDOWN, key, 1};
    if (!handleMainWindowKeys(state, msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
    pump();
  };
  press(VK_TAB, false);
  EXPECT_EQ(::GetFocus(), state.scanButton);
  press(VK_TAB, false);
  EXPECT_EQ(::GetFocus(), state.smartButton);
  press(VK_TAB, true);
  press(VK_TAB, true);
  EXPECT_EQ(::GetFocus(), state.catTable);
}

TEST_F(MainWindowTest, MenusAndCheckMarks) {
  settings.Tray = true;
  settings.ConfirmClean = false;
  settings.RecentGuard = true;
  settings.AutoPurge = false;
  open();
  HMENU bar = ::GetMenu(window);
  ASSERT_EQ(::GetMenuItemCount(bar), 3);
  auto texts = [](HMENU menu) {
    std::vector<std::wstring> out;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
      wchar_t buffer[128] = {};
      MENUITEMINFOW info{sizeof info};
      info.fMask = MIIM_FTYPE | MIIM_STRING;
      info.dwTypeData = buffer;
      info.cch = 128;
      ::GetMenuItemInfoW(menu, i, TRUE, &info);
      out.push_back(info.fType & MFT_SEPARATOR ? L"—" : buffer);
    }
    return out;
  };
  using Texts = std::vector<std::wstring>;
  EXPECT_EQ(texts(bar), (Texts{L"文件", L"设置", L"帮助"}));
  EXPECT_EQ(texts(::GetSubMenu(bar, 0)),
            (Texts{L"开始扫描\tF5", L"智能清理", L"开始清理", L"—", L"暂存区", L"空间分析…", L"打开数据文件夹", L"—", L"退出"}));
  EXPECT_EQ(texts(::GetSubMenu(bar, 1)), (Texts{L"开机自启动", L"最小化到系统托盘", L"—", L"清理前确认",
                                               L"跳过最近 24 小时文件", L"暂存区到期自动清理", L"定期清理…",
                                               L"导入清理规则（winapp2.ini）…", L"排除的位置…", L"旧文件的天数…", L"—",
                                               L"清除清理记录"}));
  EXPECT_EQ(texts(::GetSubMenu(bar, 2)), (Texts{L"使用说明", L"—", L"关于 Ravelmoss"}));
  for (int i = 0; i < 3; ++i) {
    MENUITEMINFOW info{sizeof info};
    info.fMask = MIIM_BITMAP;
    ::GetMenuItemInfoW(bar, i, TRUE, &info);
    EXPECT_TRUE(info.hbmpItem) << "menu " << i << " has no icon";
  }
  EXPECT_FALSE(menuCheck(state.autoStartAction));
  EXPECT_TRUE(menuCheck(state.trayAction));
  EXPECT_FALSE(menuCheck(state.confirmAction));
  EXPECT_TRUE(menuCheck(state.recentAction));
  EXPECT_FALSE(menuCheck(state.purgeAction));
}

// A setting the administrator forces shows its forced state, greyed; the
// others stay the user's.
TEST_F(MainWindowTest, ForcedSettingsAreGreyed) {
  Policy policy;
  policy.ConfirmClean = true;
  policy.Tray = false;
  installProcessPolicy(policy);
  applyPolicy(policy, settings);
  open();
  installProcessPolicy(Policy{});
  auto greyed = [](const MenuItemRef& item) {
    return (::GetMenuState(item.menu, item.id, MF_BYCOMMAND) & MF_GRAYED) != 0;
  };
  EXPECT_TRUE(greyed(state.confirmAction));
  EXPECT_TRUE(menuCheck(state.confirmAction));
  EXPECT_TRUE(greyed(state.trayAction));
  EXPECT_FALSE(menuCheck(state.trayAction));
  EXPECT_FALSE(greyed(state.recentAction));
  EXPECT_FALSE(greyed(state.purgeAction));
  EXPECT_FALSE(greyed(state.autoStartAction));
}

TEST_F(MainWindowTest, CommandsReachTheirHandlers) {
  std::vector<UINT> ran;
  for (UINT c : {cmdScan, cmdSmartClean, cmdClean, cmdStaging}) state.commands[c] = [&ran, c] { ran.push_back(c); };
  open();
  for (HWND b : {state.scanButton, state.smartButton, state.cleanButton, state.stagingButton}) {
    ::SendMessageW(b, BM_CLICK, 0, 0);
  }
  MSG f5{state.catTable, WM_KEYDOWN, VK_F5, 0};
  EXPECT_TRUE(handleShortcut(state, f5));
  MSG f6{state.catTable, WM_KEYDOWN, VK_F6, 0};
  EXPECT_FALSE(handleShortcut(state, f6));
  EXPECT_EQ(ran, (std::vector<UINT>{cmdScan, cmdSmartClean, cmdClean, cmdStaging, cmdScan}));
  // A command without a handler does nothing at all.
  ::SendMessageW(window, WM_COMMAND, cmdAbout, 0);
}

TEST_F(MainWindowTest, TicksFollowTheRulesAndTheSummaryFollowsTheTicks) {
  open();
  HWND list = state.catTable;
  int u = row("usertemp"), w = row("winold"), s = row("systemp");
  ASSERT_TRUE(itemChecked(list, u));
  clickTick(u);  // before a scan nothing moves
  EXPECT_TRUE(itemChecked(list, u));
  EXPECT_TRUE(state.cats[u]->Checked);
  clickTick(w);
  EXPECT_FALSE(itemChecked(list, w));

  scanned("usertemp", 2048, 7);
  scanned("winold", 1048576, 3);
  scanned("systemp", 0, 0);
  for (const auto& c : state.cats) {
    if (c->ID != "usertemp" && c->ID != "winold" && c->ID != "systemp") c->Checked = false;
  }
  refreshTable(state);
  updateSummary(state);
  pump();
  EXPECT_EQ(itemText(list, u, 1), L"2.0 KB");
  EXPECT_EQ(itemText(list, u, 2), L"7");
  EXPECT_EQ(itemText(list, s, 2), L"0");
  EXPECT_TRUE(itemChecked(list, u));
  EXPECT_FALSE(itemChecked(list, w));
  EXPECT_EQ(textOf(state.summaryLabel), L"已选 1 类 · 可清理 2.0 KB");

  clickTick(w);
  EXPECT_TRUE(itemChecked(list, w));
  EXPECT_TRUE(state.cats[w]->Checked);
  EXPECT_EQ(textOf(state.summaryLabel), L"已选 2 类 · 可清理 1.0 MB");
  clickTick(u);
  EXPECT_FALSE(itemChecked(list, u));
  EXPECT_EQ(textOf(state.summaryLabel), L"已选 1 类 · 可清理 1.0 MB");
  clickTick(s);  // found, but empty
  EXPECT_FALSE(itemChecked(list, s));
  EXPECT_FALSE(state.cats[s]->Checked);

  setBusy(state, true);
  clickTick(w);
  clickTick(u);
  EXPECT_TRUE(itemChecked(list, w));
  EXPECT_FALSE(itemChecked(list, u));
  EXPECT_EQ(textOf(state.summaryLabel), L"已选 1 类 · 可清理 1.0 MB");
}

TEST_F(MainWindowTest, BusyLocksTheButtonsAndShowsTheProgressBar) {
  open();
  RECT tableIdle = rectIn(window, state.catTable);
  setBusy(state, true);
  pump();
  EXPECT_TRUE(state.busy);
  for (HWND b : {state.scanButton, state.smartButton, state.cleanButton, state.stagingButton}) {
    EXPECT_FALSE(::IsWindowEnabled(b));
  }
  EXPECT_TRUE(::IsWindowVisible(state.progressBar));
  RECT bar = rectIn(window, state.progressBar);
  RECT tableBusy = rectIn(window, state.catTable);
  EXPECT_EQ(bar.bottom - bar.top, 16);
  EXPECT_LT(tableBusy.bottom, tableIdle.bottom);  // the bar took its room from the table
  EXPECT_GT(bar.top, tableBusy.bottom);

  // Whatever the task left in the bar, idle resets it.
  ::SetWindowLongPtrW(state.progressBar, GWL_STYLE, ::GetWindowLongPtrW(state.progressBar, GWL_STYLE) | PBS_MARQUEE);
  ::SendMessageW(state.progressBar, PBM_SETMARQUEE, TRUE, 30);
  setBusy(state, false);
  ::SendMessageW(state.progressBar, PBM_SETRANGE32, 0, 100);
  setBusy(state, true);
  ::SendMessageW(state.progressBar, PBM_SETPOS, 60, 0);
  setBusy(state, false);
  pump();
  EXPECT_FALSE(state.busy);
  EXPECT_FALSE(::IsWindowVisible(state.progressBar));
  EXPECT_FALSE(::GetWindowLongPtrW(state.progressBar, GWL_STYLE) & PBS_MARQUEE);
  EXPECT_EQ(::SendMessageW(state.progressBar, PBM_GETPOS, 0, 0), 0);
  for (HWND b : {state.scanButton, state.smartButton, state.cleanButton, state.stagingButton}) {
    EXPECT_TRUE(::IsWindowEnabled(b));
  }
  EXPECT_EQ(rectIn(window, state.catTable).bottom, tableIdle.bottom);

  // The same while the window is hidden in the tray: back on screen, the
  // table reaches down to the buttons again, with no blank band between.
  ::ShowWindow(window, SW_HIDE);
  setBusy(state, true);
  pump();
  setBusy(state, false);
  pump();
  ::ShowWindow(window, SW_SHOW);
  pump();
  EXPECT_EQ(rectIn(window, state.catTable).bottom, tableIdle.bottom);
}

// The layout in 96-dpi units, scaled: at 100 % and at 150 %.
class MainWindowLayoutTest : public MainWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(MainWindowLayoutTest, SizesScaleWithTheDpi) {
  int dpi = GetParam();
  test::ScopedEnv forced(L"RAVEL_DPI", std::to_wstring(dpi));
  open();
  auto px = [dpi](int units) { return ::MulDiv(units, dpi, 96); };
  RECT client;
  ::GetClientRect(window, &client);
  RECT status = rectIn(window, state.statusLabel);
  RECT summary = rectIn(window, state.summaryLabel);
  EXPECT_LE(status.bottom, px(56));  // inside the header
  EXPECT_GE(summary.top, px(56 + 8 + 4));
  RECT scan = rectIn(window, state.scanButton), staging = rectIn(window, state.stagingButton);
  EXPECT_EQ(scan.bottom - scan.top, px(36));
  EXPECT_NEAR(scan.right - scan.left, staging.right - staging.left, 1);  // equal shares
  EXPECT_EQ(scan.left, px(10));
  EXPECT_EQ(staging.right, client.right - px(10));
  RECT footer = rectIn(window, state.footerLabel);
  EXPECT_EQ(footer.bottom, client.bottom - px(8) - px(4));
  EXPECT_EQ(ListView_GetColumnWidth(state.catTable, 0), px(180));
  EXPECT_EQ(ListView_GetColumnWidth(state.catTable, 1), px(105));

  MINMAXINFO limits{};
  ::SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, px(720));
  EXPECT_EQ(limits.ptMinTrackSize.y, px(480));
}

INSTANTIATE_TEST_SUITE_P(Scales, MainWindowLayoutTest, ::testing::Values(96, 144));

TEST_F(MainWindowTest, CloseWithoutTrayIconEndsTheProgram) {
  settings.Tray = true;  // on, but the icon could not be made
  open();
  ::SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(window));
  // Steps posted after the window is gone are dropped.
  int ran = 0;
  state.queue.post([&] { ++ran; });
  pump();
  EXPECT_EQ(ran, 0);
}

TEST_F(MainWindowTest, BackgroundStepsRunOnTheWindowThread) {
  open();
  DWORD ui = ::GetCurrentThreadId();
  std::vector<int> seen;
  bool elsewhere = false;
  std::thread task([&] {
    for (int i = 0; i < 20; ++i) {
      state.queue.post([&, i] {
        elsewhere |= ::GetCurrentThreadId() != ui;
        seen.push_back(i);
        ::SetWindowTextW(state.statusLabel, std::to_wstring(i).c_str());
      });
    }
  });
  task.join();
  pump();
  ASSERT_EQ(seen.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_FALSE(elsewhere);
  EXPECT_EQ(textOf(state.statusLabel), L"19");
}

// A list refreshed by a running walk paints again only the rows whose text
// changed, and the whole list after a scroll or when told to forget; a row
// that changed and is not painted again would show stale figures.
TEST(ListRepaint, OnlyRowsThatChangedArePaintedAgain) {
  HWND frame = ::CreateWindowExW(0, WC_STATICW, L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(frame);
  const wchar_t* const titles[] = {L"名称"};
  HWND list = createVirtualList(frame, 1, titles, 1, 0, false);
  ASSERT_TRUE(list);
  ::MoveWindow(list, 0, 0, 400, 300, TRUE);
  ::ShowWindow(list, SW_SHOW);
  ListView_SetItemCountEx(list, 100, 0);
  std::vector<std::wstring> texts(100);
  for (int i = 0; i < 100; ++i) texts[i] = L"row " + std::to_wstring(i);
  const auto key = [&texts](int row) { return texts[row]; };
  const auto painted = [list] {
    ::UpdateWindow(list);
    return ::GetUpdateRect(list, nullptr, FALSE) == FALSE;
  };
  const auto dirty = [list] {
    RECT r{};
    return ::GetUpdateRect(list, &r, FALSE) ? r : RECT{};
  };
  const auto rowRect = [list](int row) {
    RECT r{};
    ListView_GetItemRect(list, row, &r, LVIR_BOUNDS);
    return r;
  };
  RECT client{};
  ::GetClientRect(list, &client);

  ListRepaint repaint;
  repaint.refresh(list, key);  // the first refresh paints everything
  EXPECT_EQ(dirty().bottom, client.bottom);
  ASSERT_TRUE(painted());

  repaint.refresh(list, key);  // nothing changed
  EXPECT_FALSE(::GetUpdateRect(list, nullptr, FALSE));

  texts[3] = L"row 3, grown";
  repaint.refresh(list, key);
  const RECT third = rowRect(3), changed = dirty();
  EXPECT_EQ(changed.top, third.top);
  EXPECT_EQ(changed.bottom, third.bottom);
  ASSERT_TRUE(painted());

  // Scrolled, every row is another: all painted again, even unchanged.
  ListView_Scroll(list, 0, rowRect(1).top - rowRect(0).top);
  ASSERT_TRUE(painted());
  ASSERT_GT(ListView_GetTopIndex(list), 0);
  repaint.refresh(list, key);
  EXPECT_EQ(dirty().bottom, client.bottom);
  ASSERT_TRUE(painted());

  repaint.forget();
  repaint.refresh(list, key);
  EXPECT_EQ(dirty().bottom, client.bottom);
  ::DestroyWindow(frame);
}

TEST(Icons, BuiltInPicturesMakeIcons) {
  // This test program carries the pictures but no icon of its own, so the
  // application icon comes from the built-in picture.
  HICON app = appIcon();
  ASSERT_TRUE(app);
  EXPECT_EQ(appIcon(), app);  // cached
  auto appPixels = pictureFromIcon(app);
  ASSERT_TRUE(appPixels);
  EXPECT_EQ(appPixels->Width, 256);
  HICON tile = tileIcon();
  ASSERT_TRUE(tile);
  EXPECT_NE(tile, app);
  EXPECT_TRUE(menuIcon(builtinData(RAVEL_PNG_MENU_HELP)));
  const uint8_t notPng[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
  EXPECT_FALSE(menuIcon(notPng));
  EXPECT_FALSE(menuIcon({}));
}

}  // namespace
}  // namespace ravel
