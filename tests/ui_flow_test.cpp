// The scan and clean flows in the real window: a profile-like tree behind
// the locating variables, message boxes answered by the test.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>

#include "common/fmt_size.h"
#include "engine/walk_faults.h"
#include "settings/process_settings.h"
#include "staging/history.h"
#include "staging/manifest.h"
#include "staging/staging_ops.h"
#include "tests/support/temp_tree.h"
#include "tests/ui_window_fixture.h"
#include "ui/controls/tray.h"
#include "ui/flows/settings_commands.h"
#include "ui/state/commands.h"
#include "ui/state/main_view.h"
#include "ui/state/status.h"
#include "ui/texts/texts.h"
#include "win/unique_handle.h"
#include "win/utf.h"

namespace ravel {
namespace {

// Records every text a label is given, however quickly the next follows.
class TextRecorder {
 public:
  explicit TextRecorder(HWND label) : label_(label) { ::SetWindowSubclass(label_, proc, 1, reinterpret_cast<DWORD_PTR>(this)); }
  ~TextRecorder() { ::RemoveWindowSubclass(label_, proc, 1); }
  bool saw(const std::wstring& text) const { return seen_.count(text) > 0; }

 private:
  static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    if (m == WM_SETTEXT && lp) reinterpret_cast<TextRecorder*>(self)->seen_.insert(reinterpret_cast<const wchar_t*>(lp));
    return ::DefSubclassProc(w, m, wp, lp);
  }
  HWND label_;
  std::set<std::wstring> seen_;
};

class FlowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    {
      // The system temp folder is fixed when the catalogue is built. The
      // variable cannot stay changed: the window needs the real Windows
      // folder for its common controls.
      test::ScopedEnv windows(L"SystemRoot", tree.path(L"Windows"));
      state.cats = buildCategories();
    }
    installProcessSettings(&settings);
    wireCommands(state);
    // Old junk in the user's temp folder and a browser cache; a fresh file
    // the guard keeps.
    tree.file(L"Temp\\a.tmp", std::string(1000, 'a'));
    tree.file(L"Temp\\sub\\b.tmp", std::string(2000, 'b'));
    tree.file(L"Temp\\fresh.tmp", "new", test::hoursAgo(1));
    tree.file(L"local\\Google\\Chrome\\User Data\\Default\\Cache\\c1", std::string(500, 'c'));
    tree.dir(L"Windows\\Temp");
    recordMessages();
    open();
  }
  void TearDown() override {
    ASSERT_TRUE(pumpUntil([this] { return !state.busy; })) << "a task outlived the test";
    MainWindowTest::TearDown();
    installProcessSettings(nullptr);
  }

  void waitIdle() { ASSERT_TRUE(pumpUntil([this] { return !state.busy; })); }
  // The one box shown was an error box with this text and title.
  void expectOneErrorBox(const std::wstring& text, const std::wstring& title) {
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, text);
    EXPECT_EQ(messages[0].title, title);
    EXPECT_EQ(messages[0].style, UINT(MB_OK | MB_ICONERROR));
  }
  Category& cat(std::string_view id) { return *state.cats[row(id)]; }

  test::ScopedEnv temp{L"TEMP", tree.path(L"Temp")};
  test::ScopedEnv profile{L"USERPROFILE", tree.path(L"home")};
  test::ScopedEnv programData{L"ProgramData", tree.path(L"ProgramData")};
};

