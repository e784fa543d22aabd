#include "ui/models/rule_rows.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "engine/err_text.h"
#include "rules/rule_category.h"
#include "rules/rules_in_use.h"
#include "ui/controls/message_box.h"
#include "ui/controls/pickers.h"
#include "ui/state/app_state.h"
#include "ui/state/background.h"
#include "ui/state/main_view.h"
#include "ui/state/status.h"
#include "ui/texts/rules_texts.h"

namespace ravel {

namespace {

// The new file's rows take the old rule rows' place after the twelve,
// before Windows' cleanup handlers.
void replaceRuleRows(AppState& state, CategoryList rows) {
  auto rule = [](const auto& c) { return isRuleId(c->ID); };
  for (auto& c : state.cats)
    if (rule(c)) state.retiredRows.push_back(std::move(c));
  std::erase_if(state.cats, [](const auto& c) { return !c; });
  auto handlers = std::find_if(state.cats.begin(), state.cats.end(), [](const auto& c) { return c->outside != nullptr; });
  state.cats.insert(handlers, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  refreshTable(state);
  updateSummary(state);
}

// The keys the import set aside because they lie outside the user's
// folders (the system's folders included).
int64_t keysOutside(const RuleSet& rules) {
  int64_t n = 0;
  for (const RuleEntry& e : rules.entries)
    for (const UnusableKey& k : e.Unusable) n += k.Reason == kReasonOutside;
  return n;
}

std::wstring importText(const RulesImport& result, const std::wstring& file) {
  switch (result.outcome) {
    case RulesImportOutcome::imported:
      return rulesImportedText(static_cast<int64_t>(result.rules.entries.size()),
                               static_cast<int64_t>(result.rules.detectedCount()), keysOutside(result.rules));
    case RulesImportOutcome::noEntry:
      return rulesNoEntryText(file);
    case RulesImportOutcome::tooMany:
      return rulesTooManyText(file, result.found, kMaxRuleEntries);
    case RulesImportOutcome::noDataFolder:
      return rulesImportFailedText(kNoDataFolderText);
    case RulesImportOutcome::unreadable:
    case RulesImportOutcome::notWritten:
      break;
  }
  return rulesImportFailedText(errorText(*result.error));
}

void importEnded(AppState& state, const RulesImport& result, CategoryList rows, const std::wstring& file) {
  setBusy(state, false);
  const bool imported = result.outcome == RulesImportOutcome::imported;
  if (imported) replaceRuleRows(state, std::move(rows));
  showMessage(state, importText(result, file), kImportRulesTitle,
              MB_OK | (imported ? MB_ICONINFORMATION : MB_ICONWARNING));
}

}  // namespace

void askBeforeTicking(AppState& state, Category& category) {
  state.queue.post([&state, &category] {
    if (state.busy) return;
    if (showMessage(state, ruleWarningText(category.Name, category.Warning), category.Name,
                    MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
      return;
    // A scan or clean may have started while the question was up.
    if (state.busy) return;
    category.Checked.store(true);
    refreshTable(state);
    updateSummary(state);
  });
}

void importRules(AppState& state) {
  if (state.busy || !rulesAllowed()) return;
  const std::wstring file = chooseFile(state, state.mainWindow, kImportRulesTitle, kRulesFileFilter);
  if (file.empty() || state.busy) return;
  setBusy(state, true);
  showProgressMarquee(state);
  startTask(
      state.queue,
      [&state, file] {
        // The copy, the new file's detection and its rows, all off the UI thread.
        auto result = std::make_shared<RulesImport>(importRulesFile(file));
        auto rows = std::make_shared<CategoryList>();
        if (result->outcome == RulesImportOutcome::imported) *rows = ruleCategories(result->rules);
        state.queue.post([&state, result, rows, file] { importEnded(state, *result, std::move(*rows), file); });
      },
      [&state](const std::wstring& what) {
        setBusy(state, false);
        failureBox(state)(what);
      });
}

}  // namespace ravel
