#include "ui/app/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "desktop/dpi.h"
#include "desktop/picture.h"
#include "desktop/placement.h"
#include "rules/rules_in_use.h"
#include "ui/app/startup_rules.h"
#include "ui/controls/box_layout.h"
#include "ui/controls/check_table.h"
#include "ui/controls/colours.h"
#include "ui/controls/drive_band.h"
#include "ui/controls/fonts.h"
#include "ui/controls/image_view.h"
#include "ui/controls/message_box.h"
#include "ui/controls/owned_window.h"
#include "ui/controls/painting.h"
#include "ui/controls/tray.h"
#include "ui/dialogs/laid_out_window.h"
#include "ui/dialogs/space_window.h"
#include "ui/flows/clean_flow.h"
#include "ui/flows/scan_flow.h"
#include "ui/flows/settings_commands.h"
#include "ui/models/cat_model.h"
#include "ui/state/commands.h"
#include "ui/state/main_view.h"
#include "ui/state/status.h"
#include "ui/texts/glance_texts.h"
#include "ui/texts/rules_texts.h"
#include "ui/texts/space_texts.h"
#include "ui/texts/texts.h"
#include "win/gdi_guard.h"

namespace ravel {

namespace {

constexpr wchar_t kClassName[] = L"RavelmossMainWindow";

constexpr UINT kTableId = 2001;

std::vector<TableColumn> categoryColumns() {
  return {{kCategoryColumnTitles[0], 180},
          {kCategoryColumnTitles[1], 105},
          {kCategoryColumnTitles[2], 85},
          {kCategoryColumnTitles[3], 85},
          {kCategoryColumnTitles[4], 300}};
}

// How a label is drawn: its font, text colour and the background behind it.
enum class FontRole { window, title, summary };
struct LabelLook {
  HWND label;
  FontRole font;
  COLORREF text;
  COLORREF back;
};

class MainWindow : LaidOutWindow {
 public:
  MainWindow(AppState& state, MainIcons icons) : state_(state), icons_(std::move(icons)) {}

  LRESULT handle(HWND window, UINT message, WPARAM wp, LPARAM lp);

 private:
  bool create(HWND window);
  HWND label(const wchar_t* text, FontRole font, COLORREF textColour, COLORREF back);
  HWND button(const wchar_t* text, UINT command);
  HMENU buildMenus();
  void buildLayout();
  void applyDpi();
  void relayout();
  void paint();
  HBRUSH brush(COLORREF colour);
  HFONT font(FontRole role) const;
  SizeHint textHint(HWND widget) const;
  void closeRequested();
  void destroyed();
  void activated(bool active);

  AppState& state_;
  CatModel catModel_{state_};  // the category table's rows
  MainIcons icons_;
  UniqueFont titleFont_, summaryFont_;
  std::map<COLORREF, UniqueBrush> brushes_;
  std::vector<LabelLook> labels_;
  std::vector<PaintedArea> painted_;
  HWND focus_ = nullptr;  // the child that had the focus when the window was last deactivated
  HWND image_ = nullptr;
  std::vector<HWND> buttons_;
  HMENU menuBar_ = nullptr;
  struct MenuPicture {
    int position;  // on the menu bar
    HICON icon;
    UniqueBitmap bitmap;  // the icon at this DPI's menu size, premultiplied
    int side = 0;
  };
  const MenuPicture* menuPicture(ULONG_PTR itemData) const;
  void drawMenuPicture(const DRAWITEMSTRUCT& item) const;
  std::vector<MenuPicture> menuPictures_;
};

bool MainWindow::create(HWND window) {
  window_ = window;
  menuBar_ = buildMenus();
  if (!menuBar_ || !::SetMenu(window, menuBar_)) return false;

  image_ = createImageView(window, icons_.tile, colours::headerBlue);
  HWND title = label(kAppName, FontRole::title, colours::white, colours::headerBlue);
  state_.statusLabel = label(kReadyText, FontRole::window, colours::white, colours::headerBlue);
  state_.summaryLabel = label(kNothingWeighedText, FontRole::summary, ::GetSysColor(COLOR_WINDOWTEXT), colours::summaryBack);
  HWND hint = label(withStagingDays(kStagingHintText).c_str(), FontRole::window, colours::hintText, colours::summaryBack);
  TableCommands rowCommands{[this](UINT command) { runCommand(state_, command); },
                            cmdCleanRow,
                            {{cmdCleanRow, kCleanRowTitle},
                             {cmdOpenRowLocation, kOpenLocationTitle},
                             {cmdPreviewRow, kPreviewMenuItem}}};
  table_ = std::make_unique<CheckTable>(window, kTableId, catModel_, categoryColumns(), std::move(rowCommands));
  state_.catTable = table_->window();
  state_.reloadCatTable = [this] { catModel_.PublishRowsReset(); };
  state_.progressBar = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, 0, 0, 0, 0, window, nullptr,
                                         ::GetModuleHandleW(nullptr), nullptr);
  state_.scanButton = button(kScanText, cmdScan);
  state_.smartButton = button(kSmartCleanText, cmdSmartClean);
  state_.cleanButton = button(kCleanText, cmdClean);
  state_.stagingButton = button(kStagingTitle, cmdStaging);
  state_.footerLabel = label(L"", FontRole::window, ::GetSysColor(COLOR_WINDOWTEXT), colours::stripBack);
  // A click on a drive maps it; without the band the window works as before.
  state_.driveBand = createDriveBand(window, [this](const std::wstring& drive) { showSpaceMap(state_, window_, drive); });
  if (!image_ || !title || !state_.statusLabel || !state_.summaryLabel || !hint || !state_.catTable ||
      !state_.progressBar || !state_.footerLabel || buttons_.size() != 4) {
    return false;
  }