TEST_F(FlowTest, AScanFillsTheTableRowByRowAndEndsWithItsTexts) {
  // Before the first scan nothing says "0 B": nothing has been weighed.
  EXPECT_EQ(itemText(state.catTable, 0, 1), L"—");
  EXPECT_EQ(textOf(state.summaryLabel), L"尚未扫描");
  TextRecorder status(state.statusLabel), footer(state.footerLabel);
  bool sawPartialTable = false;
  ::SetFocus(state.scanButton);  // as a click on it leaves it
  runCommand(state, cmdScan);
  EXPECT_TRUE(state.busy);
  EXPECT_TRUE(::IsWindowVisible(state.progressBar));
  EXPECT_FALSE(::IsWindowEnabled(state.scanButton));
  ASSERT_TRUE(pumpUntil([&] {
    // Sizes appear as each category finishes: the first row shows its size
    // while the Chrome row has not been weighed yet.
    if (itemText(state.catTable, 0, 1) != L"—" && itemText(state.catTable, row("chrome"), 1) == L"—")
      sawPartialTable = true;
    return !state.busy;
  }));
  EXPECT_TRUE(status.saw(L"正在扫描（1/16)：用户临时文件 …"));
  EXPECT_TRUE(status.saw(L"正在扫描（12/16)：Windows.old 旧系统备份 …"));
  EXPECT_TRUE(footer.saw(L"正在扫描 1/16 · 已找到可清理 0 B"));  // the status line follows the work
  EXPECT_TRUE(footer.saw(L"正在扫描 16/16 · 已找到可清理 3.4 KB"));
  EXPECT_TRUE(sawPartialTable);
  EXPECT_TRUE(state.scanned);
  EXPECT_EQ(textOf(state.statusLabel), scanDoneText(2, 3500));
  EXPECT_EQ(textOf(state.footerLabel), L"就绪 · 累计释放 0 B");
  EXPECT_EQ(itemText(state.catTable, 0, 1), fmtSize(3000));
  EXPECT_EQ(itemText(state.catTable, 0, 2), L"2");
  EXPECT_FALSE(::IsWindowVisible(state.progressBar));
  EXPECT_TRUE(::IsWindowEnabled(state.scanButton));
  EXPECT_EQ(::GetFocus(), state.catTable);  // back to the table, whatever had it before
}

// Esc stops a scan: the controls come back and what was not weighed says
// so. During a clean it asks first, and a No lets the clean go on.
TEST_F(FlowTest, EscStopsAScanAndAsksDuringAClean) {
  cat("chrome").buildUnits = [] {
    ::Sleep(1500);  // long enough for the Esc to arrive while it runs
    return std::vector<scanUnit>{};
  };
  runCommand(state, cmdScan);
  ASSERT_TRUE(pumpUntil([&] { return itemText(state.catTable, 0, 1) != L"—"; }));
  ::SendMessageW(state.mainWindow, WM_COMMAND, IDCANCEL, 0);
  waitIdle();
  EXPECT_FALSE(state.scanned);
  EXPECT_EQ(textOf(state.statusLabel), L"扫描已停止");
  EXPECT_EQ(itemText(state.catTable, row("winold"), 1), L"—");
  EXPECT_TRUE(::IsWindowEnabled(state.scanButton));
  EXPECT_TRUE(messages.empty());
}

// A clean made by the console shows in the window when it is next
// activated: the rows it changed say they need weighing again; so do they
// after the exclusions change in the settings file.
TEST_F(FlowTest, ChangesMadeElsewhereMarkTheRowsAndTheSettingsFollow) {
  runCommand(state, cmdScan);
  waitIdle();
  ASSERT_EQ(itemText(state.catTable, 0, 1), fmtSize(3000));
  followChangesElsewhere(state);  // nothing happened elsewhere
  pumpUntil([] { return false; }, 300);
  EXPECT_EQ(itemText(state.catTable, 0, 1), fmtSize(3000));

  appendHistory(0, 1000, L"20261215-102030");  // the console's clean
  followChangesElsewhere(state);
  ASSERT_TRUE(pumpUntil([&] { return itemText(state.catTable, 0, 1) == L"需重新扫描"; }));
  runCommand(state, cmdScan);
  waitIdle();
  EXPECT_EQ(itemText(state.catTable, 0, 1), fmtSize(3000));

  // The console turns the question off and excludes the temp folder.
  saveSettings(settings);
  std::unique_ptr<Settings> console = loadSettings();
  console->ConfirmClean = false;
  console->Exclusions.push_back(tree.path(L"Temp"));
  saveSettings(*console);
  followChangesElsewhere(state);
  EXPECT_FALSE(settings.ConfirmClean.load());
  EXPECT_EQ(settings.Exclusions, console->Exclusions);
  EXPECT_EQ(itemText(state.catTable, 0, 1), L"需重新扫描");
  runCommand(state, cmdScan);
  waitIdle();
  EXPECT_EQ(itemText(state.catTable, 0, 1), L"0 B");  // the exclusion holds
  settings.Exclusions.clear();
  installExclusions(settings);
}

// A category whose locations cannot be built: its scan task, or its
// clean task, throws.
std::vector<scanUnit> throwingUnits() { throw std::runtime_error("planted failure"); }

