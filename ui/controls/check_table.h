#pragma once
// A table with check boxes: a report-style ListView that reads every cell
// from its model when it paints, and lets the model decide every tick the
// user clicks (with the mouse or with Space on the current row).
#include <windows.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ui/controls/table_model.h"

namespace ravel {

struct TableColumn {
  const wchar_t* title;
  int width;  // 96-dpi units; the last column takes the rest of the width instead
};

// What the table offers besides ticks: a command for activating a row
// (double-click or Enter) and the items of its context menu. None of
// either when `run` is empty.
struct TableCommands {
  std::function<void(UINT)> run;
  UINT activate = 0;
  std::vector<std::pair<UINT, const wchar_t*>> menu;
};

class CheckTable {
 public:
  // Creates the ListView as a child of `parent` and reads the model's rows.
  CheckTable(HWND parent, UINT id, TableModel& model, std::vector<TableColumn> columns, TableCommands commands = {});
  ~CheckTable();
  CheckTable(const CheckTable&) = delete;
  CheckTable& operator=(const CheckTable&) = delete;

  HWND window() const { return list_; }

  // Reads every row again (the model's rows-reset).
  void reload();
  // Column widths for this DPI; the last column takes the rest of the width.
  void fitColumns(unsigned dpi);
  // A WM_NOTIFY from the ListView: the result to return, or none when the
  // notification is not the table's business.
  std::optional<LRESULT> notify(const NMHDR& header);
  // WM_CONTEXTMENU on the ListView, at the point given by the message.
  void contextMenu(LPARAM point);

 private:
  int columnCount() const { return static_cast<int>(columns_.size()); }

  HWND list_ = nullptr;
  TableModel& model_;
  std::vector<TableColumn> columns_;
  TableCommands commands_;
  bool filling_ = false;  // the program itself is setting check states
};

}  // namespace ravel
