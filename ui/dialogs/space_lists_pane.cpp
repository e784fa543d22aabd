#include "ui/dialogs/space_lists_pane.h"

#include <commctrl.h>

#include <string>
#include <utility>

#include "common/file_time.h"
#include "desktop/dpi.h"
#include "engine/shadow_storage.h"
#include "fs/drive_space.h"
#include "ui/controls/child_widgets.h"
#include "ui/controls/fonts.h"
#include "ui/controls/space_cells.h"
#include "ui/controls/treemap_picture.h"
#include "ui/dialogs/space_window.h"
#include "ui/state/app_state.h"
#include "ui/state/background.h"
#include "ui/texts/space_texts.h"

namespace ravel {

namespace {

constexpr size_t kLargestCount = 1000;
constexpr size_t kTypeFilterCount = 40;  // types offered in the filter, largest first

}  // namespace

SpaceListsPane::SpaceListsPane(AppState& state, std::function<void()> arrived)
    : state_(state), arrived_(std::move(arrived)), link_(std::make_shared<Link>()) {
  link_->pane = this;
}

SpaceListsPane::~SpaceListsPane() { link_->pane = nullptr; }

bool SpaceListsPane::create(HWND window) {
  window_ = window;
  ageLabel_ = createChild(window, WC_STATICW, kLargestColumns[2], SS_LEFT | SS_CENTERIMAGE, 0);
  ageFilter_ = createChild(window, WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kSpaceAgeFilterId);
  typeLabel_ = createChild(window, WC_STATICW, kTypeColumns[0], SS_LEFT | SS_CENTERIMAGE, 0);
  typeFilter_ = createChild(window, WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kSpaceTypeFilterId);
  largestList_ = createVirtualList(window, kSpaceLargestListId, kLargestColumns, LargestFilesModel::columnCount, 0b0010,
                                   true);
  typesList_ = createVirtualList(window, kSpaceTypesListId, kTypeColumns, 4, 0b1100, false);
  hiddenNote_ = createChild(window, WC_STATICW, kHiddenWaitText, SS_LEFT | SS_NOPREFIX, 0);
  hiddenList_ = createVirtualList(window, kSpaceHiddenListId, kHiddenColumns, 3, 0b010, false);
  hiddenDetail_ = createChild(window, WC_EDITW, L"", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                              0, WS_EX_CLIENTEDGE);
  for (HWND w : widgets()) {
    if (!w) return false;
  }
  for (const wchar_t* age : kAgeFilterTexts) ::SendMessageW(ageFilter_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(age));
  ::SendMessageW(ageFilter_, CB_SETCURSEL, 0, 0);
  ::SendMessageW(typeFilter_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kAllTypesText));
  ::SendMessageW(typeFilter_, CB_SETCURSEL, 0, 0);
  return true;
}

std::vector<HWND> SpaceListsPane::widgets() const {
  return {ageLabel_, ageFilter_, typeLabel_, typeFilter_, largestList_, typesList_, hiddenNote_, hiddenList_, hiddenDetail_};
}

namespace {

SizeHint textHint(HWND label) {
  return [label](unsigned) { return labelTextSize(label); };
}

}  // namespace

SpaceListsPane::Page SpaceListsPane::largestPage() {
  auto filters = std::make_unique<Box>(Box::horizontal, Margins{}, 6);
  filters->add(ageLabel_, textHint(ageLabel_));
  filters->add(ageFilter_, fixedHint(170, 24), {.minWidth = 150});
  filters->add(typeLabel_, textHint(typeLabel_));
  filters->add(typeFilter_, fixedHint(150, 24), {.minWidth = 120});
  filters->addSpacer();
  Page page{std::make_unique<Box>(Box::vertical, Margins{6, 6, 6, 6}, 6),
            {ageLabel_, ageFilter_, typeLabel_, typeFilter_, largestList_}};
  page.box->add(std::move(filters), {.maxHeight = 26});
  page.box->add(largestList_, fixedHint(300, 200), {.stretch = 1000, .maxHeight = 10000});
  return page;
}

