#include "ui/controls/child_widgets.h"

#include <commctrl.h>

#include <algorithm>

#include "desktop/dpi.h"

namespace ravel {

HWND createChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, UINT id, DWORD exStyle) {
  return ::CreateWindowExW(exStyle, className, text, WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
}

HWND createVirtualList(HWND parent, UINT id, const wchar_t* const* titles, int columns, unsigned rightAligned,
                       bool multiple) {
  HWND l = createChild(parent, WC_LISTVIEWW, L"",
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

void fitListColumns(HWND list, std::initializer_list<int> widths, unsigned dpi, int leastFirst) {
  int fixed = 0, column = 1;
  for (int units : widths) {
    const int w = dip(units, dpi);
    ListView_SetColumnWidth(list, column++, w);
    fixed += w;
  }
  RECT client{};
  ::GetClientRect(list, &client);
  ListView_SetColumnWidth(list, 0, std::max(dip(leastFirst, dpi), int(client.right) - fixed - ::GetSystemMetrics(SM_CXVSCROLL)));
}

}  // namespace ravel
