#include "ui/dialogs/space_window.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "common/fmt_size.h"
#include "common/path_text.h"
#include "desktop/dpi.h"
#include "desktop/icons.h"
#include "desktop/placement.h"
#include "engine/space_hidden.h"
#include "engine/space_lists.h"
#include "engine/space_walk.h"
#include "fs/drive_space.h"
#include "ui/state/app_state.h"
#include "ui/state/background.h"
#include "ui/controls/box_layout.h"
#include "ui/controls/space_cells.h"
#include "ui/controls/treemap_view.h"
#include "ui/dialogs/space_actions.h"
#include "ui/controls/fonts.h"
#include "ui/texts/glance_texts.h"
#include "ui/dialogs/laid_out_window.h"
#include "ui/controls/message_box.h"
#include "ui/dialogs/modal_loop.h"
#include "ui/models/space_lists_model.h"
#include "ui/models/space_map_model.h"
#include "ui/models/space_rows.h"
#include "ui/controls/treemap_picture.h"
#include "ui/controls/owned_window.h"
#include "ui/controls/pickers.h"
#include "ui/texts/space_texts.h"
#include "ui/texts/texts.h"
#include "win/error.h"

namespace ravel {

namespace {

using Clock = std::chrono::steady_clock;

constexpr wchar_t kClassName[] = L"RavelmossSpaceWindow";
constexpr int kWidth = 1120, kHeight = 740;       // as placed at opening, 96-dpi units
constexpr int kMinWidth = 760, kMinHeight = 480;  // the least it can be sized to
constexpr UINT_PTR kTickTimer = 1;
// While the walk runs: the progress and the tree every tick, a new map
// picture at most every kRedrawEvery.
constexpr UINT kTickMs = 250;
constexpr auto kRedrawEvery = std::chrono::milliseconds(1000);
constexpr size_t kLargestCount = 1000;
constexpr size_t kTypeFilterCount = 40;  // types offered in the filter, largest first
constexpr int kLegendHeight = 22;

enum Page { mapPage = 0, largestPage, typesPage, hiddenPage, pageCount };

class SpaceWindow;

// How a step posted by a task finds its window, or learns that it has
// closed. UI thread only.
struct WindowLink {
  SpaceWindow* window = nullptr;
};

// The fixed drives, "C:\" first if there.
std::vector<std::wstring> fixedDriveRoots() {
  std::vector<std::wstring> roots;
  const DWORD letters = ::GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (!(letters & (1u << i))) continue;
    const std::wstring drive{static_cast<wchar_t>(L'A' + i), L':'};
    if (isFixedDrive(drive)) roots.push_back(drive + L"\\");
  }
  return roots;
}

class SpaceWindow : LaidOutWindow {
 public:
  SpaceWindow(AppState& state, HWND owner) : state_(state), owner_(owner), link_(std::make_shared<WindowLink>()) {
    link_->window = this;
  }
  ~SpaceWindow() {
    link_->window = nullptr;
    if (cancel_) cancel_->store(true);
  }
  SpaceWindow(const SpaceWindow&) = delete;
  SpaceWindow& operator=(const SpaceWindow&) = delete;

  LRESULT handle(HWND window, UINT message, WPARAM wp, LPARAM lp);
  void start(const std::wstring& path);
  bool settled() const { return tree_ && !walking_ && !listing_ && listsShown_ && !drawing_; }
  bool select(const std::wstring& path);
  const SpaceTree* tree() const { return tree_.get(); }

 private:
  bool create(HWND window);
  HWND child(const wchar_t* className, const wchar_t* text, DWORD style, UINT id, DWORD exStyle = 0);
  HWND list(UINT id, const wchar_t* const* titles, int columns, unsigned rightAligned, bool multiple);
  void applyDpi();
  void relayout();
  void fitColumns();
  void showPage(int page);

  // The walk.
  void fillDrives();
  void rootChosen();
  void walk(const std::wstring& root);
  void tick();
  void walkEnded();
  void showProgress();
  void refreshRows();

  // The map and the lists, made on tasks from the tree.
  void requestPicture();
  void pictureArrived(std::shared_ptr<const SpaceMapPicture> picture);
  void requestLists();
  void showOutline();
  void zoomTo(SpaceIndex folder);
  void selectEntry(SpaceIndex entry);
  void drawLegend(const DRAWITEMSTRUCT& item);

  // The selection and its actions.
  std::vector<SpaceIndex> selectedEntries() const;
  SpaceSelection selection() const;
  void act(SpaceAction action);
  void contextMenu(POINT screen);
  void actionDone(const std::shared_ptr<SpaceTree>& tree, std::vector<SpaceIndex> chosen);
  void applyDrops();
  bool actionKey(UINT key);

  std::optional<LRESULT> notify(const NMHDR& header);
  std::optional<LRESULT> customDraw(NMLVCUSTOMDRAW& draw);
  void command(UINT id, UINT code);
  void close();

  AppState& state_;
  HWND owner_;
  std::shared_ptr<WindowLink> link_;

  HWND rootCombo_ = nullptr, stop_ = nullptr, progress_ = nullptr, tabs_ = nullptr, status_ = nullptr;
  HWND treeList_ = nullptr, map_ = nullptr, legend_ = nullptr;
  HWND ageLabel_ = nullptr, ageFilter_ = nullptr, typeLabel_ = nullptr, typeFilter_ = nullptr, largestList_ = nullptr;
  HWND typesList_ = nullptr, hiddenNote_ = nullptr, hiddenList_ = nullptr, hiddenDetail_ = nullptr;
  std::unique_ptr<Box> pages_[pageCount];
  std::vector<HWND> pageWidgets_[pageCount];
  int page_ = mapPage;
  bool filling_ = false;  // the program itself is changing a list's selection

  std::vector<std::wstring> comboRoots_;  // the root of each combo item before "选择文件夹…"
  std::shared_ptr<SpaceTree> tree_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  bool walking_ = false;
  std::unique_ptr<SpaceRows> rows_;
  SpaceIndex selected_ = kNoSpaceEntry;

  std::shared_ptr<SpaceTypeColours> colours_;  // the picture task's while one runs
  std::shared_ptr<const SpaceMapPicture> picture_;
  SpaceIndex zoom_ = kSpaceRoot;
  bool drawing_ = false, drawAgain_ = false;
  Clock::time_point drawnAt_{};