  // The layout, in the order the window shows it from top to bottom.
  auto header = std::make_unique<Box>(Box::horizontal, Margins{12, 5, 12, 5}, 10);
  header->background(colours::headerBlue);
  header->add(image_, nullptr, {.minWidth = 34, .minHeight = 34, .maxWidth = 34, .maxHeight = 34});
  auto titleBlock = std::make_unique<Box>(Box::vertical, Margins{}, 0);
  titleBlock->add(title, textHint(title), {.stretch = 1}).add(state_.statusLabel, textHint(state_.statusLabel), {.stretch = 1});
  // The title block takes the width to the right edge, so that longer
  // status texts are never cut short.
  header->add(std::move(titleBlock), {.stretch = 1});

  auto summary = std::make_unique<Box>(Box::horizontal, Margins{10, 4, 10, 4}, 6);
  summary->background(colours::summaryBack);
  summary->add(state_.summaryLabel, textHint(state_.summaryLabel), {.stretch = 1});
  summary->add(hint, textHint(hint));

  auto buttons = std::make_unique<Box>(Box::horizontal, Margins{}, 6);
  for (HWND b : buttons_) {
    buttons->add(b, [](unsigned) { return SIZE{0, 0}; }, {.stretch = 1, .minHeight = 36});
  }

  auto strip = std::make_unique<Box>(Box::horizontal, Margins{8, 4, 8, 4}, 6);
  strip->background(colours::stripBack);
  strip->add(state_.footerLabel, textHint(state_.footerLabel), {.stretch = 1});

  auto body = std::make_unique<Box>(Box::vertical, Margins{10, 8, 10, 8}, 8);
  body->add(std::move(summary), {.maxHeight = 40});
  body->add(state_.catTable, [](unsigned dpi) { return SIZE{dip(400, dpi), dip(120, dpi)}; },
            {.stretch = 1000, .maxHeight = 10000});
  body->add(state_.progressBar, [](unsigned dpi) { return SIZE{0, dip(16, dpi)}; }, {.maxHeight = 16});
  body->add(std::move(buttons), {.maxHeight = 44});
  body->add(std::move(strip), {.maxHeight = 40});

  layout_ = std::make_unique<Box>(Box::vertical, Margins{}, 0);
  layout_->add(std::move(header), {.minHeight = 56, .maxHeight = 56});
  if (state_.driveBand)
    layout_->add(state_.driveBand, [](unsigned dpi) { return SIZE{0, driveBandHeight(dpi)}; });
  layout_->add(std::move(body), {.stretch = 1000, .maxHeight = 10000});

