// The tray icon, the settings menu's commands and the about and help
// dialogs, with the real main window. This program runs inside a Wine
// virtual desktop, whose taskbar has a notification area: the icon is
// real, and a stand-in that forwards to it records what was asked of it.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <functional>
#include <thread>

#include "data/data_folder.h"
#include "desktop/notify_icon.h"
#include "desktop/placement.h"
#include "desktop/placement_math.h"
#include "ravel_version.h"
#include "settings/autostart.h"
#include "staging/history.h"
#include "staging/manifest.h"
#include "tests/support/temp_tree.h"
#include "tests/ui_window_fixture.h"
#include "ui/controls/tray.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/help_dialog.h"
#include "ui/flows/settings_commands.h"
#include "ui/state/commands.h"
#include "ui/state/main_view.h"
#include "ui/state/status.h"
#include "ui/texts/texts.h"
#include "win/env.h"
#include "win/unique_handle.h"
#include "win/utf.h"

namespace ravel {
namespace {

struct Message {
  std::wstring text, title;
  UINT style;
};

struct NotifyCall {
  DWORD message;
  UINT flags;
  std::wstring infoTitle, info;
  BOOL result;
};

struct Launch {
  std::wstring program;
  std::vector<std::wstring> args;
  bool hidden;
};

class DesktopTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    wireCommands(state);
    state.notifyIcon = [this](DWORD message, NOTIFYICONDATAW* data) {
      BOOL result = ::Shell_NotifyIconW(message, data);
      notified.push_back({message, data->uFlags, data->szInfoTitle, data->szInfo, result});
      return result;
    };
    state.answerMessage = [this](const std::wstring& text, const std::wstring& title, UINT style) {
      messages.push_back({text, title, style});
      return answer;
    };
    state.startedProgram = [this](const std::wstring& program, const std::vector<std::wstring>& args, bool hidden) {
      launched.push_back({program, args, hidden});
      return launchWorks;
    };
  }
  void TearDown() override {
    removeTray(state);
    MainWindowTest::TearDown();
  }

  // Whether the notification area holds our icon now: only an existing
  // icon can be modified.
  bool iconShows() {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = kTrayIconId;
    data.uFlags = NIF_TIP;
    ::wcscpy(data.szTip, kWindowTitle);
    return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
  }
  int count(DWORD message, bool succeeded = true) const {
    int n = 0;
    for (const NotifyCall& c : notified) n += c.message == message && (c.result != FALSE) == succeeded;
    return n;
  }
  int balloons() const {
    int n = 0;
    for (const NotifyCall& c : notified) n += c.message == NIM_MODIFY && (c.flags & NIF_INFO);
    return n;
  }
  void trayMouse(UINT mouseMessage) {
    ::SendMessageW(window, kTrayMessage, kTrayIconId, mouseMessage);
    pump();
  }

  std::vector<NotifyCall> notified;
  std::vector<Message> messages;
  std::vector<Launch> launched;
  int answer = IDYES;
  bool launchWorks = true;
};

// ---- The tray -------------------------------------------------------------

TEST_F(DesktopTest, TheIconShowsWithItsTooltipAndOnlyOnce) {
  open();
  setupTray(state);
  ASSERT_NE(state.trayIcon.load(), 0u) << "the virtual desktop's notification area refused the icon";
  EXPECT_TRUE(iconShows());
  setupTray(state);  // an icon exists: nothing more
  EXPECT_EQ(count(NIM_ADD), 1);
  EXPECT_EQ(count(NIM_ADD, false), 0);
}

