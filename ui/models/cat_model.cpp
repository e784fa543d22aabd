#include "ui/models/cat_model.h"

#include "common/fmt_size.h"
#include "ui/models/rule_rows.h"
#include "ui/state/app_state.h"
#include "ui/state/status.h"
#include "ui/texts/texts.h"

namespace ravel {

std::wstring cellText(const CellValue& value) {
  if (const auto* text = std::get_if<std::wstring>(&value)) return *text;
  return std::to_wstring(std::get<int64_t>(value));
}

namespace {

const Category* rowCategory(const AppState& state, int row) {
  if (row < 0 || static_cast<size_t>(row) >= state.cats.size()) return nullptr;
  return state.cats[row].get();
}

}  // namespace

int CatModel::RowCount() const { return static_cast<int>(state_.cats.size()); }

CellValue CatModel::Value(int row, int col) const {
  const Category* c = rowCategory(state_, row);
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
      if (c->Exists.load()) return c->Count.load();
      return std::wstring(L"—");
    case 3:
      return c->modeText();
    case 4:
      return c->Desc;
    default:
      return std::wstring();
  }
}

bool CatModel::Enabled(int row) const {
  const Category* c = rowCategory(state_, row);
  return c && !c->Disabled.load();
}

bool CatModel::Checked(int row) const {
  const Category* c = rowCategory(state_, row);
  return c && c->Checked.load();
}

void CatModel::SetChecked(int row, bool on) {
  if (row < 0 || static_cast<size_t>(row) >= state_.cats.size() || state_.busy) return;
  Category& c = *state_.cats[row];
  if (c.Disabled.load() || !c.Exists.load() || c.Size.load() <= 0) return;
  if (on && !c.Warning.empty()) {
    askBeforeTicking(state_, c);  // ticked later, on Yes
    return;
  }
  c.Checked.store(on);
  updateSummary(state_);
}

}  // namespace ravel
