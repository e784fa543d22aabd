#include "ui/controls/list_repaint.h"

#include <commctrl.h>

#include <algorithm>

namespace ravel {

void ListRepaint::refresh(HWND list, const RowKey& key) {
  const int count = ListView_GetItemCount(list);
  const int top = ListView_GetTopIndex(list);
  // One more than fit whole: the last row may show in part.
  const int visible = std::max(0, std::min(ListView_GetCountPerPage(list) + 1, count - top));
  const bool whole = top != top_ || count != count_ || shown_.size() != static_cast<size_t>(visible);
  top_ = top;
  count_ = count;
  shown_.resize(static_cast<size_t>(visible));
  for (int i = 0; i < visible; ++i) {
    std::wstring now = key(top + i);
    if (!whole && now == shown_[i]) continue;
    if (!whole) ListView_RedrawItems(list, top + i, top + i);
    shown_[i] = std::move(now);
  }
  if (whole) ::InvalidateRect(list, nullptr, FALSE);
}

}  // namespace ravel