TEST_F(DesktopTest, MinimisingHidesTheWindowWithinASecondAndTheBalloonShowsOnce) {
  open();
  setupTray(state);
  ASSERT_NE(state.trayIcon.load(), 0u);
  MinimizeWatcher watcher(state);

  auto minimiseAndTime = [&] {
    auto start = std::chrono::steady_clock::now();
    ::ShowWindow(window, SW_MINIMIZE);
    EXPECT_TRUE(pumpUntil([&] { return !::IsWindowVisible(window); }, 3000)) << "still on the taskbar";
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  // The watcher polls every 500 ms: gone within a second, with some slack
  // for a busy machine.
  EXPECT_LT(minimiseAndTime(), 1500);
  ASSERT_EQ(balloons(), 1);
  EXPECT_EQ(notified.back().infoTitle, L"Ravelmoss");
  EXPECT_EQ(notified.back().info, L"已缩到系统托盘，单击托盘图标可重新打开。");

  trayMouse(WM_LBUTTONDOWN);  // a left press brings it back, restored
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_FALSE(::IsIconic(window));
  trayMouse(WM_LBUTTONUP);  // the rest of the click does nothing more
  trayMouse(WM_LBUTTONDBLCLK);
  EXPECT_TRUE(::IsWindowVisible(window));

  EXPECT_LT(minimiseAndTime(), 1500);
  ::SendMessageW(window, kTrayMessage, kTrayIconId, WM_LBUTTONDOWN);
  ::SendMessageW(window, WM_CLOSE, 0, 0);  // closing hides too
  EXPECT_FALSE(::IsWindowVisible(window));
  EXPECT_TRUE(::IsWindow(window));
  EXPECT_EQ(balloons(), 1) << "the balloon shows once per run";
}

TEST_F(DesktopTest, WithTheTrayOffAMinimisedWindowStaysOnTheTaskbar) {
  settings.Tray = false;
  open();
  MinimizeWatcher watcher(state);
  ::ShowWindow(window, SW_MINIMIZE);
  pumpUntil([] { return false; }, 1300);
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_TRUE(::IsIconic(window));
  ::SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(window));
}

TEST_F(DesktopTest, ClosingHidesAndTheIconsExitEndsTheProgram) {
  open();
  setupTray(state);
  ASSERT_NE(state.trayIcon.load(), 0u);
  ::SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(::IsWindow(window));
  EXPECT_FALSE(::IsWindowVisible(window));
  EXPECT_TRUE(settings.Bounds.has_value());  // the placement is saved on every close

  state.chooseTrayMenuItem = [] { return UINT(cmdShowWindow); };  // "打开 Ravelmoss"
  trayMouse(WM_RBUTTONUP);
  EXPECT_TRUE(::IsWindowVisible(window));

  ::SendMessageW(window, WM_CLOSE, 0, 0);
  state.chooseTrayMenuItem = [] { return UINT(cmdExit); };  // "退出"
  trayMouse(WM_RBUTTONUP);
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_TRUE(state.quitting.load());
  EXPECT_EQ(state.trayIcon.load(), 0u);
  EXPECT_EQ(count(NIM_DELETE), 1);
  EXPECT_EQ(state.mainWindow, nullptr);
}

TEST_F(DesktopTest, FileExitEndsTheProgramWhateverTheTraySays) {
  open();
  setupTray(state);
  ASSERT_NE(state.trayIcon.load(), 0u);
  runCommand(state, cmdExit);  // "文件" > "退出"
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(state.trayIcon.load(), 0u);
  EXPECT_EQ(state.mainWindow, nullptr);
}

TEST_F(DesktopTest, ARestartedTaskbarGetsTheIconAgain) {
  open();
  setupTray(state);
  ASSERT_TRUE(iconShows());
  // Explorer went away and with it the icon; its successor announces itself.
  NOTIFYICONDATAW gone{};
  gone.cbSize = sizeof gone;
  gone.hWnd = window;
  gone.uID = kTrayIconId;
  ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &gone));
  ASSERT_FALSE(iconShows());
  ::SendMessageW(window, taskbarCreatedMessage(), 0, 0);
  EXPECT_TRUE(iconShows());
  EXPECT_NE(state.trayIcon.load(), 0u);

  // With the tray setting off there is no icon to bring back.
  runCommand(state, cmdTray);
  ASSERT_FALSE(iconShows());
  ::SendMessageW(window, taskbarCreatedMessage(), 0, 0);
  EXPECT_FALSE(iconShows());
  EXPECT_EQ(state.trayIcon.load(), 0u);
}