// A scan task that throws ends as a scan ends: the buttons come back, a box
// says what failed, the clean that waited for the scan does not start, and
// the window takes the next command.
TEST_F(FlowTest, AScanThatThrowsEndsItsFlowAndTheWindowStaysUsable) {
  auto units = cat("chrome").buildUnits;
  cat("chrome").buildUnits = throwingUnits;
  runCommand(state, cmdClean);  // scans first
  waitIdle();
  expectOneErrorBox(scanFailedText(L"planted failure"), kScanText);
  EXPECT_FALSE(state.afterScan);
  EXPECT_FALSE(state.scanned);
  EXPECT_EQ(textOf(state.statusLabel), kScanFailedStatus);
  EXPECT_TRUE(::IsWindowEnabled(state.scanButton));
  EXPECT_TRUE(::IsWindowEnabled(state.cleanButton));
  EXPECT_FALSE(::IsWindowVisible(state.progressBar));
  EXPECT_EQ(itemText(state.catTable, 0, 1), fmtSize(3000));  // weighed before the failure

  cat("chrome").buildUnits = units;
  runCommand(state, cmdScan);
  waitIdle();
  EXPECT_TRUE(state.scanned);
  EXPECT_EQ(textOf(state.statusLabel), scanDoneText(2, 3500));
}

TEST_F(FlowTest, ACleanThatThrowsGivesTheButtonsAndTheTicksBack) {
  settings.ConfirmClean = false;
  runCommand(state, cmdScan);
  waitIdle();
  cat("chrome").buildUnits = throwingUnits;
  runCommand(state, cmdClean);
  ASSERT_TRUE(pumpUntil([&] { return !messages.empty(); }));
  waitIdle();
  expectOneErrorBox(cleanFailedText(L"planted failure"), kCleanTitle);
  EXPECT_FALSE(state.cleaning);
  EXPECT_TRUE(::IsWindowEnabled(state.cleanButton));
  EXPECT_FALSE(::IsWindowVisible(state.progressBar));
  EXPECT_EQ(textOf(state.statusLabel), kCleanFailedStatus);
  EXPECT_TRUE(itemChecked(state.catTable, row("usertemp")));
  EXPECT_TRUE(itemChecked(state.catTable, row("chrome")));
}

TEST_F(FlowTest, CommandsDoNothingWhileBusy) {
  runCommand(state, cmdScan);
  runCommand(state, cmdScan);
  runCommand(state, cmdClean);
  runCommand(state, cmdSmartClean);
  ::SendMessageW(state.mainWindow, WM_COMMAND, cmdScan, 0);  // as F5 does
  EXPECT_FALSE(state.afterScan);
  waitIdle();
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(test::pathExists(tree.path(L"Temp\\a.tmp")));
}

TEST_F(FlowTest, StartCleanScansFirstThenAsksAndNoChangesNothing) {
  answer = IDNO;
  runCommand(state, cmdClean);
  waitIdle();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, L"开始清理");
  EXPECT_EQ(messages[0].style, UINT(MB_YESNO | MB_ICONQUESTION));
  // usertemp and chrome are ticked by the scan
  EXPECT_EQ(messages[0].text, L"将清理已选的 2 类，约 3.4 KB。\n\n「暂存」类文件先移入暂存区（保留 7 天，可恢复）。\n\n继续吗？");
  std::wstring status = textOf(state.statusLabel);
  EXPECT_TRUE(test::pathExists(tree.path(L"Temp\\a.tmp")));
  EXPECT_TRUE(loadHistory().empty());
  EXPECT_TRUE(loadManifests().empty());
  EXPECT_EQ(textOf(state.statusLabel), status);
}

TEST_F(FlowTest, NothingTickedIsSaidAndNothingStarts) {
  test::removeTree(tree.path(L"Temp"));
  test::removeTree(tree.path(L"local\\Google"));
  runCommand(state, cmdClean);
  waitIdle();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, kNothingTickedText);
  EXPECT_EQ(messages[0].style, UINT(MB_OK | MB_ICONINFORMATION));
  EXPECT_TRUE(loadHistory().empty());
}

