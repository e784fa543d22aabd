#include "ui/models/space_rows.h"

#include <algorithm>
#include <cwchar>

#include "common/fmt_size.h"
#include "ui/models/cell_text.h"
#include "ui/texts/space_texts.h"

namespace ravel {

SpaceRows::SpaceRows(std::shared_ptr<const SpaceTree> tree) : tree_(std::move(tree)) {
  expanded_.insert(kSpaceRoot);
  refresh();
}

void SpaceRows::refresh() {
  rows_.clear();
  rows_.push_back({kSpaceRoot, 0});
  if (expanded_.count(kSpaceRoot)) addRows(kSpaceRoot, 1);
}

void SpaceRows::addRows(SpaceIndex folder, int depth) {
  for (SpaceIndex child : tree_->childrenBySize(folder)) {
    rows_.push_back({child, depth});
    if (tree_->isFolder(child) && expanded_.count(child)) addRows(child, depth + 1);
  }
}

bool SpaceRows::canExpand(size_t row) const {
  const SpaceIndex e = rows_[row].entry;
  return tree_->isFolder(e) && !tree_->has(e, spaceFlag::unreadable) &&
         (tree_->children(e).count > 0 || !tree_->isComplete(e));
}

void SpaceRows::setExpanded(size_t row, bool expand) {
  if (row >= rows_.size()) return;
  const SpaceIndex e = rows_[row].entry;
  if (expand == (expanded_.count(e) != 0) || (expand && !canExpand(row))) return;
  if (expand) {
    expanded_.insert(e);
  } else {
    expanded_.erase(e);
  }
  refresh();
}

size_t SpaceRows::rowOf(SpaceIndex entry) const {
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].entry == entry) return i;
  }
  return npos;
}

size_t SpaceRows::reveal(SpaceIndex entry) {
  if (entry >= tree_->entryCount() || tree_->has(entry, spaceFlag::removed)) return npos;
  for (SpaceIndex up = tree_->parent(entry); up != kNoSpaceEntry; up = tree_->parent(up)) expanded_.insert(up);
  refresh();
  return rowOf(entry);
}

double SpaceRows::share(size_t row) const {
  const SpaceIndex e = rows_[row].entry;
  const SpaceIndex up = tree_->parent(e);
  if (up == kNoSpaceEntry) return 1;
  const int64_t whole = tree_->size(up);
  if (whole <= 0 || tree_->has(e, spaceFlag::cloudOnly)) return 0;
  return std::clamp(double(tree_->size(e)) / double(whole), 0.0, 1.0);
}

void SpaceRows::cellText(size_t row, int column, wchar_t* out, size_t room) const {
  if (room == 0) return;
  out[0] = L'\0';
  if (row >= rows_.size()) return;
  const SpaceIndex e = rows_[row].entry;
  const SpaceKind kind = tree_->kind(e);
  switch (column) {
    case nameColumn: {
      // Four spaces a level, then the fold mark of a folder.
      std::wstring text(static_cast<size_t>(rows_[row].depth) * 4, L' ');
      if (kind == SpaceKind::folder) text += canExpand(row) ? (expanded(row) ? L"▼ " : L"▶ ") : L"  ";
      else text += L"  ";
      text += e == kSpaceRoot ? tree_->rootPath() : tree_->name(e);
      text += spaceEntryNote(*tree_, e);
      copyCut(text, out, room);
      break;
    }
    case sizeColumn:
      if (kind != SpaceKind::link) fmtSize(tree_->size(e), out, room);
      break;
    case shareColumn:
      if (kind != SpaceKind::link) std::swprintf(out, room, L"%.1f %%", share(row) * 100);
      break;
    case filesColumn:
      if (kind == SpaceKind::folder) std::swprintf(out, room, L"%lld", static_cast<long long>(tree_->fileCount(e)));
      break;
    case timeColumn:
      if (tree_->modTime(e) > 0) writeLocalTime(tree_->modTime(e), out, room);
      break;
  }
}

const wchar_t* spaceEntryNote(const SpaceTree& tree, SpaceIndex entry) {
  if (tree.kind(entry) == SpaceKind::link) return kSpaceLinkNote;
  if (tree.has(entry, spaceFlag::unreadable)) return kSpaceUnreadableNote;
  if (tree.has(entry, spaceFlag::cloudOnly)) return kSpaceCloudNote;
  return L"";
}

}  // namespace ravel