TEST_F(DesktopTest, AHiddenWindowComesBackWhenTheNewTaskbarRefusesTheIcon) {
  open();
  setupTray(state);
  ::SendMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_FALSE(::IsWindowVisible(window));
  state.notifyIcon = [](DWORD, NOTIFYICONDATAW*) { return FALSE; };
  ::SendMessageW(window, taskbarCreatedMessage(), 0, 0);
  EXPECT_EQ(state.trayIcon.load(), 0u);
  EXPECT_TRUE(::IsWindowVisible(window));
  ::SendMessageW(window, WM_CLOSE, 0, 0);  // no icon now: the close ends the program
  EXPECT_FALSE(::IsWindow(window));
}

TEST_F(DesktopTest, TurningTheTrayOffRemovesTheIconAndOnMakesExactlyOne) {
  open();
  setupTray(state);
  ASSERT_TRUE(iconShows());
  runCommand(state, cmdTray);
  EXPECT_FALSE(settings.Tray.load());
  EXPECT_FALSE(menuCheck(state.trayAction));
  EXPECT_FALSE(loadSettings()->Tray.load());
  EXPECT_FALSE(iconShows());
  EXPECT_EQ(state.trayIcon.load(), 0u);
  ::SendMessageW(window, WM_CLOSE, 0, 0);  // no icon: closing would end the program
  ASSERT_FALSE(::IsWindow(window));
}

TEST_F(DesktopTest, TurningTheTrayOnAgainMakesOneIcon) {
  open();
  setupTray(state);
  runCommand(state, cmdTray);
  runCommand(state, cmdTray);
  EXPECT_TRUE(settings.Tray.load());
  EXPECT_TRUE(menuCheck(state.trayAction));
  EXPECT_TRUE(loadSettings()->Tray.load());
  EXPECT_TRUE(iconShows());
  EXPECT_EQ(count(NIM_ADD), 2);
  EXPECT_EQ(count(NIM_DELETE), 1);
  // Exactly one: the area refuses a second icon of the same identity.
  EXPECT_FALSE(addNotifyIcon({}, window, kTrayIconId, kTrayMessage, nullptr, L"x"));
}

TEST_F(DesktopTest, WithoutAnIconTheWindowNeitherHidesNorStaysHidden) {
  state.notifyIcon = [](DWORD, NOTIFYICONDATAW*) { return FALSE; };  // the notification area refuses
  open();
  setupTray(state);
  EXPECT_EQ(state.trayIcon.load(), 0u);
  MinimizeWatcher watcher(state);
  ::ShowWindow(window, SW_MINIMIZE);
  pumpUntil([] { return false; }, 1300);
  EXPECT_TRUE(::IsWindowVisible(window));
  ::SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(window));
}

// ---- The settings menu ------------------------------------------------------

struct Toggle {
  UINT command;
  std::atomic<bool> Settings::*flag;
  MenuItemRef AppState::*item;
  const char* key;
};

TEST_F(DesktopTest, TogglesWriteTheSettingsFileAndTheMarksFollow) {
  const Toggle toggles[] = {
      {cmdTray, &Settings::Tray, &AppState::trayAction, "\"tray\""},
      {cmdConfirm, &Settings::ConfirmClean, &AppState::confirmAction, "\"confirmClean\""},
      {cmdRecent, &Settings::RecentGuard, &AppState::recentAction, "\"recentGuard\""},
      {cmdPurge, &Settings::AutoPurge, &AppState::purgeAction, "\"autoPurge\""},
  };
  settings.ConfirmClean = false;
  open();
  for (const Toggle& t : toggles) {
    SCOPED_TRACE(t.key);
    const bool before = (settings.*t.flag).load();
    EXPECT_EQ(menuCheck(state.*t.item), before);
    for (bool expected : {!before, before}) {
      runCommand(state, t.command);
      EXPECT_EQ((settings.*t.flag).load(), expected);
      EXPECT_EQ(menuCheck(state.*t.item), expected);
      EXPECT_EQ((loadSettings().get()->*t.flag).load(), expected);
      auto file = test::readFile(settingsPath());
      ASSERT_TRUE(file);
      EXPECT_NE(file->find(std::string(t.key) + ": " + (expected ? "true" : "false")), std::string::npos) << *file;
    }
  }
}