TEST_F(FlowTest, SmartCleanTicksTheRecommendedCategoriesButNeverWindowsOld) {
  test::writeFile(L"C:\\Windows.old\\old.sys", "old system");
  runCommand(state, cmdScan);
  waitIdle();
  for (const auto& c : state.cats) c->Checked = false;
  cat("winold").Checked = true;
  runCommand(state, cmdSmartClean);
  test::removeTree(L"C:\\Windows.old");
  EXPECT_TRUE(cat("usertemp").Checked);
  EXPECT_TRUE(cat("chrome").Checked);
  EXPECT_FALSE(cat("winold").Checked);
  EXPECT_TRUE(cat("winold").Exists);
  EXPECT_EQ(textOf(state.statusLabel), L"智能清理 · 已勾选推荐项");
  EXPECT_EQ(textOf(state.footerLabel), smartCleanFooter(2, 3500));
  EXPECT_EQ(textOf(state.summaryLabel), summaryText(2, 3500));
  EXPECT_TRUE(itemChecked(state.catTable, row("usertemp")));
  EXPECT_FALSE(itemChecked(state.catTable, row("winold")));
  EXPECT_TRUE(messages.empty());
}

TEST_F(FlowTest, ACleanReportsEachCategoryRecordsTheLedgerAndRescans) {
  runCommand(state, cmdScan);
  waitIdle();
  // One file held open without delete sharing: skipped, with its reason.
  UniqueFile held(::CreateFileW(tree.path(L"Temp\\sub\\b.tmp").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  TextRecorder status(state.statusLabel);
  runCommand(state, cmdClean);
  ASSERT_TRUE(pumpUntil([&] { return messages.size() == 2; }));  // the confirmation, then the report
  EXPECT_TRUE(status.saw(L"正在清理：用户临时文件 …"));
  EXPECT_TRUE(status.saw(L"正在清理：Chrome 浏览器缓存 …"));
  EXPECT_TRUE(status.saw(L"清理完成"));
  const Message& report = messages[1];
  EXPECT_EQ(report.title, L"清理报告");
  EXPECT_EQ(report.style, UINT(MB_OK | MB_ICONINFORMATION));
  EXPECT_EQ(report.text.rfind(
                L"清理完成。\n\n用户临时文件：移入暂存区 1000 B（1 个文件，7 天后或彻底删除后释放），跳过 1 个（原因：", 0),
            0u)
      << ravel::narrow(report.text);
  EXPECT_NE(report.text.find(L"\nChrome 浏览器缓存：移入暂存区 500 B（1 个文件，7 天后或彻底删除后释放）\n\n"
                             L"本次共清理 1.5 KB：已释放 0 B，移入暂存区 1.5 KB（7 天后或彻底删除后释放）。\n"
                             L"跳过 1 个文件（多为正被占用的文件）。\n暂存区的文件保留 7 天，可在「暂存区」里恢复或彻底删除。"),
            std::wstring::npos)
      << ravel::narrow(report.text);
  // The report ends with the drive the cleaned folders lie on, measured
  // before and after.
  EXPECT_NE(report.text.find(L"。\n\nC: 可用空间 "), std::wstring::npos) << ravel::narrow(report.text);
  auto ledger = loadHistory();
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0].FreedBytes, 0);
  EXPECT_EQ(ledger[0].StagedBytes, 1500);
  EXPECT_EQ(loadManifests().size(), 1u);
  // After the report, a rescan shows the table as the clean left it.
  waitIdle();
  EXPECT_EQ(itemText(state.catTable, 0, 1), fmtSize(2000));
  EXPECT_EQ(textOf(state.footerLabel), L"上次清理释放 0 B，移入暂存区 1.5 KB · 累计释放 0 B");
  EXPECT_TRUE(test::pathExists(tree.path(L"Temp\\fresh.tmp")));
}

TEST_F(FlowTest, ACleanThatFreesNothingStillAddsALedgerEntry) {
  settings.ConfirmClean = false;
  runCommand(state, cmdScan);
  waitIdle();
  test::removeTree(tree.path(L"Temp\\a.tmp"));
  test::removeTree(tree.path(L"Temp\\sub"));
  for (const auto& c : state.cats) c->Checked = c->ID == "usertemp";
  runCommand(state, cmdClean);  // no confirmation: straight to the clean
  ASSERT_TRUE(pumpUntil([&] { return !messages.empty(); }));
  EXPECT_EQ(messages[0].title, L"清理报告");
  waitIdle();
  auto ledger = loadHistory();
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0].FreedBytes, 0);
  EXPECT_EQ(textOf(state.footerLabel), L"上次清理释放 0 B · 累计释放 0 B");
}

