#pragma once
// The category table's model: each row is one Category of the program's
// list, read live, so that a scan or clean task writing the records shows
// on the next repaint.
#include "ui/controls/table_model.h"

namespace ravel {

struct AppState;

// Columns: 0 "类别" name, 1 "大小" size text, 2 "文件数" file count (or "—"
// while the category does not exist), 3 "处理方式" mode, 4 "说明".
class CatModel : public TableModel {
 public:
  explicit CatModel(AppState& state) : state_(state) {}

  int RowCount() const override;
  CellValue Value(int row, int col) const override;
  bool Checked(int row) const override;
  // A category the administrator's policy disables shows greyed.
  bool Enabled(int row) const override;
  // Ignored while busy, for a category the policy disables, and for one
  // that does not exist or holds nothing: only what a scan found can be
  // ticked or unticked. A row with a Warning is ticked only after the
  // question (ui/models/rule_rows.h).
  void SetChecked(int row, bool on) override;

 private:
  AppState& state_;
};

}  // namespace ravel
