#include "ui/dialogs/space_window.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "common/path_text.h"
#include "desktop/dpi.h"
#include "engine/space_hidden.h"
#include "engine/space_walk.h"
#include "fs/drive_space.h"
#include "ui/controls/box_layout.h"
#include "ui/controls/child_widgets.h"
#include "ui/controls/message_box.h"
#include "ui/controls/owned_window.h"
#include "ui/controls/pickers.h"
#include "ui/dialogs/modal_loop.h"
#include "ui/dialogs/owned_dialog.h"
#include "ui/dialogs/space_actions.h"
#include "ui/dialogs/space_lists_pane.h"
#include "ui/dialogs/space_map_pane.h"
#include "ui/dialogs/space_tree_pane.h"
#include "ui/dialogs/space_window_actions.h"
#include "ui/state/app_state.h"
#include "ui/state/background.h"
#include "ui/texts/glance_texts.h"
#include "ui/texts/space_texts.h"
#include "ui/texts/texts.h"

namespace ravel {

namespace {

constexpr wchar_t kClassName[] = L"RavelmossSpaceWindow";
constexpr int kWidth = 1120, kHeight = 740;       // as placed at opening, 96-dpi units
constexpr int kMinWidth = 760, kMinHeight = 480;  // the least it can be sized to
constexpr UINT_PTR kTickTimer = 1;
// While the walk runs: the progress and the tree every tick, and a new
// map picture now and then.
constexpr UINT kTickMs = 250;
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

class SpaceWindow : public OwnedDialog {
 public:
  SpaceWindow(AppState& state, HWND owner)
      : OwnedDialog(owner, {kMinWidth, kMinHeight}), state_(state), link_(std::make_shared<WindowLink>()),
        folders_(folderEvents()), map_(state, mapEvents()), lists_(state, [this] { listsArrived(); }) {
    link_->window = this;
  }
  ~SpaceWindow() override {
    link_->window = nullptr;
    if (cancel_) cancel_->store(true);
  }

  void start(const std::wstring& path);
  bool settled() const { return tree_ && !walking_ && !lists_.busy() && lists_.shown() && !map_.busy(); }
  bool select(const std::wstring& path);
  const SpaceTree* tree() const { return tree_.get(); }

 protected:
  bool create() override;
  std::optional<LRESULT> notify(const NMHDR& header) override;
  HWND mainWidget() const override;
  void relayout() override;
  void close() override;
  void control(UINT id, UINT code) override;
  std::optional<LRESULT> message(UINT message, WPARAM wp, LPARAM lp) override;

 private:
  SpaceTreePane::Events folderEvents();
  SpaceMapPane::Events mapEvents();
  void showPage(int page);

  // The walk.
  void fillDrives();
  void rootChosen();
  void walk(const std::wstring& root);
  void tick();
  void walkEnded();
  void showProgress();

  // The lists and the shared selection.
  void requestLists();
  void listsArrived();
  void selectEntry(SpaceIndex entry);

  // The selection and its actions.
  std::vector<SpaceIndex> selectedEntries() const;
  void act(SpaceAction action);
  void contextMenu(POINT screen);
  void actionDone(const std::shared_ptr<SpaceTree>& tree, std::vector<SpaceIndex> chosen);
  void applyDrops();
  bool actionKey(UINT key);

  AppState& state_;
  std::shared_ptr<WindowLink> link_;

  HWND rootCombo_ = nullptr, stop_ = nullptr, progress_ = nullptr, tabs_ = nullptr, status_ = nullptr;
  SpaceTreePane folders_;
  SpaceMapPane map_;
  SpaceListsPane lists_;
  std::unique_ptr<Box> pages_[pageCount];
  std::vector<HWND> pageWidgets_[pageCount];
  int page_ = mapPage;

  std::vector<std::wstring> comboRoots_;  // the root of each combo item before "选择文件夹…"
  std::shared_ptr<SpaceTree> tree_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  bool walking_ = false;