// The Run value, removed again whatever the test did.
class RunValue {
 public:
  ~RunValue() { set(nullptr); }
  static constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  void set(const wchar_t* data) {
    HKEY raw = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw, nullptr), 0);
    UniqueRegKey key(raw);
    if (data) {
      ::RegSetValueExW(key.get(), L"Ravelmoss", 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                       static_cast<DWORD>((::wcslen(data) + 1) * sizeof(wchar_t)));
    } else {
      ::RegDeleteValueW(key.get(), L"Ravelmoss");
    }
  }
  static std::optional<std::wstring> get() {
    wchar_t data[1024] = {};
    DWORD bytes = sizeof data;
    if (::RegGetValueW(HKEY_CURRENT_USER, kKey, L"Ravelmoss", RRF_RT_REG_SZ, nullptr, data, &bytes) != 0)
      return std::nullopt;
    return std::wstring(data);
  }
};

TEST_F(DesktopTest, StartWithWindowsIsForThisExecutableWithTray) {
  RunValue run;
  run.set(L"\"C:\\Program Files\\Elsewhere\\Ravelmoss.exe\" --tray");  // a copy at another path
  open();
  showStartTexts(state, autoStartEnabled());
  EXPECT_FALSE(menuCheck(state.autoStartAction));

  runCommand(state, cmdAutoStart);
  EXPECT_EQ(RunValue::get(), std::optional<std::wstring>(L"\"" + exePath() + L"\" --tray"));
  EXPECT_TRUE(menuCheck(state.autoStartAction));
  EXPECT_TRUE(settings.AutoStart.load());
  EXPECT_TRUE(loadSettings()->AutoStart.load());

  runCommand(state, cmdAutoStart);
  EXPECT_FALSE(RunValue::get().has_value());
  EXPECT_FALSE(menuCheck(state.autoStartAction));
  EXPECT_FALSE(loadSettings()->AutoStart.load());
}

TEST_F(DesktopTest, OpenDataDirMakesTheFolderAndStartsExplorerOnIt) {
  open();
  runCommand(state, cmdOpenDataDir);
  EXPECT_TRUE(test::pathExists(dataDir()));
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].program, L"explorer.exe");
  EXPECT_EQ(launched[0].args, std::vector<std::wstring>{dataDir()});
  EXPECT_TRUE(launched[0].hidden);
  EXPECT_TRUE(messages.empty());
}

TEST_F(DesktopTest, ClearHistoryWithNothingRecordedOnlySaysSo) {
  for (const char* ledger : {static_cast<const char*>(nullptr), "{not a ledger", "[{\"time\": 3}]"}) {
    SCOPED_TRACE(ledger ? ledger : "no file");
    messages.clear();
    if (ledger) test::writeFile(historyPath(), ledger);
    open();
    runCommand(state, cmdClearHistory);
    ASSERT_TRUE(pumpUntil([&] { return !messages.empty(); }, 5000));
    pump();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, L"目前还没有清理记录。");
    EXPECT_EQ(messages[0].title, L"清除清理记录");
    EXPECT_EQ(messages[0].style, UINT(MB_OK | MB_ICONINFORMATION));
    if (ledger) {
      EXPECT_EQ(test::readFile(historyPath()), std::optional<std::string>(ledger));
    }
    ::DestroyWindow(window);
    pump();
  }
}