  state_.mainWindow = window;
  state_.queue.attach(window, failureBox(state_));
  applyDpi();
  refreshDriveBand(state_);
  return true;
}

HWND MainWindow::label(const wchar_t* text, FontRole role, COLORREF textColour, COLORREF back) {
  HWND l = ::CreateWindowExW(0, WC_STATICW, text,
                             WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE | SS_ENDELLIPSIS, 0, 0,
                             0, 0, window_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (l) labels_.push_back({l, role, textColour, back});
  return l;
}

HWND MainWindow::button(const wchar_t* text, UINT command) {
  HWND b = ::CreateWindowExW(0, WC_BUTTONW, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                             window_, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(command)),
                             ::GetModuleHandleW(nullptr), nullptr);
  if (b) buttons_.push_back(b);
  return b;
}

HMENU MainWindow::buildMenus() {
  HMENU bar = ::CreateMenu();
  HMENU file = ::CreatePopupMenu(), settings = ::CreatePopupMenu(), help = ::CreatePopupMenu();
  if (!bar || !file || !settings || !help) {
    for (HMENU m : {bar, file, settings, help}) {
      if (m) ::DestroyMenu(m);
    }
    return nullptr;
  }
  ::AppendMenuW(file, MF_STRING, cmdScan, kScanMenuText);
  ::AppendMenuW(file, MF_STRING, cmdSmartClean, kSmartCleanText);
  ::AppendMenuW(file, MF_STRING, cmdClean, kCleanText);
  ::AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(file, MF_STRING, cmdStaging, kStagingTitle);
  ::AppendMenuW(file, MF_STRING, cmdSpaceMap, kSpaceMenuText);
  ::AppendMenuW(file, MF_STRING, cmdOpenDataDir, kOpenDataDirText);
  ::AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(file, MF_STRING, cmdExit, kExitText);

  ::AppendMenuW(settings, MF_STRING, cmdAutoStart, kAutoStartText);
  ::AppendMenuW(settings, MF_STRING, cmdTray, kTrayText);
  ::AppendMenuW(settings, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(settings, MF_STRING, cmdConfirm, kConfirmText);
  ::AppendMenuW(settings, MF_STRING, cmdRecent, kRecentText);
  ::AppendMenuW(settings, MF_STRING, cmdPurge, kAutoPurgeText);
  ::AppendMenuW(settings, MF_STRING, cmdSchedule, kScheduleMenuText);
  // The administrator's AllowRules=0: the import is greyed, as forced settings are.
  ::AppendMenuW(settings, MF_STRING | (rulesAllowed() ? 0 : MF_GRAYED), cmdImportRules, kImportRulesMenuText);
  ::AppendMenuW(settings, MF_STRING, cmdExclusions, kExclusionsMenuText);
  ::AppendMenuW(settings, MF_STRING, cmdOldFileDays, kOldDaysMenuText);
  ::AppendMenuW(settings, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(settings, MF_STRING, cmdClearHistory, kClearHistoryText);

  ::AppendMenuW(help, MF_STRING, cmdHelp, kHelpText);
  ::AppendMenuW(help, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(help, MF_STRING, cmdAbout, kAboutText);

  ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), kFileMenu);
  ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(settings), kSettingsMenu);
  ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), kHelpMenu);

  state_.autoStartAction = {settings, cmdAutoStart};
  state_.trayAction = {settings, cmdTray};
  state_.confirmAction = {settings, cmdConfirm};
  state_.recentAction = {settings, cmdRecent};
  state_.purgeAction = {settings, cmdPurge};
  state_.oldDaysAction = {settings, cmdOldFileDays};

  int position = 0;
  for (HICON icon : {icons_.menuFile.get(), icons_.menuSettings.get(), icons_.menuHelp.get()}) {
    if (icon) menuPictures_.push_back({position, icon, {}});
    ++position;
  }
  return bar;
}

HFONT MainWindow::font(FontRole role) const {
  switch (role) {
    case FontRole::title:
      return titleFont_.get();
    case FontRole::summary:
      return summaryFont_.get();
    default:
      return windowFont_.get();
  }
}

// A label's preferred size: its current text in its font.
SizeHint MainWindow::textHint(HWND widget) const {
  return [widget](unsigned) { return labelTextSize(widget); };
}

