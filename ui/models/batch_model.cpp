#include "ui/models/batch_model.h"

#include "common/fmt_size.h"
#include "ui/texts/texts.h"

namespace ravel {

BatchTotals batchTotals(const std::vector<batchManifest>& batches) {
  BatchTotals totals;
  for (const batchManifest& b : batches) {
    ++totals.batches;
    totals.files += static_cast<int64_t>(b.Entries.size());
    totals.bytes += b.totalSize();
  }
  return totals;
}

int BatchModel::RowCount() const { return static_cast<int>(rows_.size()); }

CellValue BatchModel::Value(int row, int col) const {
  if (row < 0 || row >= RowCount()) return std::wstring();
  const batchManifest& b = rows_[row];
  switch (col) {
    case 0:
      return batchTimeText(b.CreatedAt);
    case 1:
      return fmtSize(b.totalSize());
    case 2:
      return static_cast<int64_t>(b.Entries.size());
    case 3:
      return drivesText(b.drives());
    default:
      return std::wstring();
  }
}

bool BatchModel::Checked(int row) const { return row >= 0 && row < RowCount() && checks_[row]; }

void BatchModel::SetChecked(int row, bool checked) {
  if (row >= 0 && row < RowCount()) checks_[row] = checked;
}

void BatchModel::reload(std::vector<batchManifest> batches) {
  rows_ = std::move(batches);
  checks_.assign(rows_.size(), false);
  PublishRowsReset();
}

std::vector<batchManifest> BatchModel::selectionOr(int highlighted) const {
  std::vector<batchManifest> chosen = selection();
  if (chosen.empty() && highlighted >= 0 && highlighted < RowCount()) chosen.push_back(rows_[highlighted]);
  return chosen;
}

std::vector<batchManifest> BatchModel::selection() const {
  std::vector<batchManifest> ticked;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (checks_[i]) ticked.push_back(rows_[i]);
  }
  return ticked;
}

}  // namespace ravel