TEST_F(DesktopTest, ClearHistoryAsksAndNoKeepsEverything) {
  appendHistory(2048);
  open();
  const std::wstring footer = L"上次清理释放 2.0 KB · 累计释放 2.0 KB";
  ASSERT_TRUE(pumpUntil([&] { return textOf(state.footerLabel) == footer; }));
  answer = IDNO;
  runCommand(state, cmdClearHistory);
  ASSERT_TRUE(pumpUntil([&] { return !messages.empty(); }, 5000));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text,
            L"只清除清理记录（状态栏的累计释放数字归零），不影响暂存区里待恢复的文件。\n\n确定清除？");
  EXPECT_EQ(messages[0].title, L"清除清理记录");
  EXPECT_EQ(messages[0].style, UINT(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(loadHistory().size(), 1u);
  pump();
  EXPECT_EQ(textOf(state.footerLabel), footer);
}

TEST_F(DesktopTest, ClearHistoryYesRemovesTheLedgerButNotTheStagingArea) {
  appendHistory(2048);
  batchManifest batch{L"20261201-101010", nowLocal(), {{L"C:\\x\\a.tmp", stagedPathFor(L"20261201-101010", 1), 5}}};
  test::writeFile(batch.Entries[0].Staged, "12345");
  ASSERT_FALSE(saveManifest(batch));
  open();
  ASSERT_TRUE(pumpUntil([&] { return textOf(state.footerLabel) == L"上次清理释放 2.0 KB · 累计释放 2.0 KB"; }));
  runCommand(state, cmdClearHistory);
  ASSERT_TRUE(pumpUntil([&] { return messages.size() == 2; }, 5000));
  EXPECT_EQ(messages[1].text, L"清理记录已清除。");
  EXPECT_EQ(messages[1].style, UINT(MB_OK | MB_ICONINFORMATION));
  EXPECT_FALSE(test::pathExists(historyPath()));
  EXPECT_TRUE(pumpUntil([&] { return textOf(state.footerLabel) == L"就绪 · 累计释放 0 B"; }, 5000));
  EXPECT_EQ(loadManifests().size(), 1u);
  EXPECT_EQ(test::readFile(batch.Entries[0].Staged), std::optional<std::string>("12345"));
}

TEST_F(DesktopTest, PurgeOnStartRemovesOnlyBatchesStrictlyOlderThanSevenDays) {
  const LocalTime now = nowLocal();
  const int64_t minute = 60'000'000'000LL, week = 7 * 24 * 60 * minute;
  const std::pair<const wchar_t*, int64_t> ages[] = {
      {L"20261101-000000", week + minute}, {L"20261102-000000", week}, {L"20261103-000000", week - minute}};
  auto makeBatches = [&] {
    for (auto [id, age] : ages) {
      batchManifest b{id, LocalTime{now.utcNanos - age, now.offsetMinutes}, {{L"C:\\x\\a", stagedPathFor(id, 1), 1}}};
      test::writeFile(b.Entries[0].Staged, "x");
      ASSERT_FALSE(saveManifest(b));
    }
  };
  auto ids = [] {
    std::vector<std::wstring> out;
    for (const batchManifest& b : loadManifests()) out.push_back(b.ID);
    return out;
  };
  makeBatches();
  settings.AutoPurge = false;
  purgeExpiredOnStart(settings, now);
  EXPECT_EQ(ids().size(), 3u);

  settings.AutoPurge = true;
  purgeExpiredOnStart(settings, now);
  EXPECT_EQ(ids(), (std::vector<std::wstring>{L"20261103-000000", L"20261102-000000"}));
  EXPECT_FALSE(test::pathExists(stagedPathFor(L"20261101-000000", 1)));
  EXPECT_TRUE(test::pathExists(stagedPathFor(L"20261102-000000", 1)));
}

// ---- About and help ---------------------------------------------------------

// An owner of 1120 x 760 at (400, 140): the dialogs centre over it.
void placeOwner(HWND window) { setWindowBounds(window, {400, 140, 1120, 760}); }

TEST_F(DesktopTest, AboutDialogLayoutLinkAndEsc) {
  open();
  placeOwner(window);
  winBounds bounds;
  std::wstring link;
  LOGFONTW heading{};
  bool makerFound = false, openAfterLink = false, buttonIsDefault = true;
  {
    WhenShown inspect(kAboutTitle, [&](HWND dialog) {
      bounds = windowBounds(dialog);
      if (HWND h = childWithText(dialog, L"Ravelmoss · 电脑清理 v" RAVEL_VERSION_TEXT))
        ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(h, WM_GETFONT, 0, 0)), sizeof heading, &heading);
      makerFound = childWithText(dialog, L"本站出品 · Tazu 软件") != nullptr;
      HWND close = ::GetDlgItem(dialog, IDCANCEL);
      buttonIsDefault = (::GetWindowLongPtrW(close, GWL_STYLE) & BS_DEFPUSHBUTTON) != 0;
      HWND linkLabel = ::FindWindowExW(dialog, nullptr, WC_LINK, nullptr);
      link = textOf(linkLabel);
      NMLINK click{};
      click.hdr = {linkLabel, static_cast<UINT_PTR>(::GetDlgCtrlID(linkLabel)), NM_CLICK};
      ::SendMessageW(dialog, WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
      openAfterLink = ::IsWindowVisible(dialog);
      ::PostMessageW(close, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    runCommand(state, cmdAbout);
  }
  EXPECT_EQ(bounds, centeredBounds(windowBounds(window), 420, 280));
  EXPECT_EQ(bounds, (winBounds{750, 380, 420, 280}));
  EXPECT_EQ(heading.lfHeight, -::MulDiv(11, 96, 72));
  EXPECT_EQ(heading.lfWeight, FW_BOLD);
  EXPECT_TRUE(makerFound);
  EXPECT_FALSE(buttonIsDefault);
  EXPECT_NE(link.find(L"官网：" + hostOf(publisherUrl()) + L"（更多免费小工具）"), std::wstring::npos) << narrow(link);
  EXPECT_TRUE(openAfterLink);
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].program, L"rundll32.exe");
  EXPECT_EQ(launched[0].args, (std::vector<std::wstring>{L"url.dll,FileProtocolHandler", publisherUrl()}));
  EXPECT_TRUE(launched[0].hidden);
}

TEST_F(DesktopTest, HelpWithoutTheFileShowsTheBuiltInTextLineByLine) {
  ASSERT_FALSE(test::pathExists(helpFilePath()));
  open();
  placeOwner(window);
  winBounds bounds;
  std::wstring shown;
  LONG_PTR style = 0;
  {
    WhenShown inspect(kHelpTitle, [&](HWND dialog) {
      bounds = windowBounds(dialog);
      HWND box = ::FindWindowExW(dialog, nullptr, WC_EDITW, nullptr);
      style = ::GetWindowLongPtrW(box, GWL_STYLE);
      shown.resize(static_cast<size_t>(::GetWindowTextLengthW(box)) + 1);
      shown.resize(static_cast<size_t>(::GetWindowTextW(box, shown.data(), static_cast<int>(shown.size()))));
      ::PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    runCommand(state, cmdHelp);
  }
  EXPECT_TRUE(launched.empty());
  EXPECT_EQ(bounds, (winBounds{650, 290, 620, 460}));
  EXPECT_TRUE(style & ES_READONLY);
  EXPECT_TRUE(style & ES_MULTILINE);
  EXPECT_TRUE(style & WS_VSCROLL);
  EXPECT_FALSE(style & WS_HSCROLL);
  EXPECT_EQ(shown, builtinHelpText());
  EXPECT_EQ(shown.rfind(L"Ravelmoss 电脑清理 v" RAVEL_VERSION_TEXT L" 使用说明\r\n====", 0), 0u);
  EXPECT_NE(shown.find(L"\r\n== 安全承诺 ==\r\n"), std::wstring::npos);
  size_t crlf = 0, lf = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != L'\n') continue;
    ++lf;
    crlf += i > 0 && shown[i - 1] == L'\r';
  }
  EXPECT_EQ(lf, 94u);
  EXPECT_EQ(crlf, lf);
}

// The help file beside the executable, removed again whatever happens.
class HelpFile {
 public:
  HelpFile() { test::writeFile(helpFilePath(), "help"); }
  ~HelpFile() { ::DeleteFileW(helpFilePath().c_str()); }
};

TEST_F(DesktopTest, HelpWithTheFileOpensItInNotepad) {
  HelpFile file;
  open();
  runCommand(state, cmdHelp);  // returns at once: no dialog
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].program, L"notepad.exe");
  EXPECT_EQ(launched[0].args, std::vector<std::wstring>{helpFilePath()});
  EXPECT_FALSE(launched[0].hidden);
}

TEST_F(DesktopTest, HelpFallsBackToTheDialogWhenNotepadCannotStart) {
  HelpFile file;
  launchWorks = false;
  open();
  bool shown = false;
  {
    WhenShown inspect(kHelpTitle, [&](HWND dialog) {
      shown = true;
      ::PostMessageW(dialog, WM_CLOSE, 0, 0);  // the title bar's close box
    });
    runCommand(state, cmdHelp);
  }
  EXPECT_EQ(launched.size(), 1u);
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace ravel