  LargestFilesModel largest_;
  std::vector<SpaceType> types_;
  std::vector<HiddenConsumer> hidden_;
  bool hiddenFor_ = false;  // the root is the system drive's
  bool listing_ = false, listAgain_ = false, listsShown_ = false;

  std::vector<SpaceIndex> gone_;  // what actions took, waiting for the tasks that read the tree
  bool acting_ = false;
};

HWND SpaceWindow::child(const wchar_t* className, const wchar_t* text, DWORD style, UINT id, DWORD exStyle) {
  return ::CreateWindowExW(exStyle, className, text, WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, window_,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
}

// A virtual report list; columns whose bit is set in `rightAligned` hold figures.
HWND SpaceWindow::list(UINT id, const wchar_t* const* titles, int columns, unsigned rightAligned, bool multiple) {
  HWND l = child(WC_LISTVIEWW, L"",
                 WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | (multiple ? 0 : LVS_SINGLESEL), id,
                 WS_EX_CLIENTEDGE);
  if (!l) return nullptr;
  ListView_SetExtendedListViewStyle(l, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (int i = 0; i < columns; ++i) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    col.fmt = (rightAligned >> i & 1) ? LVCFMT_RIGHT : LVCFMT_LEFT;
    col.cx = 100;
    col.pszText = const_cast<wchar_t*>(titles[i]);
    col.iSubItem = i;
    ListView_InsertColumn(l, i, &col);
  }
  return l;
}

bool SpaceWindow::create(HWND window) {
  window_ = window;
  const auto fixedHint = [](int w, int h) { return [w, h](unsigned dpi) { return SIZE{dip(w, dpi), dip(h, dpi)}; }; };
  const auto textHint = [](HWND label) { return [label](unsigned) { return labelTextSize(label); }; };

  rootCombo_ = child(WC_COMBOBOXW, L"", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kSpaceRootComboId);
  stop_ = child(WC_BUTTONW, kStopWalkText, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kSpaceStopId);
  progress_ = child(WC_STATICW, L"", WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS | SS_CENTERIMAGE, 0);
  tabs_ = child(WC_TABCONTROLW, L"", WS_VISIBLE | WS_TABSTOP, kSpaceTabsId);
  status_ = child(WC_STATICW, L"", WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS | SS_CENTERIMAGE, 0);

  treeList_ = list(kSpaceTreeListId, kSpaceTreeColumns, SpaceRows::columnCount, 0b01110, false);
  map_ = createTreemapView(window, kSpaceMapId,
                           {.hovered =
                                [this](uint32_t tile) {
                                  if (!picture_ || !tree_) return;
                                  if (tile == kNoNode) {
                                    ::SetWindowTextW(status_, L"");
                                    return;
                                  }
                                  const SpaceIndex e = picture_->layout.tiles()[tile].node;
                                  ::SetWindowTextW(status_, hoverText(tree_->path(e), tree_->size(e)).c_str());
                                },
                            .clicked = [this](uint32_t tile) { if (picture_) selectEntry(picture_->layout.tiles()[tile].node); },
                            .doubleClicked =
                                [this](uint32_t tile) {
                                  if (!picture_) return;
                                  const SpaceIndex e = picture_->layout.tiles()[tile].node;
                                  zoomTo(tree_->isFolder(e) ? e : tree_->parent(e));
                                },
                            .keyDown =
                                [this](UINT key) {
                                  if (key == VK_BACK && tree_ && zoom_ != kSpaceRoot) zoomTo(tree_->parent(zoom_));
                                  else if (key == VK_RETURN && selected_ != kNoSpaceEntry && tree_->isFolder(selected_)) zoomTo(selected_);
                                  else actionKey(key);
                                },
                            .resized = [this](int, int) { requestPicture(); },
                            .contextMenu = [this](POINT at) { contextMenu(at); }});
  if (map_) ::SetWindowLongPtrW(map_, GWL_STYLE, ::GetWindowLongPtrW(map_, GWL_STYLE) | WS_CLIPSIBLINGS);
  legend_ = child(WC_STATICW, L"", WS_VISIBLE | SS_OWNERDRAW, 0);

  ageLabel_ = child(WC_STATICW, kLargestColumns[2], SS_LEFT | SS_CENTERIMAGE, 0);
  ageFilter_ = child(WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kSpaceAgeFilterId);
  typeLabel_ = child(WC_STATICW, kTypeColumns[0], SS_LEFT | SS_CENTERIMAGE, 0);
  typeFilter_ = child(WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kSpaceTypeFilterId);
  largestList_ = list(kSpaceLargestListId, kLargestColumns, LargestFilesModel::columnCount, 0b0010, true);
  typesList_ = list(kSpaceTypesListId, kTypeColumns, 4, 0b1100, false);
  hiddenNote_ = child(WC_STATICW, kHiddenWaitText, SS_LEFT | SS_NOPREFIX, 0);
  hiddenList_ = list(kSpaceHiddenListId, kHiddenColumns, 3, 0b010, false);
  hiddenDetail_ = child(WC_EDITW, L"", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0,
                        WS_EX_CLIENTEDGE);
  for (HWND w : {rootCombo_, stop_, progress_, tabs_, status_, treeList_, map_, legend_, ageLabel_, ageFilter_,
                 typeLabel_, typeFilter_, largestList_, typesList_, hiddenNote_, hiddenList_, hiddenDetail_}) {
    if (!w) return false;
  }
  for (int i = 0; i < pageCount; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(kSpacePageTitles[i]);
    TabCtrl_InsertItem(tabs_, i, &item);
  }
  for (const wchar_t* age : kAgeFilterTexts) ::SendMessageW(ageFilter_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(age));
  ::SendMessageW(ageFilter_, CB_SETCURSEL, 0, 0);
  ::SendMessageW(typeFilter_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kAllTypesText));
  ::SendMessageW(typeFilter_, CB_SETCURSEL, 0, 0);

  auto top = std::make_unique<Box>(Box::horizontal, Margins{}, 8);
  top->add(rootCombo_, fixedHint(300, 24), {.minWidth = 260, .maxWidth = 420});
  top->add(stop_, fixedHint(80, 26), {.minHeight = 26});
  top->add(progress_, fixedHint(100, 24), {.stretch = 1});
  layout_ = std::make_unique<Box>(Box::vertical, Margins{9, 9, 9, 6}, 6);
  layout_->add(std::move(top), {.maxHeight = 28});
  // The tabs are a strip of their own, the page under it: no widget lies
  // on another, so the keys go from the tabs into the page in order.
  layout_->add(tabs_, [tabs = tabs_](unsigned) {
    RECT r{0, 0, 400, 400};
    TabCtrl_AdjustRect(tabs, FALSE, &r);
    return SIZE{0, r.top};
  });
  layout_->addSpacer({.stretch = 1000, .maxHeight = 10000});  // the page
  layout_->add(status_, fixedHint(100, 20), {.maxHeight = 20});

  auto mapSide = std::make_unique<Box>(Box::vertical, Margins{}, 4);
  mapSide->add(map_, fixedHint(200, 200), {.stretch = 1000, .maxHeight = 10000});
  mapSide->add(legend_, fixedHint(200, kLegendHeight), {.maxHeight = kLegendHeight});
  pages_[mapPage] = std::make_unique<Box>(Box::horizontal, Margins{6, 6, 6, 6}, 6);
  pages_[mapPage]->add(treeList_, fixedHint(300, 200), {.stretch = 45, .maxHeight = 10000});
  pages_[mapPage]->add(std::move(mapSide), {.stretch = 55, .maxHeight = 10000});
  pageWidgets_[mapPage] = {treeList_, map_, legend_};

  auto filters = std::make_unique<Box>(Box::horizontal, Margins{}, 6);
  filters->add(ageLabel_, textHint(ageLabel_));
  filters->add(ageFilter_, fixedHint(170, 24), {.minWidth = 150});
  filters->add(typeLabel_, textHint(typeLabel_));
  filters->add(typeFilter_, fixedHint(150, 24), {.minWidth = 120});
  filters->addSpacer();
  pages_[largestPage] = std::make_unique<Box>(Box::vertical, Margins{6, 6, 6, 6}, 6);
  pages_[largestPage]->add(std::move(filters), {.maxHeight = 26});
  pages_[largestPage]->add(largestList_, fixedHint(300, 200), {.stretch = 1000, .maxHeight = 10000});
  pageWidgets_[largestPage] = {ageLabel_, ageFilter_, typeLabel_, typeFilter_, largestList_};

  pages_[typesPage] = std::make_unique<Box>(Box::vertical, Margins{6, 6, 6, 6}, 6);
  pages_[typesPage]->add(typesList_, fixedHint(300, 200), {.stretch = 1000, .maxHeight = 10000});
  pageWidgets_[typesPage] = {typesList_};

  pages_[hiddenPage] = std::make_unique<Box>(Box::vertical, Margins{6, 6, 6, 6}, 6);
  pages_[hiddenPage]->add(hiddenNote_, textHint(hiddenNote_));
  pages_[hiddenPage]->add(hiddenList_, fixedHint(300, 160), {.stretch = 60, .maxHeight = 10000});
  pages_[hiddenPage]->add(hiddenDetail_, fixedHint(300, 100), {.stretch = 40, .maxHeight = 10000});
  pageWidgets_[hiddenPage] = {hiddenNote_, hiddenList_, hiddenDetail_};

  fillDrives();
  showPage(mapPage);
  applyDpi();
  return true;
}

void SpaceWindow::applyDpi() {
  readDpi();
  useWindowFont({rootCombo_, stop_, progress_, tabs_, status_, treeList_, legend_, ageLabel_, ageFilter_, typeLabel_,
                 typeFilter_, largestList_, typesList_, hiddenNote_, hiddenList_, hiddenDetail_});
  relayout();
}

void SpaceWindow::relayout() {
  std::vector<PaintedArea> painted;  // the window has no coloured areas
  placeLayout(painted);
  // The page takes the room between the tabs and the status line.
  RECT tabs{}, status{};
  ::GetWindowRect(tabs_, &tabs);
  ::GetWindowRect(status_, &status);
  ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&tabs), 2);
  ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&status), 2);
  const RECT area{tabs.left - dip(6, dpi_), tabs.bottom, tabs.right + dip(6, dpi_), status.top};
  HDWP positions = ::BeginDeferWindowPos(8);
  pages_[page_]->place(area, dpi_, positions, painted);
  if (positions) ::EndDeferWindowPos(positions);
  fitColumns();
}