SpaceListsPane::Page SpaceListsPane::typesPage() {
  Page page{std::make_unique<Box>(Box::vertical, Margins{6, 6, 6, 6}, 6), {typesList_}};
  page.box->add(typesList_, fixedHint(300, 200), {.stretch = 1000, .maxHeight = 10000});
  return page;
}

SpaceListsPane::Page SpaceListsPane::hiddenPage() {
  Page page{std::make_unique<Box>(Box::vertical, Margins{6, 6, 6, 6}, 6), {hiddenNote_, hiddenList_, hiddenDetail_}};
  page.box->add(hiddenNote_, textHint(hiddenNote_));
  page.box->add(hiddenList_, fixedHint(300, 160), {.stretch = 60, .maxHeight = 10000});
  page.box->add(hiddenDetail_, fixedHint(300, 100), {.stretch = 40, .maxHeight = 10000});
  return page;
}

void SpaceListsPane::showHiddenPage() const {
  const bool listed = systemRoot_ && listsShown_;
  ::ShowWindow(hiddenNote_, listed ? SW_HIDE : SW_SHOW);
  ::ShowWindow(hiddenList_, listed ? SW_SHOW : SW_HIDE);
  ::ShowWindow(hiddenDetail_, listed ? SW_SHOW : SW_HIDE);
}

void SpaceListsPane::reset(std::shared_ptr<SpaceTree> tree, bool systemRoot) {
  tree_ = std::move(tree);
  largest_.set(tree_, {});
  types_.clear();
  hidden_.clear();
  systemRoot_ = systemRoot;
  listsShown_ = false;
  ListView_SetItemCountEx(largestList_, 0, 0);
  ListView_SetItemCountEx(typesList_, 0, 0);
  ListView_SetItemCountEx(hiddenList_, 0, 0);
  ::SetWindowTextW(hiddenNote_, systemRoot_ ? kHiddenWaitText : kNoHiddenText);
  ::SetWindowTextW(hiddenDetail_, L"");
  ::SendMessageW(typeFilter_, CB_RESETCONTENT, 0, 0);
  ::SendMessageW(typeFilter_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kAllTypesText));
  ::SendMessageW(typeFilter_, CB_SETCURSEL, 0, 0);
}

void SpaceListsPane::request() {
  if (!tree_) return;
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
      [&state = state_, link = link_, tree = tree_, filter, hidden = systemRoot_] {
        auto lists = std::make_shared<Lists>();
        lists->largest = largestFiles(*tree, kLargestCount, filter);
        lists->types = spaceTypes(*tree);
        if (hidden && tree->state() == SpaceWalkState::done) {
          const std::wstring drive = driveOf(tree->rootPath());
          lists->hidden = hiddenConsumers(*tree, measureDrive(drive), measureShadowStorage(drive));
        }
        state.queue.post([link, tree, lists] {
          SpaceListsPane* p = link->pane;
          if (!p) return;
          p->listing_ = false;
          if (p->tree_ != tree) return;
          p->largest_.set(tree, std::move(lists->largest));
          ListView_SetItemCountEx(p->largestList_, static_cast<int>(p->largest_.count()), 0);
          p->types_ = std::move(lists->types);
          ListView_SetItemCountEx(p->typesList_, static_cast<int>(p->types_.size()), 0);
          p->hidden_ = std::move(lists->hidden);
          ListView_SetItemCountEx(p->hiddenList_, static_cast<int>(p->hidden_.size()), 0);
          // The type filter offers the largest types, the choice kept.
          if (::SendMessageW(p->typeFilter_, CB_GETCOUNT, 0, 0) <= 1) {
            for (size_t i = 0; i < p->types_.size() && i < kTypeFilterCount; ++i) {
              const std::wstring text = typeText(p->types_[i].type);
              ::SendMessageW(p->typeFilter_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            }
          }
          for (HWND l : {p->largestList_, p->typesList_, p->hiddenList_}) ::InvalidateRect(l, nullptr, FALSE);
          p->listsShown_ = true;
          p->arrived_();
          if (link->pane && link->pane->listAgain_) link->pane->request();
        });
      },
      [link = link_](const std::wstring&) {
        if (link->pane) link->pane->listing_ = false;
      });
}

