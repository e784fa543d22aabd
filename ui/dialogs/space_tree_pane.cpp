#include "ui/dialogs/space_tree_pane.h"

#include <iterator>
#include <string>
#include <utility>

#include "ui/controls/child_widgets.h"
#include "ui/controls/space_cells.h"
#include "ui/texts/space_texts.h"

namespace ravel {

HWND SpaceTreePane::create(HWND window, UINT id) {
  list_ = createVirtualList(window, id, kSpaceTreeColumns, SpaceRows::columnCount, 0b01110, false);
  return list_;
}

void SpaceTreePane::reset(std::shared_ptr<const SpaceTree> tree) {
  tree_ = std::move(tree);
  rows_ = std::make_unique<SpaceRows>(tree_);
  selected_ = kNoSpaceEntry;
  repaint_.forget();
}

void SpaceTreePane::refresh() {
  if (!rows_) {
    ListView_SetItemCountEx(list_, 0, 0);
    return;
  }
  rows_->refresh();
  filling_ = true;
  ListView_SetItemCountEx(list_, static_cast<int>(rows_->count()), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
  ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  const size_t row = selected_ == kNoSpaceEntry ? SpaceRows::npos : rows_->rowOf(selected_);
  if (row != SpaceRows::npos)
    ListView_SetItemState(list_, static_cast<int>(row), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  filling_ = false;
  // The walk refreshes the rows several times a second; only the rows it
  // changed are painted again.
  repaint_.refresh(list_, [this](int row) {
    std::wstring key;
    wchar_t cell[300];
    for (int column = 0; column < SpaceRows::columnCount; ++column) {
      rows_->cellText(static_cast<size_t>(row), column, cell, std::size(cell));
      key += cell;
      key += L'\x1F';
    }
    return key;
  });
}

void SpaceTreePane::select(SpaceIndex entry) {
  if (!rows_) return;
  selected_ = entry;
  const size_t row = rows_->reveal(entry);
  filling_ = true;
  ListView_SetItemCountEx(list_, static_cast<int>(rows_->count()), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
  ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (row != SpaceRows::npos) {
    ListView_SetItemState(list_, static_cast<int>(row), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list_, static_cast<int>(row), FALSE);
  }
  filling_ = false;
  ::InvalidateRect(list_, nullptr, FALSE);
  repaint_.forget();  // painted whole here, with the rows' texts as they are now
}

void SpaceTreePane::leaveRemoved() {
  if (tree_ && selected_ != kNoSpaceEntry && tree_->has(selected_, spaceFlag::removed)) selected_ = tree_->parent(selected_);
}

void SpaceTreePane::toggle(int row) {
  if (!rows_ || row < 0) return;
  rows_->setExpanded(static_cast<size_t>(row), !rows_->expanded(static_cast<size_t>(row)));
  refresh();
}

void SpaceTreePane::toggleFocused() { toggle(ListView_GetNextItem(list_, -1, LVNI_FOCUSED)); }

// Right opens a folder's row, Left closes it or goes to its parent,
// Backspace zooms the map out.
void SpaceTreePane::key(UINT key) {
  if (key == VK_BACK) {
    events_.back();
    return;
  }
  const int row = rows_ ? ListView_GetNextItem(list_, -1, LVNI_FOCUSED) : -1;
  if (row < 0 || (key != VK_RIGHT && key != VK_LEFT)) return;
  const auto at = static_cast<size_t>(row);
  const bool open = rows_->expanded(at);
  if (key == VK_RIGHT && !open) rows_->setExpanded(at, true);
  else if (key == VK_LEFT && open) rows_->setExpanded(at, false);
  else if (key == VK_LEFT && tree_->parent(rows_->entry(at)) != kNoSpaceEntry) select(tree_->parent(rows_->entry(at)));
  refresh();
}

void SpaceTreePane::fitColumns(unsigned dpi) const { fitListColumns(list_, {80, 110, 70, 130}, dpi); }

// The "占上级" column: the share as a bar behind its figure.
std::optional<LRESULT> SpaceTreePane::shareCell(NMLVCUSTOMDRAW& draw, unsigned dpi) const {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: break;
    default: return CDRF_DODEFAULT;
  }
  if (draw.iSubItem != SpaceRows::shareColumn) return CDRF_DODEFAULT;
  const auto row = static_cast<size_t>(draw.nmcd.dwItemSpec);
  RECT cell{};
  ListView_GetSubItemRect(list_, static_cast<int>(row), draw.iSubItem, LVIR_BOUNDS, &cell);
  const bool selected = ListView_GetItemState(list_, static_cast<int>(row), LVIS_SELECTED) != 0;
  wchar_t text[32] = {};
  const bool figure = rows_ && row < rows_->count() && tree_->kind(rows_->entry(row)) != SpaceKind::link;
  if (figure) rows_->cellText(row, SpaceRows::shareColumn, text, 32);
  paintShareCell(draw.nmcd.hdc, cell, figure ? rows_->share(row) : 0, text, selected, dpi);
  return CDRF_SKIPDEFAULT;
}

std::optional<LRESULT> SpaceTreePane::notify(const NMHDR& header, unsigned dpi) {
  if (header.hwndFrom != list_) return std::nullopt;
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      auto& info = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header));
      if (!(info.item.mask & LVIF_TEXT) || !info.item.pszText || info.item.cchTextMax <= 0 || info.item.iItem < 0) return 0;
      const auto row = static_cast<size_t>(info.item.iItem);
      info.item.pszText[0] = L'\0';
      if (rows_ && row < rows_->count())
        rows_->cellText(row, info.item.iSubItem, info.item.pszText, static_cast<size_t>(info.item.cchTextMax));
      return 0;
    }
    case NM_CUSTOMDRAW:
      return shareCell(const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header)), dpi);
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      if (filling_ || !(change.uChanged & LVIF_STATE) || !(change.uNewState & LVIS_SELECTED)) return 0;
      if (rows_ && change.iItem >= 0 && static_cast<size_t>(change.iItem) < rows_->count()) {
        selected_ = rows_->entry(static_cast<size_t>(change.iItem));
        events_.selected(selected_);
      }
      return 0;
    }
    case NM_DBLCLK:
      toggle(reinterpret_cast<const NMITEMACTIVATE&>(header).iItem);
      return 0;
    default:
      return std::nullopt;
  }
}

}  // namespace ravel