// Fixed widths for the figures; the first column takes what is left.
void SpaceWindow::fitColumns() {
  const struct {
    HWND list;
    std::vector<int> widths;  // 96-dpi units, after the first
  } lists[] = {{treeList_, {80, 110, 70, 130}},
               {largestList_, {80, 130, 320}},
               {typesList_, {60, 90, 80}},
               {hiddenList_, {110, 520}}};
  for (const auto& l : lists) {
    int fixed = 0;
    for (size_t i = 0; i < l.widths.size(); ++i) {
      const int w = dip(l.widths[i], dpi_);
      ListView_SetColumnWidth(l.list, static_cast<int>(i + 1), w);
      fixed += w;
    }
    RECT client{};
    ::GetClientRect(l.list, &client);
    ListView_SetColumnWidth(l.list, 0, std::max(dip(140, dpi_), int(client.right) - fixed - ::GetSystemMetrics(SM_CXVSCROLL)));
  }
}

void SpaceWindow::showPage(int page) {
  page_ = page;
  TabCtrl_SetCurSel(tabs_, page);
  for (int p = 0; p < pageCount; ++p) {
    for (HWND w : pageWidgets_[p]) ::ShowWindow(w, p == page ? SW_SHOW : SW_HIDE);
  }
  // The note or the list of the hidden page, as the root has them.
  if (page == hiddenPage) {
    const bool listed = hiddenFor_ && listsShown_;
    ::ShowWindow(hiddenNote_, listed ? SW_HIDE : SW_SHOW);
    ::ShowWindow(hiddenList_, listed ? SW_SHOW : SW_HIDE);
    ::ShowWindow(hiddenDetail_, listed ? SW_SHOW : SW_HIDE);
  }
  relayout();
}

// ---- The walk ----