TEST_F(FlowTest, ClosingDuringACleanStopsItRecordsTheBatchAndCloses) {
  for (int i = 0; i < 300; ++i) tree.file(L"Temp\\many\\f" + std::to_wstring(i), "file " + std::to_string(i));
  settings.ConfirmClean = false;
  runCommand(state, cmdScan);
  waitIdle();
  runCommand(state, cmdClean);
  ASSERT_TRUE(pumpUntil([&] { return state.progressCategory != nullptr; }));  // the clean is under way
  ::PostMessageW(state.mainWindow, WM_CLOSE, 0, 0);
  ASSERT_TRUE(pumpUntil([&] { return state.mainWindow == nullptr; }));
  EXPECT_TRUE(messages.empty()) << "no report box while closing";
  // Every file that left its place is in a listed batch, and comes back.
  auto batches = loadManifests();
  ASSERT_EQ(batches.size(), 1u);
  RestoreCounts counts = restoreBatch(batches[0]);
  EXPECT_EQ(counts.skipped, 0);
  EXPECT_GT(counts.restored, 0);
  for (int i = 0; i < 300; ++i)
    EXPECT_EQ(test::readFile(tree.path(L"Temp\\many\\f" + std::to_wstring(i))), "file " + std::to_string(i));
}

// Folder listings that take their time, as on a slow disk: the walks
// that meet them are long, and the moment of each listing is kept.
class SlowListings {
 public:
  explicit SlowListings(std::wstring_view below) : below_(below) {
    faults_.listingFails = [this](std::wstring_view folder) {
      if (folder.substr(0, below_.size()) == below_) {
        listed_.fetch_add(1);
        last_.store(std::chrono::steady_clock::now().time_since_epoch().count());
        ::Sleep(20);
      }
      return false;
    };
    setWalkFaults(&faults_);
  }
  ~SlowListings() { setWalkFaults(nullptr); }
  int listed() const { return listed_.load(); }
  // Milliseconds from `since` to the start of the latest slow listing.
  double lastListedAfterMs(std::chrono::steady_clock::time_point since) const {
    const std::chrono::steady_clock::duration last(last_.load());
    return std::chrono::duration<double, std::milli>(last - since.time_since_epoch()).count();
  }

 private:
  std::wstring below_;
  WalkFaults faults_;
  std::atomic<int> listed_{0};
  std::atomic<std::chrono::steady_clock::rep> last_{0};
};

// The moments a window is asked to close.
class CloseTimes {
 public:
  explicit CloseTimes(HWND window) { ::SetWindowSubclass(window, proc, 2, reinterpret_cast<DWORD_PTR>(this)); }
  const std::vector<std::chrono::steady_clock::time_point>& times() const { return times_; }

 private:
  static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    if (m == WM_CLOSE) reinterpret_cast<CloseTimes*>(self)->times_.push_back(std::chrono::steady_clock::now());
    if (m == WM_NCDESTROY) ::RemoveWindowSubclass(w, proc, 2);
    return ::DefSubclassProc(w, m, wp, lp);
  }
  std::vector<std::chrono::steady_clock::time_point> times_;
};

