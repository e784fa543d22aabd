#include "ui/controls/check_table.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cwchar>

#include "desktop/dpi.h"
#include "win/unique_handle.h"

namespace ravel {

namespace {

// The narrowest the stretched last column gets before a scroll bar appears.
constexpr int kLastColumnMin = 50;

UINT checkState(bool on) { return INDEXTOSTATEIMAGEMASK(on ? 2 : 1); }

}  // namespace

CheckTable::CheckTable(HWND parent, UINT id, TableModel& model, std::vector<TableColumn> columns,
                       TableCommands commands)
    : model_(model), columns_(std::move(columns)), commands_(std::move(commands)) {
  list_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER, 0,
                            0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                            ::GetModuleHandleW(nullptr), nullptr);
  if (!list_) return;
  ListView_SetExtendedListViewStyle(list_, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (int i = 0; i < columnCount(); ++i) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    col.fmt = LVCFMT_LEFT;
    col.cx = columns_[i].width;
    col.pszText = const_cast<wchar_t*>(columns_[i].title);
    col.iSubItem = i;
    ListView_InsertColumn(list_, i, &col);
  }
  model_.setRowsResetListener([this] { reload(); });
  reload();
}

CheckTable::~CheckTable() { model_.setRowsResetListener(nullptr); }

void CheckTable::reload() {
  if (!list_) return;
  filling_ = true;
  int rows = model_.RowCount();
  int have = ListView_GetItemCount(list_);
  for (int row = have; row < rows; ++row) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = LPSTR_TEXTCALLBACKW;  // every cell is read from the model
    ListView_InsertItem(list_, &item);
    for (int col = 1; col < columnCount(); ++col) ListView_SetItemText(list_, row, col, LPSTR_TEXTCALLBACKW);
  }
  for (int row = have - 1; row >= rows; --row) ListView_DeleteItem(list_, row);
  for (int row = 0; row < rows; ++row) ListView_SetItemState(list_, row, checkState(model_.Checked(row)), LVIS_STATEIMAGEMASK);
  filling_ = false;
  if (rows > 0) ListView_RedrawItems(list_, 0, rows - 1);
}

void CheckTable::fitColumns(unsigned dpi) {
  if (!list_) return;
  int fixed = 0;
  for (int i = 0; i + 1 < columnCount(); ++i) {
    int w = dip(columns_[i].width, dpi);
    ListView_SetColumnWidth(list_, i, w);
    fixed += w;
  }
  RECT client{};
  ::GetClientRect(list_, &client);
  int last = std::max(dip(kLastColumnMin, dpi), int(client.right) - fixed);
  ListView_SetColumnWidth(list_, columnCount() - 1, last);
}

std::optional<LRESULT> CheckTable::notify(const NMHDR& header) {
  if (header.hwndFrom != list_) return std::nullopt;
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      auto& info = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header));
      if ((info.item.mask & LVIF_TEXT) && info.item.pszText && info.item.cchTextMax > 0) {
        std::wstring text = cellText(model_.Value(info.item.iItem, info.item.iSubItem));
        std::wcsncpy(info.item.pszText, text.c_str(), info.item.cchTextMax - 1);
        info.item.pszText[info.item.cchTextMax - 1] = L'\0';
      }
      return 0;
    }
    case LVN_ITEMCHANGING: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      bool tickChange = (change.uChanged & LVIF_STATE) &&
                        ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) && change.iItem >= 0;
      if (!tickChange || filling_) return FALSE;
      // The user's click: the model decides, and the box shows its answer.
      bool on = (change.uNewState & LVIS_STATEIMAGEMASK) == checkState(true);
      model_.SetChecked(change.iItem, on);
      return model_.Checked(change.iItem) == on ? FALSE : TRUE;
    }
    case NM_CUSTOMDRAW: {
      auto& draw = const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header));
      if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT && !model_.Enabled(static_cast<int>(draw.nmcd.dwItemSpec)))
        draw.clrText = ::GetSysColor(COLOR_GRAYTEXT);
      return CDRF_DODEFAULT;
    }
    case LVN_ITEMACTIVATE:
      if (commands_.run && commands_.activate) commands_.run(commands_.activate);
      return 0;
    default:
      return std::nullopt;
  }
}

void CheckTable::contextMenu(LPARAM point) {
  if (!commands_.run || commands_.menu.empty()) return;
  POINT at{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
  if (at.x == -1 && at.y == -1) {  // from the keyboard: under the current row
    int row = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
    RECT r{};
    if (row < 0 || !ListView_GetItemRect(list_, row, &r, LVIR_LABEL)) ::GetClientRect(list_, &r);
    at = {r.left, r.bottom};
    ::ClientToScreen(list_, &at);
  }
  UniqueMenu menu(::CreatePopupMenu());
  if (!menu) return;
  for (const auto& [command, text] : commands_.menu) ::AppendMenuW(menu.get(), MF_STRING, command, text);
  UINT chosen = ::TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0,
                                 ::GetParent(list_), nullptr);
  if (chosen) commands_.run(chosen);
}

}  // namespace ravel