void SpaceWindow::fillDrives() {
  comboRoots_ = fixedDriveRoots();
  ::SendMessageW(rootCombo_, CB_RESETCONTENT, 0, 0);
  for (const std::wstring& root : comboRoots_)
    ::SendMessageW(rootCombo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(root.c_str()));
  ::SendMessageW(rootCombo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kChooseFolderText));
  // Free and total space come from a task: a drive can be slow to answer.
  startTask(
      state_.queue,
      [&state = state_, link = link_, roots = comboRoots_] {
        auto texts = std::make_shared<std::vector<std::wstring>>();
        for (const std::wstring& root : roots) {
          const std::wstring drive = root.substr(0, 2);
          const std::optional<DriveSpace> space = measureDrive(drive);
          texts->push_back(space ? driveBarText(drive, space->Free, space->Total) : drive);
        }
        state.queue.post([link, roots, texts] {
          SpaceWindow* w = link->window;
          if (!w || w->comboRoots_ != roots) return;
          const auto chosen = ::SendMessageW(w->rootCombo_, CB_GETCURSEL, 0, 0);
          for (size_t i = 0; i < texts->size(); ++i) {
            ::SendMessageW(w->rootCombo_, CB_DELETESTRING, i, 0);
            ::SendMessageW(w->rootCombo_, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>((*texts)[i].c_str()));
          }
          ::SendMessageW(w->rootCombo_, CB_SETCURSEL, chosen, 0);
        });
      },
      [](const std::wstring&) {});  // without figures the drives still show by letter
}

void SpaceWindow::rootChosen() {
  const auto chosen = static_cast<size_t>(::SendMessageW(rootCombo_, CB_GETCURSEL, 0, 0));
  if (chosen < comboRoots_.size()) {
    if (!tree_ || comboRoots_[chosen] != tree_->rootPath()) walk(comboRoots_[chosen]);
    return;
  }
  // "选择文件夹…"
  const std::wstring folder = chooseFolder(state_, window_, kChooseFolderText);
  if (!folder.empty()) {
    start(folder);
    return;
  }
  // Nothing chosen: the combo shows the root being mapped again.
  for (size_t i = 0; tree_ && i < comboRoots_.size(); ++i) {
    if (comboRoots_[i] == tree_->rootPath()) ::SendMessageW(rootCombo_, CB_SETCURSEL, i, 0);
  }
}

// Maps `path`, after saying why not when it cannot be mapped.
void SpaceWindow::start(const std::wstring& path) {
  const std::wstring wanted = path.empty() ? systemDriveRoot() : path;
  if (std::wstring problem = spaceRootProblem(wanted); !problem.empty()) {
    showMessage(state_, window_, cannotMapText(problem), kSpaceTitle, MB_OK | MB_ICONWARNING);
    return;
  }
  const std::wstring root = spaceRootPath(wanted);
  if (root.empty()) {
    showMessage(state_, window_, cannotMapText(wanted), kSpaceTitle, MB_OK | MB_ICONWARNING);
    return;
  }
  // A chosen folder gets its own item before "选择文件夹…".
  auto at = std::find(comboRoots_.begin(), comboRoots_.end(), root);
  if (at == comboRoots_.end()) {
    ::SendMessageW(rootCombo_, CB_INSERTSTRING, comboRoots_.size(), reinterpret_cast<LPARAM>(root.c_str()));
    at = comboRoots_.insert(comboRoots_.end(), root);
  }
  ::SendMessageW(rootCombo_, CB_SETCURSEL, at - comboRoots_.begin(), 0);
  walk(root);
}

void SpaceWindow::walk(const std::wstring& root) {
  if (cancel_) cancel_->store(true);  // the walk before stops; its steps are for its own tree
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  tree_ = newSpaceTree(root);
  rows_ = std::make_unique<SpaceRows>(tree_);
  colours_ = std::make_shared<SpaceTypeColours>();
  picture_.reset();
  setTreemapImage(map_, nullptr);
  zoom_ = kSpaceRoot;
  selected_ = kNoSpaceEntry;
  largest_.set(tree_, {});
  types_.clear();
  hidden_.clear();
  hiddenFor_ = isSystemDriveRoot(root);
  listsShown_ = false;
  gone_.clear();
  ListView_SetItemCountEx(largestList_, 0, 0);
  ListView_SetItemCountEx(typesList_, 0, 0);
  ListView_SetItemCountEx(hiddenList_, 0, 0);
  ::SetWindowTextW(hiddenNote_, hiddenFor_ ? kHiddenWaitText : kNoHiddenText);
  ::SetWindowTextW(hiddenDetail_, L"");
  ::SendMessageW(typeFilter_, CB_RESETCONTENT, 0, 0);
  ::SendMessageW(typeFilter_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kAllTypesText));
  ::SendMessageW(typeFilter_, CB_SETCURSEL, 0, 0);
  walking_ = true;
  ::EnableWindow(stop_, TRUE);
  refreshRows();
  showProgress();
  showPage(page_);
  ::SetTimer(window_, kTickTimer, kTickMs, nullptr);

  startTask(
      state_.queue,
      [&state = state_, link = link_, tree = tree_, cancel = cancel_] {
        walkSpace(*tree, WalkControl{cancel.get()});
        state.queue.post([link, tree] {
          if (link->window && link->window->tree_ == tree) link->window->walkEnded();
        });
      },
      [&state = state_, link = link_, tree = tree_](const std::wstring& what) {
        SpaceWindow* w = link->window;
        if (w && w->tree_ == tree) w->walkEnded();
        showMessage(state, w ? w->window_ : state.mainWindow, taskFailedText(what), kSpaceTitle, MB_OK | MB_ICONERROR);
      });
}

void SpaceWindow::tick() {
  if (!walking_) return;
  showProgress();
  refreshRows();
  if (Clock::now() - drawnAt_ >= kRedrawEvery) requestPicture();
}

void SpaceWindow::walkEnded() {
  walking_ = false;
  ::KillTimer(window_, kTickTimer);
  ::EnableWindow(stop_, FALSE);
  if (::GetFocus() == stop_) ::SetFocus(treeList_);
  showProgress();
  refreshRows();
  requestPicture();
  requestLists();
}

