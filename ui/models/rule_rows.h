#pragma once
// The table's rule rows: one per detected entry of the rules file, after
// the twelve categories, staged, never ticked by a scan or "智能清理".
// Ticking one whose entry carries a Warning asks first; an import of
// another rules file replaces them.
namespace ravel {

struct AppState;
struct Category;

// The user ticked a row whose entry has a Warning: the question is asked
// as a step of its own (not inside the table's notification), and the
// row is ticked only on Yes.
void askBeforeTicking(AppState& state, Category& category);

// "导入清理规则（winapp2.ini）…": the open-file dialog, then the copy on a
// task (the buttons locked meanwhile), then the rule rows of the new file
// replace the old ones, unscanned, and a box says what became of it. Does
// nothing while busy or while the administrator's policy turns rules off.
void importRules(AppState& state);

}  // namespace ravel
