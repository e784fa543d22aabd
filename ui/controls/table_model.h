#pragma once
// What a check-box table reads its rows from. The table asks the model for
// every cell each time it paints, so the model is the only copy of the data;
// when the rows change wholesale the model publishes a rows-reset and the
// table reads everything again.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>


namespace ravel {

using CellValue = std::variant<std::wstring, int64_t>;

// A cell as the table shows it: text as it is, an integer in decimal.
std::wstring cellText(const CellValue& value);

class TableModel {
 public:
  virtual ~TableModel() = default;

  virtual int RowCount() const = 0;
  virtual CellValue Value(int row, int col) const = 0;
  virtual bool Checked(int row) const = 0;
  // A row shown greyed: its tick cannot change.
  virtual bool Enabled(int /*row*/) const { return true; }
  // The user clicked a row's check box; the model decides whether the tick
  // changes (the table shows Checked afterwards, whatever was asked), so
  // there is nothing to report back.
  virtual void SetChecked(int row, bool on) = 0;

  // The table that shows this model listens here.
  void setRowsResetListener(std::function<void()> listener) { rowsReset_ = std::move(listener); }
  void PublishRowsReset() {
    if (rowsReset_) rowsReset_();
  }

 private:
  std::function<void()> rowsReset_;
};

}  // namespace ravel
