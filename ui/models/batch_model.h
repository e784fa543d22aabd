#pragma once
// The staging dialog's table model: the batches of the staging area,
// newest first, each with its tick. A reload replaces every record and
// clears every tick.
#include <cstdint>
#include <vector>

#include "staging/manifest.h"
#include "ui/controls/table_model.h"

namespace ravel {

// What a set of batches holds: batches, files and bytes.
struct BatchTotals {
  int64_t batches = 0;
  int64_t files = 0;
  int64_t bytes = 0;
};
BatchTotals batchTotals(const std::vector<batchManifest>& batches);

// Columns: 0 "批次时间" the time as the manifest records it, 1 "大小" the
// size text, 2 "文件数" the entry count, 3 "所在盘" the drives joined by "、".
class BatchModel : public TableModel {
 public:
  int RowCount() const override;
  CellValue Value(int row, int col) const override;
  bool Checked(int row) const override;
  // Stores the tick of a listed row; ignores any other row.
  void SetChecked(int row, bool checked) override;

  // Takes these batches as the rows, every tick cleared, and tells the
  // table.
  void reload(std::vector<batchManifest> batches);
  const std::vector<batchManifest>& rows() const { return rows_; }
  // Copies of the ticked batches, top to bottom: a task works on them
  // while the table goes on drawing the rows.
  std::vector<batchManifest> selection() const;
  // The ticked batches; with none ticked, the highlighted row's batch
  // (`highlighted`, -1 for none): what "恢复所选" and "彻底删除所选" act on.
  std::vector<batchManifest> selectionOr(int highlighted) const;

 private:
  std::vector<batchManifest> rows_;
  std::vector<bool> checks_;
};

}  // namespace ravel
