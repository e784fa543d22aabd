#include "ui/models/preview_model.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "common/fmt_size.h"
#include "ui/models/cell_text.h"

namespace ravel {

void PreviewModel::append(std::shared_ptr<const PreviewBatch> batch) {
  if (!batch || batch->size() == 0) return;
  const uint32_t b = static_cast<uint32_t>(batches_.size());
  const size_t n = std::min(batch->size(), PreviewBatch::kMaxRows);
  order_.reserve(order_.size() + n);
  for (size_t i = 0; i < n; ++i) {
    order_.push_back(b << 16 | static_cast<uint32_t>(i));
    switch (batch->actions[i]) {
      case PreviewAction::recent: ++counts_.recent; break;
      case PreviewAction::unreadable: ++counts_.unreadable; break;
      default:
        ++counts_.files;
        counts_.bytes += batch->files.fileSize(i);
    }
  }
  batches_.push_back(std::move(batch));
  // A sorted list stays sorted: the new rows are sorted and merged in.
  if (sortColumn_ >= 0) sortRows(order_.size() - n);
}

PreviewModel::Ref PreviewModel::ref(size_t row) const {
  const uint32_t r = order_[row];
  return {batches_[r >> 16].get(), r & 0xFFFFu};
}

void PreviewModel::cellText(size_t row, int column, wchar_t* out, size_t room) const {
  if (!out || room == 0) return;
  out[0] = L'\0';
  if (row >= order_.size()) return;
  const Ref r = ref(row);
  const bool known = r.batch->files.fileSize(r.index) >= 0;
  switch (column) {
    case pathColumn:
      r.batch->files.fullPath(r.index, scratch_);
      copyCut(scratch_, out, room);
      break;
    case sizeColumn:
      if (known) fmtSize(r.batch->files.fileSize(r.index), out, room);
      break;
    case timeColumn:
      if (known) writeLocalTime(r.batch->files.modTime(r.index), out, room);
      break;
    case actionColumn: {
      const std::wstring_view action = previewActionText(r.batch->actions[r.index]);
      const std::wstring_view note = r.batch->note(r.index);
      if (note.empty()) {
        copyCut(action, out, room);
      } else {
        scratch_.assign(action).append(L" · ").append(note);
        copyCut(scratch_, out, room);
      }
      break;
    }
  }
}

std::wstring PreviewModel::path(size_t row) const {
  const Ref r = ref(row);
  std::wstring p;
  r.batch->files.fullPath(r.index, p);
  return p;
}

int64_t PreviewModel::size(size_t row) const {
  const Ref r = ref(row);
  return r.batch->files.fileSize(r.index);
}

PreviewAction PreviewModel::action(size_t row) const {
  const Ref r = ref(row);
  return r.batch->actions[r.index];
}

namespace {
// As Explorer orders names: letter case aside, and the digits in them as
// numbers ("file9" before "file10").
int explorerOrder(std::wstring_view a, std::wstring_view b) {
  return ::StrCmpLogicalW(std::wstring(a).c_str(), std::wstring(b).c_str());
}
}  // namespace

void PreviewModel::sortBy(int column) {
  if (column < pathColumn || column > actionColumn) return;
  // The first click on a size or a time wants the largest or newest first.
  descending_ = column == sortColumn_ ? !descending_ : column == sizeColumn || column == timeColumn;
  sortColumn_ = column;
  sortRows(0);
}

void PreviewModel::sortRows(size_t from) {
  auto at = [this](uint32_t r) { return Ref{batches_[r >> 16].get(), r & 0xFFFFu}; };
  auto byPath = [&](uint32_t a, uint32_t b) {
    const Ref x = at(a), y = at(b);
    if (x.batch != y.batch || x.batch->files.folderIndex(x.index) != y.batch->files.folderIndex(y.index)) {
      const int folders = explorerOrder(x.batch->files.folder(x.index), y.batch->files.folder(y.index));
      if (folders != 0) return folders < 0;
    }
    return explorerOrder(x.batch->files.name(x.index), y.batch->files.name(y.index)) < 0;
  };
  auto less = [&](uint32_t a, uint32_t b) {
    const Ref x = at(a), y = at(b);
    switch (sortColumn_) {
      case sizeColumn: return x.batch->files.fileSize(x.index) < y.batch->files.fileSize(y.index);
      case timeColumn: return x.batch->files.modTime(x.index) < y.batch->files.modTime(y.index);
      case actionColumn:  // the action, then its note: a chat account's files together
        if (x.batch->actions[x.index] != y.batch->actions[y.index])
          return x.batch->actions[x.index] < y.batch->actions[y.index];
        return x.batch->note(x.index) < y.batch->note(y.index);
      default: return byPath(a, b);
    }
  };
  auto ordered = [&](uint32_t a, uint32_t b) { return descending_ ? less(b, a) : less(a, b); };
  const auto middle = order_.begin() + static_cast<std::ptrdiff_t>(from);
  std::stable_sort(middle, order_.end(), ordered);
  std::inplace_merge(order_.begin(), middle, order_.end(), ordered);
}

}  // namespace ravel
