#include "ui/models/space_lists_model.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "common/fmt_size.h"
#include "ui/models/cell_text.h"
#include "ui/texts/space_texts.h"

namespace ravel {

namespace {

// Names and folders in the order Explorer's columns have them, case aside.
bool textLess(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_LESS_THAN;
}

}  // namespace

void LargestFilesModel::set(std::shared_ptr<const SpaceTree> tree, std::vector<SpaceIndex> files) {
  tree_ = std::move(tree);
  rows_.clear();
  rows_.reserve(files.size());
  for (SpaceIndex f : files) {
    const SpaceIndex up = tree_->parent(f);
    rows_.push_back({f, tree_->name(f), up == kNoSpaceEntry ? std::wstring() : tree_->path(up)});
  }
  sortRows();
}

void LargestFilesModel::dropRemoved() {
  if (!tree_) return;
  std::erase_if(rows_, [this](const Row& r) {
    for (SpaceIndex up = r.entry; up != kNoSpaceEntry; up = tree_->parent(up)) {
      if (tree_->has(up, spaceFlag::removed)) return true;
    }
    return false;
  });
}

void LargestFilesModel::cellText(size_t row, int column, wchar_t* out, size_t room) const {
  if (room == 0) return;
  out[0] = L'\0';
  if (row >= rows_.size()) return;
  const Row& r = rows_[row];
  switch (column) {
    case nameColumn: copyCut(r.name, out, room); break;
    case sizeColumn: fmtSize(tree_->size(r.entry), out, room); break;
    case timeColumn: writeLocalTime(tree_->modTime(r.entry), out, room); break;
    case folderColumn: copyCut(r.folder, out, room); break;
  }
}

void LargestFilesModel::sortBy(int column) {
  if (column < 0 || column >= columnCount) return;
  if (column == sortColumn_) {
    descending_ = !descending_;
  } else {
    sortColumn_ = column;
    descending_ = column == sizeColumn || column == timeColumn;
  }
  sortRows();
}

void LargestFilesModel::sortRows() {
  const auto less = [this](const Row& a, const Row& b) {
    switch (sortColumn_) {
      case nameColumn: return textLess(a.name, b.name);
      case timeColumn: return tree_->modTime(a.entry) < tree_->modTime(b.entry);
      case folderColumn: return textLess(a.folder, b.folder);
      default: return tree_->size(a.entry) < tree_->size(b.entry);
    }
  };
  std::stable_sort(rows_.begin(), rows_.end(),
                   [&](const Row& a, const Row& b) { return descending_ ? less(b, a) : less(a, b); });
}

void typeCellText(const SpaceType& type, int column, wchar_t* out, size_t room) {
  if (room == 0) return;
  out[0] = L'\0';
  switch (column) {
    case 0: copyCut(typeText(type.type), out, room); break;
    case 2: fmtSize(type.size, out, room); break;
    case 3: std::swprintf(out, room, L"%lld", static_cast<long long>(type.fileCount)); break;
  }
}

void hiddenCellText(const HiddenConsumer& consumer, int column, wchar_t* out, size_t room) {
  if (room == 0) return;
  out[0] = L'\0';
  switch (column) {
    case 0: copyCut(consumer.title, out, room); break;
    case 1:
      if (!consumer.measured) {
        copyCut(L"无法测量", out, room);
      } else {
        const std::wstring size = (consumer.overCounted ? L"约 " : L"") + fmtSize(consumer.size);
        copyCut(size, out, room);
      }
      break;
    case 2: copyCut(consumer.what, out, room); break;
  }
}

std::wstring hiddenDetailText(const SpaceTree& tree, const HiddenConsumer& consumer) {
  std::wstring out = consumer.title;
  if (!consumer.path.empty()) out += L"（" + consumer.path + L"）";
  out += L"\r\n" + consumer.what;
  if (consumer.overCounted) out += L"\r\n其中的文件与系统共用硬链接，分析时被重复计算，实际占用更小。";
  if (!consumer.reclaim.empty()) out += L"\r\n如何释放：" + consumer.reclaim;
  if (!consumer.note.empty()) out += L"\r\n" + consumer.note;
  for (const UnreadableFolder& u : consumer.unreadable) out += L"\r\n  " + tree.path(u.entry) + L"：" + u.reason;
  return out;
}

}  // namespace ravel