void SpaceListsPane::setLegend(std::vector<SpaceTypeColours::Ranked> legend) {
  legend_ = std::move(legend);
  ::InvalidateRect(typesList_, nullptr, FALSE);  // its colours follow the legend
}

std::vector<SpaceIndex> SpaceListsPane::selectedFiles() const {
  std::vector<SpaceIndex> entries;
  for (int row = ListView_GetNextItem(largestList_, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(largestList_, row, LVNI_SELECTED)) {
    if (static_cast<size_t>(row) < largest_.count()) entries.push_back(largest_.entry(static_cast<size_t>(row)));
  }
  return entries;
}

void SpaceListsPane::dropRemoved() {
  largest_.dropRemoved();
  ListView_SetItemCountEx(largestList_, static_cast<int>(largest_.count()), 0);
  ListView_SetItemState(largestList_, -1, 0, LVIS_SELECTED);
  ::InvalidateRect(largestList_, nullptr, FALSE);
}

bool SpaceListsPane::control(UINT id, UINT code) {
  if (id != kSpaceAgeFilterId && id != kSpaceTypeFilterId) return false;
  if (code == CBN_SELCHANGE) request();
  return true;
}

void SpaceListsPane::fitColumns(unsigned dpi) const {
  fitListColumns(largestList_, {80, 130, 320}, dpi);
  fitListColumns(typesList_, {60, 90, 80}, dpi);
  fitListColumns(hiddenList_, {110, 520}, dpi);
}

// The colour column of the types: a swatch of the type's colour in the map.
std::optional<LRESULT> SpaceListsPane::customDraw(NMLVCUSTOMDRAW& draw) const {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: break;
    default: return CDRF_DODEFAULT;
  }
  if (draw.iSubItem != 1) return CDRF_DODEFAULT;
  const auto row = static_cast<size_t>(draw.nmcd.dwItemSpec);
  RECT cell{};
  ListView_GetSubItemRect(typesList_, static_cast<int>(row), draw.iSubItem, LVIR_BOUNDS, &cell);
  const bool selected = ListView_GetItemState(typesList_, static_cast<int>(row), LVIS_SELECTED) != 0;
  uint16_t colour = static_cast<uint16_t>(treemapPalette().size());
  for (const auto& ranked : legend_) {
    if (row < types_.size() && ranked.type == types_[row].type) colour = ranked.colour;
  }
  paintSwatchCell(draw.nmcd.hdc, cell, treemapColour(colour), selected, windowDpi(window_));
  return CDRF_SKIPDEFAULT;
}

std::optional<LRESULT> SpaceListsPane::notify(const NMHDR& header) {
  const HWND from = header.hwndFrom;
  if (from != largestList_ && from != typesList_ && from != hiddenList_) return std::nullopt;
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      auto& info = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header));
      if (!(info.item.mask & LVIF_TEXT) || !info.item.pszText || info.item.cchTextMax <= 0 || info.item.iItem < 0) return 0;
      const auto row = static_cast<size_t>(info.item.iItem);
      const auto room = static_cast<size_t>(info.item.cchTextMax);
      info.item.pszText[0] = L'\0';
      if (from == largestList_ && row < largest_.count()) largest_.cellText(row, info.item.iSubItem, info.item.pszText, room);
      if (from == typesList_ && row < types_.size()) typeCellText(types_[row], info.item.iSubItem, info.item.pszText, room);
      if (from == hiddenList_ && row < hidden_.size()) hiddenCellText(hidden_[row], info.item.iSubItem, info.item.pszText, room);
      return 0;
    }
    case NM_CUSTOMDRAW:
      if (from == typesList_) return customDraw(const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header)));
      return std::nullopt;
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      if (!(change.uChanged & LVIF_STATE) || !(change.uNewState & LVIS_SELECTED)) return 0;
      if (from == hiddenList_ && tree_ && change.iItem >= 0 && static_cast<size_t>(change.iItem) < hidden_.size())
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
    default:
      return std::nullopt;
  }
}

}  // namespace ravel