void SpaceWindow::showProgress() {
  if (!tree_) return;
  const SpaceTotals t = tree_->totals(kSpaceRoot);
  SpaceProgress p;
  p.root = tree_->rootPath();
  p.files = t.fileCount;
  p.bytes = t.size;
  p.links = t.linkCount;
  p.unreadable = t.unreadableCount;
  p.cloudFiles = t.cloudFileCount;
  p.cloudBytes = t.cloudSize;
  switch (tree_->state()) {
    case SpaceWalkState::walking: {
      p.state = SpaceProgress::walking;
      const SpaceIndex current = tree_->currentFolder();
      if (current != kNoSpaceEntry) p.current = tree_->path(current);
      break;
    }
    case SpaceWalkState::done: p.state = SpaceProgress::done; break;
    case SpaceWalkState::cancelled: p.state = SpaceProgress::cancelled; break;
    case SpaceWalkState::failed: p.state = SpaceProgress::failed; break;
  }
  ::SetWindowTextW(progress_, spaceProgressText(p).c_str());
}

// The rows again from the tree, the selection kept on its entry.
void SpaceWindow::refreshRows() {
  if (!rows_) {
    ListView_SetItemCountEx(treeList_, 0, 0);
    return;
  }
  rows_->refresh();
  filling_ = true;
  ListView_SetItemCountEx(treeList_, static_cast<int>(rows_->count()), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
  ListView_SetItemState(treeList_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  const size_t row = selected_ == kNoSpaceEntry ? SpaceRows::npos : rows_->rowOf(selected_);
  if (row != SpaceRows::npos)
    ListView_SetItemState(treeList_, static_cast<int>(row), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  filling_ = false;
  ::InvalidateRect(treeList_, nullptr, FALSE);
}

// ---- The map and the lists ----

void SpaceWindow::requestPicture() {
  if (!tree_) return;
  if (drawing_) {
    drawAgain_ = true;
    return;
  }
  RECT client{};
  ::GetClientRect(map_, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  drawing_ = true;
  drawAgain_ = false;
  drawnAt_ = Clock::now();
  startTask(
      state_.queue,
      [&state = state_, link = link_, tree = tree_, colours = colours_, root = zoom_, w = int(client.right),
       h = int(client.bottom)] {
        std::shared_ptr<const SpaceMapPicture> picture = drawSpaceMap(*tree, *colours, root, w, h);
        state.queue.post([link, tree, picture] {
          SpaceWindow* win = link->window;
          if (!win) return;
          win->drawing_ = false;
          if (win->tree_ == tree) win->pictureArrived(picture);
          else if (win->drawAgain_) win->requestPicture();
        });
      },
      [link = link_](const std::wstring&) {
        if (link->window) link->window->drawing_ = false;  // the next tick or size asks again
      });
}

void SpaceWindow::pictureArrived(std::shared_ptr<const SpaceMapPicture> picture) {
  picture_ = std::move(picture);
  setTreemapImage(map_, picture_);
  showOutline();
  ::InvalidateRect(legend_, nullptr, TRUE);
  ::InvalidateRect(typesList_, nullptr, FALSE);  // its colours follow the legend
  applyDrops();
  RECT client{};
  ::GetClientRect(map_, &client);
  if (drawAgain_ || picture_->root != zoom_ || client.right != picture_->width || client.bottom != picture_->height)
    requestPicture();
}

void SpaceWindow::requestLists() {
  if (!tree_ || walking_) return;
  if (listing_) {
    listAgain_ = true;
    return;
  }
  listing_ = true;
  listAgain_ = false;
  SpaceFileFilter filter;
  const auto age = ::SendMessageW(ageFilter_, CB_GETCURSEL, 0, 0);
  if (age > 0 && age < 3) filter.modifiedBefore = olderThanDays(kAgeFilterDays[age]);
  const auto type = ::SendMessageW(typeFilter_, CB_GETCURSEL, 0, 0);
  if (type > 0) {
    wchar_t text[260] = {};
    if (::SendMessageW(typeFilter_, CB_GETLBTEXTLEN, type, 0) < 260)
      ::SendMessageW(typeFilter_, CB_GETLBTEXT, type, reinterpret_cast<LPARAM>(text));
    filter.byType = true;
    filter.type = text == std::wstring(kNoTypeText) ? L"" : text;
  }
  struct Lists {
    std::vector<SpaceIndex> largest;
    std::vector<SpaceType> types;
    std::vector<HiddenConsumer> hidden;
  };
  startTask(
      state_.queue,
      [&state = state_, link = link_, tree = tree_, filter, hidden = hiddenFor_] {
        auto lists = std::make_shared<Lists>();
        lists->largest = largestFiles(*tree, kLargestCount, filter);
        lists->types = spaceTypes(*tree);
        if (hidden && tree->state() == SpaceWalkState::done) {
          const std::wstring drive = driveOf(tree->rootPath());
          lists->hidden = hiddenConsumers(*tree, measureDrive(drive), measureShadowStorage(drive));
        }
        state.queue.post([link, tree, lists] {
          SpaceWindow* w = link->window;
          if (!w) return;
          w->listing_ = false;
          if (w->tree_ != tree) return;
          w->largest_.set(tree, std::move(lists->largest));
          ListView_SetItemCountEx(w->largestList_, static_cast<int>(w->largest_.count()), 0);
          w->types_ = std::move(lists->types);
          ListView_SetItemCountEx(w->typesList_, static_cast<int>(w->types_.size()), 0);
          w->hidden_ = std::move(lists->hidden);
          ListView_SetItemCountEx(w->hiddenList_, static_cast<int>(w->hidden_.size()), 0);
          // The type filter offers the largest types, the choice kept.
          if (::SendMessageW(w->typeFilter_, CB_GETCOUNT, 0, 0) <= 1) {
            for (size_t i = 0; i < w->types_.size() && i < kTypeFilterCount; ++i) {
              const std::wstring text = typeText(w->types_[i].type);
              ::SendMessageW(w->typeFilter_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            }
          }
          for (HWND l : {w->largestList_, w->typesList_, w->hiddenList_}) ::InvalidateRect(l, nullptr, FALSE);
          w->listsShown_ = true;
          w->showPage(w->page_);
          w->applyDrops();
          if (w->listAgain_) w->requestLists();
        });
      },
      [link = link_](const std::wstring&) {
        if (link->window) link->window->listing_ = false;
      });
}

void SpaceWindow::showOutline() {
  if (!picture_ || selected_ == kNoSpaceEntry) {
    setTreemapOutline(map_, kNoNode);
    return;
  }
  const SpaceMapSource source(*tree_, *colours_);  // only its parents are read
  setTreemapOutline(map_, picture_->layout.tileOf(source, selected_));
}

void SpaceWindow::zoomTo(SpaceIndex folder) {
  if (!tree_ || folder == kNoSpaceEntry || folder == zoom_ || !tree_->isFolder(folder)) return;
  zoom_ = folder;
  ::SetWindowTextW(status_, tree_->path(folder).c_str());
  requestPicture();
}

void SpaceWindow::selectEntry(SpaceIndex entry) {
  if (!rows_) return;
  selected_ = entry;
  const size_t row = rows_->reveal(entry);
  filling_ = true;
  ListView_SetItemCountEx(treeList_, static_cast<int>(rows_->count()), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
  ListView_SetItemState(treeList_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (row != SpaceRows::npos) {
    ListView_SetItemState(treeList_, static_cast<int>(row), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(treeList_, static_cast<int>(row), FALSE);
  }
  filling_ = false;
  ::InvalidateRect(treeList_, nullptr, FALSE);
  showOutline();
}

void SpaceWindow::drawLegend(const DRAWITEMSTRUCT& item) {
  std::vector<LegendKey> keys;
  if (picture_) {
    for (const auto& ranked : picture_->legend) keys.push_back({treemapColour(ranked.colour), typeText(ranked.type)});
    keys.push_back({kOtherTypeColour, kOtherTypesText});
    keys.push_back({kFolderTileColour, kFolderKeyText});
  }
  paintLegend(item.hDC, item.rcItem, windowFont_.get(), keys, dpi_);
}

// ---- The selection and its actions ----

// The map and the tree share one selection; the largest files have their
// own, used while their list has the focus.
std::vector<SpaceIndex> SpaceWindow::selectedEntries() const {
  std::vector<SpaceIndex> entries;
  if (!tree_) return entries;
  if (::GetFocus() == largestList_) {
    for (int row = ListView_GetNextItem(largestList_, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(largestList_, row, LVNI_SELECTED)) {
      if (static_cast<size_t>(row) < largest_.count()) entries.push_back(largest_.entry(static_cast<size_t>(row)));
    }
  } else if (selected_ != kNoSpaceEntry) {
    entries.push_back(selected_);
  }
  std::erase_if(entries, [this](SpaceIndex e) { return tree_->has(e, spaceFlag::removed); });
  return entries;
}

SpaceSelection SpaceWindow::selection() const {
  SpaceSelection s;
  for (SpaceIndex e : selectedEntries()) {
    s.paths.push_back(tree_->path(e));
    s.files += tree_->fileCount(e);
    s.bytes += tree_->size(e);
  }
  return s;
}

void SpaceWindow::act(SpaceAction action) {
  const bool changes = action == SpaceAction::stage || action == SpaceAction::recycle || action == SpaceAction::erase;
  if (changes && (walking_ || acting_)) return;  // an entry can leave the tree only once the walk has ended
  const SpaceSelection chosen = selection();
  if (action == SpaceAction::copyPath && !chosen.paths.empty()) ::SetWindowTextW(status_, copiedText(chosen.paths.front()).c_str());
  const std::shared_ptr<WindowLink> link = link_;
  const bool started = runSpaceAction(state_, window_, action, chosen,
                                      [link, tree = tree_, entries = selectedEntries()] {
                                        if (link->window) link->window->actionDone(tree, entries);
                                      });
  if (started && changes && link->window) acting_ = true;
}

// Asks the disk which of the chosen entries (or entries below them) left,
// whatever the action's report said, on a task.
void SpaceWindow::actionDone(const std::shared_ptr<SpaceTree>& tree, std::vector<SpaceIndex> chosen) {
  acting_ = false;
  if (tree != tree_) return;
  startTask(
      state_.queue,
      [&state = state_, link = link_, tree, chosen = std::move(chosen)] {
        auto gone = std::make_shared<std::vector<SpaceIndex>>(entriesGone(*tree, chosen));
        state.queue.post([link, tree, gone] {
          SpaceWindow* w = link->window;
          if (!w || w->tree_ != tree) return;
          w->gone_.insert(w->gone_.end(), gone->begin(), gone->end());
          w->applyDrops();
        });
      },
      failureBox(state_));
}

// Takes what the actions removed out of the tree once no task reads it,
// and shows the tree, the map and the lists without it.
void SpaceWindow::applyDrops() {
  if (gone_.empty() || drawing_ || listing_ || walking_ || !tree_) return;
  for (SpaceIndex e : gone_) (void)tree_->drop(e);  // false: the root, or dropped already
  gone_.clear();
  if (selected_ != kNoSpaceEntry && tree_->has(selected_, spaceFlag::removed)) selected_ = tree_->parent(selected_);
  for (SpaceIndex z = zoom_; z != kNoSpaceEntry; z = tree_->parent(z)) {
    if (tree_->has(z, spaceFlag::removed)) zoom_ = tree_->parent(z);
  }
  largest_.dropRemoved();
  ListView_SetItemCountEx(largestList_, static_cast<int>(largest_.count()), 0);
  ListView_SetItemState(largestList_, -1, 0, LVIS_SELECTED);
  ::InvalidateRect(largestList_, nullptr, FALSE);
  showProgress();
  refreshRows();
  requestPicture();
  requestLists();
}

void SpaceWindow::contextMenu(POINT screen) {
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return;
  const bool chosen = !selection().paths.empty();
  const UINT any = chosen ? MF_ENABLED : MF_GRAYED;
  const UINT changes = chosen && !walking_ && !acting_ ? MF_ENABLED : MF_GRAYED;
  ::AppendMenuW(menu, MF_STRING | any, kSpaceOpenLocationId, kOpenLocationAction);
  ::AppendMenuW(menu, MF_STRING | any, kSpaceCopyPathId, kCopyPathAction);
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  const std::wstring stage = withStagingDays(kStageAction);
  ::AppendMenuW(menu, MF_STRING | changes, kSpaceStageId, stage.c_str());
  ::AppendMenuW(menu, MF_STRING | changes, kSpaceRecycleId, kRecycleAction);
  ::AppendMenuW(menu, MF_STRING | changes, kSpaceDeleteId, kDeleteAction);
  const UINT picked = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, window_, nullptr);
  ::DestroyMenu(menu);
  if (picked) command(picked, 0);
}

// The actions' keys, wherever the selection is; true when it was one.
bool SpaceWindow::actionKey(UINT key) {
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
  if (key == VK_DELETE) {
    act(ctrl ? SpaceAction::stage : shift ? SpaceAction::erase : SpaceAction::recycle);
  } else if (ctrl && key == 'C') {
    act(SpaceAction::copyPath);
  } else if (ctrl && key == 'O') {
    act(SpaceAction::openLocation);
  } else {
    return false;
  }
  return true;
}

std::optional<LRESULT> SpaceWindow::customDraw(NMLVCUSTOMDRAW& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: break;
    default: return CDRF_DODEFAULT;
  }
  const auto row = static_cast<size_t>(draw.nmcd.dwItemSpec);
  const bool shareCell = draw.nmcd.hdr.hwndFrom == treeList_ && draw.iSubItem == SpaceRows::shareColumn;
  const bool colourCell = draw.nmcd.hdr.hwndFrom == typesList_ && draw.iSubItem == 1;
  if (!shareCell && !colourCell) return CDRF_DODEFAULT;
  RECT cell{};
  ListView_GetSubItemRect(draw.nmcd.hdr.hwndFrom, static_cast<int>(row), draw.iSubItem, LVIR_BOUNDS, &cell);
  const bool selected = ListView_GetItemState(draw.nmcd.hdr.hwndFrom, static_cast<int>(row), LVIS_SELECTED) != 0;
  if (shareCell) {
    wchar_t text[32] = {};
    const bool figure = rows_ && row < rows_->count() && tree_->kind(rows_->entry(row)) != SpaceKind::link;
    if (figure) rows_->cellText(row, SpaceRows::shareColumn, text, 32);
    paintShareCell(draw.nmcd.hdc, cell, figure ? rows_->share(row) : 0, text, selected, dpi_);
  } else {
    uint16_t colour = static_cast<uint16_t>(treemapPalette().size());
    for (const auto& ranked : picture_ ? picture_->legend : std::vector<SpaceTypeColours::Ranked>{}) {
      if (row < types_.size() && ranked.type == types_[row].type) colour = ranked.colour;
    }
    paintSwatchCell(draw.nmcd.hdc, cell, treemapColour(colour), selected, dpi_);
  }
  return CDRF_SKIPDEFAULT;
}

std::optional<LRESULT> SpaceWindow::notify(const NMHDR& header) {
  if (header.hwndFrom == tabs_ && header.code == TCN_SELCHANGE) {
    showPage(TabCtrl_GetCurSel(tabs_));
    return 0;
  }
  const HWND from = header.hwndFrom;
  if (from != treeList_ && from != largestList_ && from != typesList_ && from != hiddenList_) return std::nullopt;
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      auto& info = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header));
      if (!(info.item.mask & LVIF_TEXT) || !info.item.pszText || info.item.cchTextMax <= 0 || info.item.iItem < 0) return 0;
      const auto row = static_cast<size_t>(info.item.iItem);
      const auto room = static_cast<size_t>(info.item.cchTextMax);
      info.item.pszText[0] = L'\0';
      if (from == treeList_ && rows_ && row < rows_->count()) rows_->cellText(row, info.item.iSubItem, info.item.pszText, room);
      if (from == largestList_ && row < largest_.count()) largest_.cellText(row, info.item.iSubItem, info.item.pszText, room);
      if (from == typesList_ && row < types_.size()) typeCellText(types_[row], info.item.iSubItem, info.item.pszText, room);
      if (from == hiddenList_ && row < hidden_.size()) hiddenCellText(hidden_[row], info.item.iSubItem, info.item.pszText, room);
      return 0;
    }
    case NM_CUSTOMDRAW:
      if (from == treeList_ || from == typesList_)
        return customDraw(const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header)));
      return std::nullopt;
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      if (filling_ || !(change.uChanged & LVIF_STATE) || !(change.uNewState & LVIS_SELECTED)) return 0;
      if (from == treeList_ && rows_ && change.iItem >= 0 && static_cast<size_t>(change.iItem) < rows_->count()) {
        selected_ = rows_->entry(static_cast<size_t>(change.iItem));
        ::SetWindowTextW(status_, hoverText(tree_->path(selected_), tree_->size(selected_)).c_str());
        showOutline();
      }
      if (from == hiddenList_ && change.iItem >= 0 && static_cast<size_t>(change.iItem) < hidden_.size())
        ::SetWindowTextW(hiddenDetail_, hiddenDetailText(*tree_, hidden_[static_cast<size_t>(change.iItem)]).c_str());
      return 0;
    }
    case LVN_COLUMNCLICK:
      if (from == largestList_) {
        ListView_SetItemState(largestList_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);  // rows move
        largest_.sortBy(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
        ::InvalidateRect(largestList_, nullptr, FALSE);
      }
      return 0;
    case LVN_KEYDOWN: {
      const UINT key = reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey;
      if (actionKey(key)) return 0;
      if (from == treeList_ && rows_) {
        const int row = ListView_GetNextItem(treeList_, -1, LVNI_FOCUSED);
        if (row < 0) return 0;
        if (key == VK_RIGHT || key == VK_LEFT) {
          const bool open = rows_->expanded(static_cast<size_t>(row));
          if (key == VK_RIGHT && !open) rows_->setExpanded(static_cast<size_t>(row), true);
          else if (key == VK_LEFT && open) rows_->setExpanded(static_cast<size_t>(row), false);
          else if (key == VK_LEFT && tree_->parent(rows_->entry(static_cast<size_t>(row))) != kNoSpaceEntry)
            selectEntry(tree_->parent(rows_->entry(static_cast<size_t>(row))));
          refreshRows();
        } else if (key == VK_BACK && zoom_ != kSpaceRoot) {
          zoomTo(tree_->parent(zoom_));
        }
      }
      return 0;
    }
    case NM_DBLCLK: {
      const int row = reinterpret_cast<const NMITEMACTIVATE&>(header).iItem;
      if (from == treeList_ && rows_ && row >= 0) {
        rows_->setExpanded(static_cast<size_t>(row), !rows_->expanded(static_cast<size_t>(row)));
        refreshRows();
      } else if (from == largestList_ && row >= 0) {
        act(SpaceAction::openLocation);
      }
      return 0;
    }
    default:
      return std::nullopt;
  }
}

void SpaceWindow::command(UINT id, UINT code) {
  switch (id) {
    case kSpaceRootComboId:
      if (code == CBN_SELCHANGE) rootChosen();
      break;
    case kSpaceAgeFilterId:
    case kSpaceTypeFilterId:
      if (code == CBN_SELCHANGE) requestLists();
      break;
    case kSpaceStopId:
      if (cancel_) cancel_->store(true);
      break;
    case kSpaceOpenLocationId: act(SpaceAction::openLocation); break;
    case kSpaceCopyPathId: act(SpaceAction::copyPath); break;
    case kSpaceStageId: act(SpaceAction::stage); break;
    case kSpaceRecycleId: act(SpaceAction::recycle); break;
    case kSpaceDeleteId: act(SpaceAction::erase); break;
    case IDOK: {
      // Enter: a folder of the tree opens or closes, a selected folder in
      // the map is zoomed into, a file of the list shows in Explorer.
      const HWND focus = ::GetFocus();
      if (focus == treeList_ && rows_) {
        const int row = ListView_GetNextItem(treeList_, -1, LVNI_FOCUSED);
        if (row >= 0) {
          rows_->setExpanded(static_cast<size_t>(row), !rows_->expanded(static_cast<size_t>(row)));
          refreshRows();
        }
      } else if (focus == map_ && selected_ != kNoSpaceEntry) {
        zoomTo(tree_->isFolder(selected_) ? selected_ : tree_->parent(selected_));
      } else if (focus == largestList_) {
        act(SpaceAction::openLocation);
      } else if (focus == stop_) {
        command(kSpaceStopId, BN_CLICKED);
      }
      break;
    }
    case IDCANCEL:
      close();
      break;
  }
}

bool SpaceWindow::select(const std::wstring& path) {
  if (!tree_) return false;
  SpaceIndex e = kSpaceRoot;
  if (!samePathText(path, tree_->rootPath())) {
    const std::optional<std::wstring_view> relative = relativeBelow(path, tree_->rootPath());
    e = relative ? tree_->find(*relative) : kNoSpaceEntry;
  }
  if (e == kNoSpaceEntry) return false;
  showPage(mapPage);
  ::SetFocus(treeList_);
  selectEntry(e);
  return true;
}

// The owner comes back before the window goes, so that it is the window
// that becomes active.
void SpaceWindow::close() {
  if (cancel_) cancel_->store(true);
  ::KillTimer(window_, kTickTimer);
  if (owner_) ::EnableWindow(owner_, TRUE);
  ::DestroyWindow(window_);
}

LRESULT SpaceWindow::handle(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_CREATE:
      return create(window) ? 0 : -1;
    case WM_GETMINMAXINFO: {
      const unsigned dpi = windowDpi(window);
      reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = {dip(kMinWidth, dpi), dip(kMinHeight, dpi)};
      return 0;
    }
    case WM_SIZE:
      if (layout_) relayout();
      return 0;
    case WM_TIMER:
      if (wp == kTickTimer) tick();
      return 0;
    case WM_COMMAND:
      command(LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_NOTIFY:
      if (auto result = notify(*reinterpret_cast<const NMHDR*>(lp))) return *result;
      break;
    case WM_DRAWITEM:
      if (reinterpret_cast<const DRAWITEMSTRUCT*>(lp)->hwndItem == legend_) {
        drawLegend(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        return TRUE;
      }
      break;
    case WM_CONTEXTMENU: {
      const HWND from = reinterpret_cast<HWND>(wp);
      if (from != treeList_ && from != largestList_) break;
      POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      if (at.x == -1 && at.y == -1) {  // from the keyboard: at the focused row
        RECT r{};
        const int row = ListView_GetNextItem(from, -1, LVNI_FOCUSED);
        if (row < 0 || !ListView_GetItemRect(from, row, &r, LVIR_LABEL)) ::GetClientRect(from, &r);
        at = {r.left + dip(8, dpi_), r.bottom};
        ::ClientToScreen(from, &at);
      }
      contextMenu(at);
      return 0;
    }
    case WM_ACTIVATE:
      // The focus comes back to the page's first widget that takes it.
      if (LOWORD(wp) != WA_INACTIVE && !::IsChild(window, ::GetFocus())) {
        const HWND lists[pageCount] = {treeList_, largestList_, typesList_, hiddenList_};
        ::SetFocus(::IsWindowVisible(lists[page_]) ? lists[page_] : tabs_);
      }
      return 0;
    case WM_DPICHANGED:
      moveToSuggestedRect(window, lp);
      applyDpi();
      return 0;
    case WM_CLOSE:
      close();
      return 0;
  }
  return ::DefWindowProcW(window, message, wp, lp);
}

}  // namespace

HWND openSpaceMap(AppState& state, HWND owner, const std::wstring& path) {
  WNDCLASSEXW look{};
  look.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
  HWND window = nullptr;
  if (registerOwnedClass<SpaceWindow>(kClassName, look)) {
    window = createOwnedWindow(std::make_unique<SpaceWindow>(state, owner), WS_EX_CONTROLPARENT, kClassName, kSpaceTitle,
                               WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, kWidth, kHeight,
                               owner);
  }
  if (!window) {
    const DWORD code = ::GetLastError();
    showMessage(state, owner, taskFailedText(systemMessage(code ? code : ERROR_CAN_NOT_COMPLETE)), kSpaceTitle,
                MB_OK | MB_ICONERROR);
    return nullptr;
  }
  setWindowIcon(window, appIcon());
  const unsigned dpi = windowDpi(window);
  centerDialog(window, owner, dip(kWidth, dpi), dip(kHeight, dpi));
  if (owner) ::EnableWindow(owner, FALSE);
  ::ShowWindow(window, SW_SHOW);
  ::UpdateWindow(window);
  ownedObject<SpaceWindow>(window, kClassName)->start(path);
  return window;
}

void showSpaceMap(AppState& state, HWND owner, const std::wstring& path) {
  if (HWND window = openSpaceMap(state, owner, path)) runModalLoop(window);
}

bool spaceMapSettled(HWND window) {
  const SpaceWindow* w = ownedObject<SpaceWindow>(window, kClassName);
  return w && w->settled();
}

bool selectSpaceEntry(HWND window, const std::wstring& path) {
  SpaceWindow* w = ownedObject<SpaceWindow>(window, kClassName);
  return w && w->select(path);
}

const SpaceTree* spaceMapTree(HWND window) {
  const SpaceWindow* w = ownedObject<SpaceWindow>(window, kClassName);
  return w ? w->tree() : nullptr;
}

}  // namespace ravel
