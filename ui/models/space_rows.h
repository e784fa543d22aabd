#pragma once
// The space map's folder tree as the rows of a virtual list: the root,
// then each expanded folder's live children, largest first, indented by
// depth. The walk keeps growing the sizes, so the rows are rebuilt from
// the expanded folders on each refresh; a folder stays expanded by its
// entry, not its row. UI thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/space_tree.h"

namespace ravel {

class SpaceRows {
 public:
  enum Column { nameColumn = 0, sizeColumn, shareColumn, filesColumn, timeColumn, columnCount };
  static constexpr size_t npos = static_cast<size_t>(-1);

  // The root starts expanded.
  explicit SpaceRows(std::shared_ptr<const SpaceTree> tree);

  // Rebuilds the rows from the tree as it stands.
  void refresh();

  size_t count() const { return rows_.size(); }
  SpaceIndex entry(size_t row) const { return rows_[row].entry; }
  int depth(size_t row) const { return rows_[row].depth; }
  // A folder that has (or may get) children to show.
  bool canExpand(size_t row) const;
  bool expanded(size_t row) const { return expanded_.count(rows_[row].entry) != 0; }
  void setExpanded(size_t row, bool expand);
  // The row of the entry, or npos while it is not shown.
  size_t rowOf(SpaceIndex entry) const;
  // Expands every folder above the entry and answers its row (npos when
  // the entry is not live below the root).
  size_t reveal(SpaceIndex entry);

  // The entry's size over its parent's, 0 to 1 (the root's is 1).
  double share(size_t row) const;
  // The cell's text, written into `out` (room characters with the zero).
  void cellText(size_t row, int column, wchar_t* out, size_t room) const;

 private:
  struct Row {
    SpaceIndex entry;
    int depth;
  };
  void addRows(SpaceIndex folder, int depth);

  std::shared_ptr<const SpaceTree> tree_;
  std::vector<Row> rows_;
  std::unordered_set<SpaceIndex> expanded_;
};

// What an entry is, after its name: "" for a plain file or folder, else
// "（链接）", "（无法读取）", "（仅在云端）".
const wchar_t* spaceEntryNote(const SpaceTree& tree, SpaceIndex entry);

}  // namespace ravel
