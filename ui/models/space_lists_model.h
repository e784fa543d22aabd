#pragma once
// The space map's lists beside its tree, as virtual lists read them: the
// largest files (sortable by any column), the file types, and the space a
// walk cannot see. Each is worked out off the UI thread from the tree
// (engine/space_lists.h, engine/space_hidden.h) and handed over whole.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/space_hidden.h"
#include "engine/space_lists.h"
#include "engine/space_tree.h"

namespace ravel {

class LargestFilesModel {
 public:
  enum Column { nameColumn = 0, sizeColumn, timeColumn, folderColumn, columnCount };

  // The files as ranked (largest first); the sort the user chose holds.
  void set(std::shared_ptr<const SpaceTree> tree, std::vector<SpaceIndex> files);
  // Drops the entries an action took away.
  void dropRemoved();
  size_t count() const { return rows_.size(); }
  SpaceIndex entry(size_t row) const { return rows_[row].entry; }
  void cellText(size_t row, int column, wchar_t* out, size_t room) const;

  // By the column, largest or newest or A first after a first click on a
  // size or time (descending) or a name (ascending); again, reversed.
  void sortBy(int column);
  int sortColumn() const { return sortColumn_; }
  bool descending() const { return descending_; }

 private:
  struct Row {
    SpaceIndex entry;
    std::wstring name, folder;
  };
  void sortRows();

  std::shared_ptr<const SpaceTree> tree_;
  std::vector<Row> rows_;
  int sortColumn_ = sizeColumn;
  bool descending_ = true;
};

// "类型", "颜色" (drawn by the window), "大小", "文件数".
void typeCellText(const SpaceType& type, int column, wchar_t* out, size_t room);

// "项目", "大小" ("无法测量" when not measured; "约" before an over-counted
// one), "是什么".
void hiddenCellText(const HiddenConsumer& consumer, int column, wchar_t* out, size_t room);
// The whole of one consumer, for the box under the list: what it is, how
// to reclaim it, why it could not be measured, the folders not read.
std::wstring hiddenDetailText(const SpaceTree& tree, const HiddenConsumer& consumer);

}  // namespace ravel