void MainWindow::applyDpi() {
  readDpi();
  titleFont_ = makeUiFont(12, true, dpi_);
  summaryFont_ = makeUiFont(10, true, dpi_);
  for (const LabelLook& l : labels_) ::SendMessageW(l.label, WM_SETFONT, reinterpret_cast<WPARAM>(font(l.font)), TRUE);
  for (HWND b : buttons_) useWindowFont({b});
  useWindowFont({state_.catTable, state_.driveBand});

  // Menu pictures: the 16 x 16 icons at this DPI's size. The window draws
  // them itself (HBMMENU_CALLBACK), blending them over whatever background
  // the menu bar has.
  int side = dip(16, dpi_);
  for (size_t i = 0; i < menuPictures_.size(); ++i) {
    MenuPicture& m = menuPictures_[i];
    auto picture = pictureFromIcon(m.icon);
    m.bitmap = picture ? premultipliedBitmap(resizePicture(*picture, side, side)) : UniqueBitmap();
    m.side = side;
    MENUITEMINFOW info{sizeof info};
    info.fMask = MIIM_BITMAP | MIIM_DATA;
    info.hbmpItem = m.bitmap ? HBMMENU_CALLBACK : nullptr;
    info.dwItemData = i + 1;
    ::SetMenuItemInfoW(menuBar_, m.position, TRUE, &info);
  }
  ::DrawMenuBar(window_);
  relayout();
}

const MainWindow::MenuPicture* MainWindow::menuPicture(ULONG_PTR itemData) const {
  if (itemData == 0 || itemData > menuPictures_.size()) return nullptr;
  const MenuPicture& m = menuPictures_[itemData - 1];
  return m.bitmap ? &m : nullptr;
}

void MainWindow::drawMenuPicture(const DRAWITEMSTRUCT& item) const {
  const MenuPicture* m = menuPicture(item.itemData);
  if (!m) return;
  const int top = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - m->side) / 2;
  drawBitmap(item.hDC, item.rcItem.left, top, m->side, m->side, m->bitmap.get(), true);
}

void MainWindow::relayout() {
  if (!layout_) return;
  placeLayout(painted_);
  ::InvalidateRect(window_, nullptr, TRUE);
}

void MainWindow::paint() {
  PaintDc paint(window_);
  for (const PaintedArea& area : painted_) ::FillRect(paint.get(), &area.rect, brush(area.colour));
}

HBRUSH MainWindow::brush(COLORREF colour) {
  UniqueBrush& b = brushes_[colour];
  if (!b) b.reset(::CreateSolidBrush(colour));
  return b.get();
}

void MainWindow::closeRequested() {
  saveBoundsNow(window_, state_.settings);
  // Hidden to the tray, the process lives on, and so does a clean in
  // progress: its report waits for the window to come back.
  bool tray = state_.settings && state_.settings->Tray.load();
  if (closeHidesWindow(tray, state_.trayIcon.load() != 0, state_.quitting.load())) {
    hideToTray(state_);
    return;
  }
  // The process ends: a clean in progress stops at its next file and
  // records its batch first; its last step closes the window again.
  if (deferCloseUntilCleanStops(state_)) return;
  stopScan(state_);  // a scan under way has no one left to report to
  ::DestroyWindow(window_);
}

void MainWindow::destroyed() {
  state_.queue.detach();
  table_.reset();
  // The view goes with the window: every widget and menu item with it.
  static_cast<MainView&>(state_) = MainView{};
  ::PostQuitMessage(0);
}

// The focus goes back to the child that had it when the window was left,
// and to the category table at first.
void MainWindow::activated(bool active) {
  if (!active) {
    HWND focus = ::GetFocus();
    if (focus && ::IsChild(window_, focus)) focus_ = focus;
    return;
  }
  HWND target = focus_ && ::IsWindow(focus_) && ::IsWindowEnabled(focus_) ? focus_ : state_.catTable;
  if (target) ::SetFocus(target);
  followChangesElsewhere(state_);
}

