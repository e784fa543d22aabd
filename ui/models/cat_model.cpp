#include "ui/models/cat_model.h"

#include "common/fmt_size.h"
#include "handlers/handler_category.h"
#include "handlers/handler_texts.h"
#include "ui/models/rule_rows.h"
#include "ui/state/app_state.h"
#include "ui/state/status.h"
#include "ui/texts/texts.h"

namespace ravel {

std::wstring cellText(const CellValue& value) {
  if (const auto* text = std::get_if<std::wstring>(&value)) return *text;
  return std::to_wstring(std::get<int64_t>(value));
}

int handlerHeadingRow(const AppState& state) {
  for (size_t i = 0; i < state.cats.size(); ++i)
    if (state.cats[i]->outside) return static_cast<int>(i);
  return -1;
}

Category* categoryAtRow(const AppState& state, int row) {
  const int heading = handlerHeadingRow(state);
  if (row < 0 || row == heading) return nullptr;
  const size_t index = static_cast<size_t>(heading >= 0 && row > heading ? row - 1 : row);
  return index < state.cats.size() ? state.cats[index].get() : nullptr;
}

int CatModel::RowCount() const { return static_cast<int>(state_.cats.size()) + (headingRow() >= 0 ? 1 : 0); }

CellValue CatModel::Value(int row, int col) const {
  // With no handler rows the heading row is -1, which is also "no row".
  if (row >= 0 && row == headingRow()) return std::wstring(col == 0 ? kHandlerGroupText : L"");
  const Category* c = categoryAt(row);
  if (!c) return std::wstring();
  switch (col) {
    case 0:
      return c->Disabled.load() ? c->Name + kDisabledByPolicySuffix : c->Name;
    case 1:
      // "0 B" means weighed and empty: a row not weighed yet says so, and
      // so does one whose figure something has changed since.
      if (c->Stale.load()) return std::wstring(kNeedsRescanText);
      if (!c->Weighed.load()) return std::wstring(kNotWeighedText);
      return fmtSize(c->Size.load());
    case 2:
      if (c->Exists.load() && !c->outside) return c->Count.load();
      return std::wstring(L"—");
    case 3:
      return c->modeText();
    case 4:
      if (std::wstring failure = handlerFailure(*c); !failure.empty()) return failure;
      return c->Desc;
    default:
      return std::wstring();
  }
}

bool CatModel::Enabled(int row) const {
  const Category* c = categoryAt(row);
  return c && !c->Disabled.load();
}

bool CatModel::Checkable(int row) const { return categoryAt(row) != nullptr; }

bool CatModel::Checked(int row) const {
  const Category* c = categoryAt(row);
  return c && c->Checked.load();
}

void CatModel::SetChecked(int row, bool on) {
  Category* found = categoryAt(row);
  if (!found || state_.busy) return;
  Category& c = *found;
  if (c.Disabled.load() || !c.Exists.load() || c.Size.load() <= 0) return;
  if (on && !c.Warning.empty()) {
    askBeforeTicking(state_, c);  // ticked later, on Yes
    return;
  }
  c.Checked.store(on);
  updateSummary(state_);
}

}  // namespace ravel