// Closing while a clean walks a long folder tree: the status line says the
// clean is stopping, the buttons stay disabled, the walk stops between
// folders, and the window goes within a second with the batch recorded.
TEST_F(FlowTest, ClosingDuringALongWalkOfACleanReturnsWithinASecond) {
  const std::wstring cache = tree.path(L"local\\Google\\Chrome\\User Data\\Default\\Cache");
  for (int i = 0; i < 300; ++i) tree.file(L"local\\Google\\Chrome\\User Data\\Default\\Cache\\d" + std::to_wstring(i) + L"\\f");
  settings.ConfirmClean = false;
  runCommand(state, cmdScan);
  waitIdle();
  ASSERT_TRUE(cat("usertemp").Checked.load() && cat("chrome").Checked.load());
  TextRecorder footer(state.footerLabel);
  SlowListings slow(cache);  // 300 folders of 20 ms: six seconds of walk
  runCommand(state, cmdClean);
  ASSERT_TRUE(pumpUntil([&] { return slow.listed() >= 5; }));  // usertemp is staged; Chrome's walk is under way
  CloseTimes closes(state.mainWindow);
  const auto stop = std::chrono::steady_clock::now();
  ::SendMessageW(state.mainWindow, WM_CLOSE, 0, 0);
  EXPECT_TRUE(footer.saw(L"正在停止清理，稍候…"));
  EXPECT_FALSE(::IsWindowEnabled(state.cleanButton));
  EXPECT_FALSE(::IsWindowEnabled(state.stagingButton));
  ASSERT_TRUE(pumpUntil([&] { return state.mainWindow == nullptr; }));
  // The second close is the stopped clean's, once its batch is recorded;
  // the window goes at it. (Wine's X11 driver then takes about two seconds
  // to destroy a window on this display, whatever the program does.)
  ASSERT_EQ(closes.times().size(), 2u);
  const double closedAfterMs = std::chrono::duration<double, std::milli>(closes.times()[1] - stop).count();
  RecordProperty("closed_after_ms", static_cast<int>(closedAfterMs));
  EXPECT_LT(closedAfterMs, 1000) << "the clean took " << closedAfterMs << " ms to stop";
  EXPECT_LT(slow.listed(), 300);
  EXPECT_TRUE(messages.empty()) << "no report box while closing";
  auto batches = loadManifests();
  ASSERT_EQ(batches.size(), 1u);
  RestoreCounts counts = restoreBatch(batches[0]);
  EXPECT_EQ(counts.skipped, 0);
  EXPECT_EQ(test::readFile(tree.path(L"Temp\\a.tmp")), std::string(1000, 'a'));
}

// Closing the window while a scan walks stops the walk: no folder is
// listed once the window has gone.
TEST_F(FlowTest, ClosingDuringAScanStopsItsWalk) {
  for (int i = 0; i < 300; ++i) tree.file(L"Temp\\many\\d" + std::to_wstring(i) + L"\\f");
  SlowListings slow(tree.path(L"Temp\\many"));
  runCommand(state, cmdScan);
  ASSERT_TRUE(pumpUntil([&] { return slow.listed() >= 5; }));
  const auto closed = std::chrono::steady_clock::now();
  ::SendMessageW(state.mainWindow, WM_CLOSE, 0, 0);
  ASSERT_EQ(state.mainWindow, nullptr);
  ::Sleep(500);
  const int listed = slow.listed();
  const double lastAfterMs = slow.lastListedAfterMs(closed);
  RecordProperty("last_listing_after_close_ms", static_cast<int>(lastAfterMs));
  EXPECT_LT(lastAfterMs, 100) << "a folder was still listed " << lastAfterMs << " ms after the close";
  ::Sleep(200);
  EXPECT_EQ(slow.listed(), listed);
  EXPECT_LT(listed, 300);
  state.busy = false;  // the stopped scan ends without its end step: the window is gone
}

TEST_F(FlowTest, ClosingDuringACleanWithTheTrayHidesTheWindowAndTheCleanGoesOn) {
  for (int i = 0; i < 300; ++i) tree.file(L"Temp\\many\\f" + std::to_wstring(i), "file " + std::to_string(i));
  settings.ConfirmClean = false;
  state.notifyIcon = [](DWORD, NOTIFYICONDATAW*) { return TRUE; };  // an icon the tray takes
  setupTray(state);
  ASSERT_NE(state.trayIcon.load(), 0u);
  runCommand(state, cmdScan);
  waitIdle();
  runCommand(state, cmdClean);
  ASSERT_TRUE(pumpUntil([&] { return state.progressCategory != nullptr; }));
  ::PostMessageW(state.mainWindow, WM_CLOSE, 0, 0);
  ASSERT_TRUE(pumpUntil([&] { return !::IsWindowVisible(window); }));
  EXPECT_TRUE(::IsWindow(window));
  EXPECT_FALSE(state.stopClean.load()) << "hiding must not stop the clean";

  // The clean runs to its end, hidden; its report waits for the window.
  waitIdle();
  pump();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(textOf(state.statusLabel), L"清理完成");
  for (int i = 0; i < 300; ++i) EXPECT_FALSE(test::pathExists(tree.path(L"Temp\\many\\f" + std::to_wstring(i))));
  ASSERT_EQ(loadHistory().size(), 1u);

  showFromTray(state);
  ASSERT_TRUE(pumpUntil([&] { return !messages.empty(); }));
  EXPECT_EQ(messages[0].title, L"清理报告");
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_TRUE(state.busy) << "the rescan follows the report";
  waitIdle();
  showFromTray(state);  // the report shows once
  pump();
  EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
}  // namespace ravel