LRESULT MainWindow::handle(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (handleTrayMessage(state_, message, wp, lp)) return 0;
  switch (message) {
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lp);
      unsigned dpi = windowDpi(window);
      info->ptMinTrackSize = {dip(720, dpi), dip(480, dpi)};
      return 0;
    }
    case WM_CREATE:
      return create(window) ? 0 : -1;
    case WM_ACTIVATE:
      activated(LOWORD(wp) != WA_INACTIVE);
      return 0;
    case WM_SIZE:
    case kRelayoutMessage:
      relayout();
      return 0;
    case WM_PAINT:
      paint();
      return 0;
    case WM_CTLCOLORSTATIC:
      for (const LabelLook& l : labels_) {
        if (l.label != reinterpret_cast<HWND>(lp)) continue;
        HDC dc = reinterpret_cast<HDC>(wp);
        ::SetTextColor(dc, l.text);
        ::SetBkColor(dc, l.back);
        return reinterpret_cast<LRESULT>(brush(l.back));
      }
      break;
    case WM_MEASUREITEM: {
      auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      if (item.CtlType != ODT_MENU) break;
      if (const MenuPicture* m = menuPicture(item.itemData)) {
        item.itemWidth = m->side;
        item.itemHeight = m->side;
      }
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (item.CtlType != ODT_MENU) break;
      drawMenuPicture(item);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDCANCEL && lp == 0) {  // Esc, through the dialog keys
        escapePressed(state_);
        return 0;
      }
      if (LOWORD(wp) == IDOK) {
        // Enter: the window has no default button, so Enter presses the
        // button that has the focus, if any.
        HWND focus = ::GetFocus();
        if (std::find(buttons_.begin(), buttons_.end(), focus) != buttons_.end())
          runCommand(state_, static_cast<UINT>(::GetDlgCtrlID(focus)));  // may close the window: nothing after it
        return 0;
      }
      // Menu items, the F5 shortcut and button clicks share the command ids.
      if (lp == 0 || HIWORD(wp) == BN_CLICKED) {
        runCommand(state_, LOWORD(wp));
        return 0;
      }
      break;
    case WM_NOTIFY:
      if (table_) {
        if (auto result = table_->notify(*reinterpret_cast<const NMHDR*>(lp))) return *result;
      }
      break;
    case WM_CONTEXTMENU:
      if (table_ && reinterpret_cast<HWND>(wp) == table_->window()) {
        table_->contextMenu(lp);
        return 0;
      }
      break;
    case WM_DPICHANGED:
      moveToSuggestedRect(window, lp);
      applyDpi();
      return 0;
    case kRunStepsMessage:
      state_.queue.runPending();
      return 0;
    case WM_CLOSE:
      closeRequested();
      return 0;
    case WM_DESTROY:
      destroyed();
      return 0;
  }
  return ::DefWindowProcW(window, message, wp, lp);
}

}  // namespace

HWND createMainWindow(AppState& state, MainIcons icons) {
  WNDCLASSEXW look{};
  look.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
  if (!registerOwnedClass<MainWindow>(kClassName, look)) return nullptr;
  HICON windowIcon = icons.app;
  // The declared size; the start-up placement sets the real bounds.
  unsigned dpi = windowDpi(nullptr);
  HWND window = createOwnedWindow(std::make_unique<MainWindow>(state, std::move(icons)), 0, kClassName, kWindowTitle,
                                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, dip(1080, dpi),
                                  dip(740, dpi), nullptr);
  if (!window) return nullptr;
  setWindowIcon(window, windowIcon);
  return window;
}

bool handleShortcut(AppState& state, MSG& msg) {
  static const HACCEL shortcuts = [] {  // kept for the whole run
    ACCEL f5{FVIRTKEY, VK_F5, cmdScan};
    return ::CreateAcceleratorTableW(&f5, 1);
  }();
  return state.mainWindow && shortcuts && ::TranslateAcceleratorW(state.mainWindow, shortcuts, &msg);
}

bool handleMainWindowKeys(AppState& state, MSG& msg) {
  if (handleShortcut(state, msg)) return true;
  HWND window = state.mainWindow;
  if (!window || (msg.hwnd != window && !::IsChild(window, msg.hwnd))) return false;
  // Enter on the table activates its row; the dialog keys would take it
  // for a default button that the window does not have.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && msg.hwnd == state.catTable) {
    if (::GetKeyState(VK_CONTROL) >= 0) return false;
    runCommand(state, cmdPreviewRow);  // Ctrl+Enter: the row's files
    return true;
  }
  return ::IsDialogMessageW(window, &msg);
}

int runMessageLoop(AppState& state) {
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (handleMainWindowKeys(state, msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace ravel
