#pragma once
// Repaints only the rows of a virtual list whose text changed. A list fed
// by a running walk is refreshed several times a second; repainting all of
// it each time keeps the UI thread painting text that did not change,
// which under a busy machine is most of its time.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace ravel {

class ListRepaint {
 public:
  // The text of every cell of a row, joined: two rows with the same key
  // look the same.
  using RowKey = std::function<std::wstring(int row)>;

  // Invalidates the visible rows whose key differs from the one they had
  // at the last call, or every row when the list scrolled, its rows were
  // added or removed, or forget() was called since.
  void refresh(HWND list, const RowKey& key);
  // The next refresh repaints everything (a new tree, a new sort).
  void forget() { top_ = -1; }

 private:
  int top_ = -1;
  int count_ = -1;
  std::vector<std::wstring> shown_;  // the keys of the visible rows, from top_
};

}  // namespace ravel