  std::vector<SpaceIndex> gone_;  // what actions took, waiting for the tasks that read the tree
  bool acting_ = false;
};

SpaceTreePane::Events SpaceWindow::folderEvents() {
  SpaceTreePane::Events events;
  events.selected = [this](SpaceIndex e) {
    ::SetWindowTextW(status_, hoverText(tree_->path(e), tree_->size(e)).c_str());
    map_.outline(e);
  };
  events.back = [this] { map_.zoomOut(); };
  return events;
}

SpaceMapPane::Events SpaceWindow::mapEvents() {
  SpaceMapPane::Events events;
  events.hovered = [this](SpaceIndex e) {
    ::SetWindowTextW(status_, e == kNoSpaceEntry ? L"" : hoverText(tree_->path(e), tree_->size(e)).c_str());
  };
  events.clicked = [this](SpaceIndex e) { selectEntry(e); };
  events.zoomed = [this](SpaceIndex folder) { ::SetWindowTextW(status_, tree_->path(folder).c_str()); };
  events.keyDown = [this](UINT key) {
    const SpaceIndex selected = folders_.selected();
    if (key == VK_RETURN && selected != kNoSpaceEntry && tree_->isFolder(selected)) map_.zoomTo(selected);
    else actionKey(key);
  };
  events.contextMenu = [this](POINT at) { contextMenu(at); };
  events.arrived = [this](const SpaceMapPicture& picture) {
    lists_.setLegend(picture.legend);
    applyDrops();
  };
  return events;
}

bool SpaceWindow::create() {
  rootCombo_ = createChild(window_, WC_COMBOBOXW, L"", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                           kSpaceRootComboId);
  stop_ = button(kStopWalkText, kSpaceStopId, [this] {
    if (cancel_) cancel_->store(true);
  });
  progress_ = createChild(window_, WC_STATICW, L"", WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS | SS_CENTERIMAGE, 0);
  tabs_ = createChild(window_, WC_TABCONTROLW, L"", WS_VISIBLE | WS_TABSTOP, kSpaceTabsId);
  status_ = createChild(window_, WC_STATICW, L"", WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS | SS_CENTERIMAGE, 0);
  for (HWND w : {rootCombo_, stop_, progress_, tabs_, status_, folders_.create(window_, kSpaceTreeListId)}) {
    if (!w) return false;
  }
  if (!map_.create(window_, kSpaceMapId) || !lists_.create(window_)) return false;
  for (int i = 0; i < pageCount; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(kSpacePageTitles[i]);
    TabCtrl_InsertItem(tabs_, i, &item);
  }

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
  mapSide->add(map_.map(), fixedHint(200, 200), {.stretch = 1000, .maxHeight = 10000});
  mapSide->add(map_.legend(), fixedHint(200, kLegendHeight), {.maxHeight = kLegendHeight});
  pages_[mapPage] = std::make_unique<Box>(Box::horizontal, Margins{6, 6, 6, 6}, 6);
  pages_[mapPage]->add(folders_.list(), fixedHint(300, 200), {.stretch = 45, .maxHeight = 10000});
  pages_[mapPage]->add(std::move(mapSide), {.stretch = 55, .maxHeight = 10000});
  pageWidgets_[mapPage] = {folders_.list(), map_.map(), map_.legend()};
  const auto take = [this](Page page, SpaceListsPane::Page made) {
    pages_[page] = std::move(made.box);
    pageWidgets_[page] = std::move(made.widgets);
  };
  take(largestPage, lists_.largestPage());
  take(typesPage, lists_.typesPage());
  take(hiddenPage, lists_.hiddenPage());

  std::vector<HWND> fonted{rootCombo_, progress_, tabs_, status_, folders_.list(), map_.legend()};
  for (HWND w : lists_.widgets()) fonted.push_back(w);
  useWindowFontFor(fonted);
  fillDrives();
  showPage(mapPage);
  applyDpi();
  return true;
}

void SpaceWindow::relayout() {
  if (!layout_) return;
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
  // Fixed widths for the figures; the name takes what is left.
  folders_.fitColumns(dpi_);
  lists_.fitColumns(dpi_);
}

void SpaceWindow::showPage(int page) {
  page_ = page;
  TabCtrl_SetCurSel(tabs_, page);
  for (int p = 0; p < pageCount; ++p) {
    for (HWND w : pageWidgets_[p]) ::ShowWindow(w, p == page ? SW_SHOW : SW_HIDE);
  }
  if (page == hiddenPage) lists_.showHiddenPage();
  relayout();
}

// The focus comes back to the page's list, or to the tabs.
HWND SpaceWindow::mainWidget() const {
  const HWND lists[pageCount] = {folders_.list(), lists_.largestList(), lists_.typesList(), lists_.hiddenList()};
  return ::IsWindowVisible(lists[page_]) ? lists[page_] : tabs_;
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
  folders_.reset(tree_);
  map_.reset(tree_);
  lists_.reset(tree_, isSystemDriveRoot(root));
  gone_.clear();
  walking_ = true;
  ::EnableWindow(stop_, TRUE);
  folders_.refresh();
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
  folders_.refresh();
  if (map_.dueForRedraw()) map_.request();
}

void SpaceWindow::walkEnded() {
  walking_ = false;
  ::KillTimer(window_, kTickTimer);
  ::EnableWindow(stop_, FALSE);
  if (::GetFocus() == stop_) ::SetFocus(folders_.list());
  showProgress();
  folders_.refresh();
  map_.request();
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

// ---- The map and the lists ----

void SpaceWindow::requestLists() {
  if (tree_ && !walking_) lists_.request();
}

void SpaceWindow::listsArrived() {
  showPage(page_);
  applyDrops();
}

// ---- The selection and its actions ----

// The tree and the map show the same selection.
void SpaceWindow::selectEntry(SpaceIndex entry) {
  folders_.select(entry);
  map_.outline(entry);
}

// The map and the tree share one selection; the largest files have their
// own, used while their list has the focus.
std::vector<SpaceIndex> SpaceWindow::selectedEntries() const {
  std::vector<SpaceIndex> entries;
  if (!tree_) return entries;
  if (::GetFocus() == lists_.largestList()) entries = lists_.selectedFiles();
  else if (folders_.selected() != kNoSpaceEntry) entries.push_back(folders_.selected());
  std::erase_if(entries, [this](SpaceIndex e) { return tree_->has(e, spaceFlag::removed); });
  return entries;
}

void SpaceWindow::act(SpaceAction action) {
  if (changesFiles(action) && (walking_ || acting_)) return;  // an entry can leave the tree only once the walk has ended
  const std::vector<SpaceIndex> entries = selectedEntries();
  const SpaceSelection chosen = tree_ ? spaceSelection(*tree_, entries) : SpaceSelection{};
  if (action == SpaceAction::copyPath && !chosen.paths.empty()) ::SetWindowTextW(status_, copiedText(chosen.paths.front()).c_str());
  const std::shared_ptr<WindowLink> link = link_;
  const bool started = runSpaceAction(state_, window_, action, chosen, [link, tree = tree_, entries] {
    if (link->window) link->window->actionDone(tree, entries);
  });
  if (started && changesFiles(action) && link->window) acting_ = true;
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
  if (gone_.empty() || map_.busy() || lists_.busy() || walking_ || !tree_) return;
  for (SpaceIndex e : gone_) (void)tree_->drop(e);  // false: the root, or dropped already
  gone_.clear();
  folders_.leaveRemoved();
  map_.leaveRemoved();
  lists_.dropRemoved();
  showProgress();
  folders_.refresh();
  map_.request();
  requestLists();
}

void SpaceWindow::contextMenu(POINT screen) {
  const bool chosen = !selectedEntries().empty();
  if (const auto action = pickSpaceAction(window_, screen, chosen, !walking_ && !acting_)) act(*action);
}

// The actions' keys, wherever the selection is; true when it was one.
bool SpaceWindow::actionKey(UINT key) {
  const auto action = spaceActionOfKey(key, ::GetKeyState(VK_CONTROL) < 0, ::GetKeyState(VK_SHIFT) < 0);
  if (action) act(*action);
  return action.has_value();
}

// ---- The messages ----

std::optional<LRESULT> SpaceWindow::notify(const NMHDR& header) {
  const HWND from = header.hwndFrom;
  if (from == tabs_ && header.code == TCN_SELCHANGE) {
    showPage(TabCtrl_GetCurSel(tabs_));
    return 0;
  }
  const HWND tree = folders_.list();
  const bool list =
      from == tree || from == lists_.largestList() || from == lists_.typesList() || from == lists_.hiddenList();
  if (header.code == LVN_KEYDOWN && list) {
    const UINT key = reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey;
    if (!actionKey(key) && from == tree) folders_.key(key);
    return 0;
  }
  if (header.code == NM_DBLCLK && from == lists_.largestList()) {
    if (reinterpret_cast<const NMITEMACTIVATE&>(header).iItem >= 0) act(SpaceAction::openLocation);
    return 0;
  }
  if (auto result = lists_.notify(header)) return result;
  return folders_.notify(header, dpi_);
}

void SpaceWindow::control(UINT id, UINT code) {
  if (lists_.control(id, code)) return;
  if (const auto action = spaceActionOfCommand(id)) {
    act(*action);
    return;
  }
  switch (id) {
    case kSpaceRootComboId:
      if (code == CBN_SELCHANGE) rootChosen();
      break;
    case IDOK: {
      // Enter: a folder of the tree opens or closes, a selected folder in
      // the map is zoomed into, a file of the list shows in Explorer.
      const HWND focus = ::GetFocus();
      const SpaceIndex selected = folders_.selected();
      if (focus == folders_.list()) folders_.toggleFocused();
      else if (focus == map_.map() && selected != kNoSpaceEntry)
        map_.zoomTo(tree_->isFolder(selected) ? selected : tree_->parent(selected));
      else if (focus == lists_.largestList()) act(SpaceAction::openLocation);
      break;
    }
    case IDCANCEL:
      close();
      break;
  }
}

std::optional<LRESULT> SpaceWindow::message(UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_TIMER:
      if (wp == kTickTimer) tick();
      return 0;
    case WM_DRAWITEM:
      if (!map_.drawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp), windowFont_.get(), dpi_)) return std::nullopt;
      return TRUE;
    case WM_CONTEXTMENU: {
      const HWND from = reinterpret_cast<HWND>(wp);
      if (from != folders_.list() && from != lists_.largestList()) return std::nullopt;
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
    default:
      return std::nullopt;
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
  ::SetFocus(folders_.list());
  selectEntry(e);
  return true;
}

// The walk stops with the window.
void SpaceWindow::close() {
  if (cancel_) cancel_->store(true);
  ::KillTimer(window_, kTickTimer);
  OwnedDialog::close();
}

}  // namespace

HWND openSpaceMap(AppState& state, HWND owner, const std::wstring& path) {
  HWND window = createOwnedDialog(std::make_unique<SpaceWindow>(state, owner), kClassName, kSpaceTitle, {kWidth, kHeight},
                                  owner, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
  if (!window) {
    showMessage(state, owner, taskFailedText(creationFailure()), kSpaceTitle, MB_OK | MB_ICONERROR);
    return nullptr;
  }
  showWithinWorkArea(window, owner, {kWidth, kHeight});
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
