#pragma once
// The category table: a report-style ListView with check boxes that reads
// every cell from its model when it paints, and lets the model decide
// every tick the user clicks.
#include <windows.h>

#include <functional>
#include <optional>

#include "ui/table_model.h"

namespace ravel {

class CatTable {
 public:
  // Creates the ListView as a child of `parent` and reads the model's rows.
  // `run` receives the commands of row activation and the context menu.
  CatTable(HWND parent, UINT id, TableModel& model, std::function<void(UINT)> run);
  ~CatTable();
  CatTable(const CatTable&) = delete;
  CatTable& operator=(const CatTable&) = delete;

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
  HWND list_ = nullptr;
  TableModel& model_;
  std::function<void(UINT)> run_;
  bool filling_ = false;  // the program itself is setting check states
};

}  // namespace ravel
