#pragma once
// The rows of the file list ("查看文件…"): what the preview task delivers,
// batch by batch, read by a virtual list view cell by cell. A list can
// hold hundreds of thousands of rows, so a batch is kept as it came (a
// compact FileList), a row is a 32-bit reference into the batches, and a
// cell is written into the list view's own buffer without allocating.
// UI thread only, apart from filling a batch before it is handed over.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/file_list.h"
#include "engine/file_preview.h"
#include "ui/texts/glance_texts.h"

namespace ravel {

// Rows as the task collects them, handed over whole.
struct PreviewBatch {
  // At most this many rows, so that a row reference fits 32 bits.
  static constexpr size_t kMaxRows = 65536;
  FileList files;
  std::vector<PreviewAction> actions;  // one per file
  // What the action column says after the action ("与 … 相同", the chat
  // account); kept only once some row has one.
  std::vector<std::wstring> notes;
  void add(const PreviewRow& row, std::wstring note = {}) {
    files.add(row.path, row.size, row.modTime, 0);
    actions.push_back(row.action);
    if (note.empty() && notes.empty()) return;
    notes.resize(actions.size());
    notes.back() = std::move(note);
  }
  std::wstring_view note(size_t i) const { return i < notes.size() ? std::wstring_view(notes[i]) : std::wstring_view(); }
  size_t size() const { return actions.size(); }
  bool full() const { return actions.size() >= kMaxRows; }
};

class PreviewModel {
 public:
  enum Column { pathColumn = 0, sizeColumn, timeColumn, actionColumn };

  // Adds the batch's rows: after the rows there are, in their order, or
  // in their sorted places while the list is sorted.
  void append(std::shared_ptr<const PreviewBatch> batch);

  size_t rowCount() const { return order_.size(); }
  const PreviewCounts& counts() const { return counts_; }

  // Writes the cell's text into `out` (room for `room` characters, the
  // terminating zero included), cut short when it does not fit.
  void cellText(size_t row, int column, wchar_t* out, size_t room) const;
  std::wstring path(size_t row) const;
  int64_t size(size_t row) const;  // -1 when unknown
  PreviewAction action(size_t row) const;

  // Orders the rows by the column: a path or an action ascending, a size
  // or a time largest or newest first; by the same column again, the other
  // way. Rows that compare equal keep their order. A path orders by its
  // folder, then its name, each as Explorer orders names.
  void sortBy(int column);
  int sortColumn() const { return sortColumn_; }  // -1: the walk's order
  bool descending() const { return descending_; }

 private:
  struct Ref {
    const PreviewBatch* batch;
    size_t index;
  };
  Ref ref(size_t row) const;
  // Sorts the rows from `from` on and merges them into those before,
  // which are sorted already.
  void sortRows(size_t from);

  std::vector<std::shared_ptr<const PreviewBatch>> batches_;
  std::vector<uint32_t> order_;  // the batch in the high 16 bits, its row in the low 16
  PreviewCounts counts_;
  int sortColumn_ = -1;
  bool descending_ = false;
  mutable std::wstring scratch_;  // a path being written out; grows once, then reused
};

}  // namespace ravel
