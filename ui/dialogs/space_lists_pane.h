#pragma once
// The space map's three list pages: "最大的文件" with its filters by age
// and by type, "文件类型" with each type's colour in the map, and "隐藏的占用"
// for the system drive's root. The lists are made from the size tree on a
// task once the walk has ended, and again when a filter changes or an
// action took entries away; the window that holds the pane hears when they
// are in.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/space_hidden.h"
#include "engine/space_lists.h"
#include "engine/space_tree.h"
#include "ui/controls/box_layout.h"
#include "ui/models/space_lists_model.h"
#include "ui/models/space_map_model.h"

namespace ravel {

struct AppState;

class SpaceListsPane {
 public:
  // `arrived` runs on the UI thread each time new lists are shown.
  SpaceListsPane(AppState& state, std::function<void()> arrived);
  ~SpaceListsPane();
  SpaceListsPane(const SpaceListsPane&) = delete;
  SpaceListsPane& operator=(const SpaceListsPane&) = delete;

  // Makes the widgets as children of `window`, hidden; false when one
  // could not be made.
  bool create(HWND window);
  // The widgets that take the window's font.
  std::vector<HWND> widgets() const;

  // The three pages as a layout places them, with the widgets each shows.
  struct Page {
    std::unique_ptr<Box> box;
    std::vector<HWND> widgets;
  };
  Page largestPage();
  Page typesPage();
  Page hiddenPage();
  // Shows the hidden page's note, or its list and detail once there is
  // something to list.
  void showHiddenPage() const;

  HWND largestList() const { return largestList_; }
  HWND typesList() const { return typesList_; }
  HWND hiddenList() const { return hiddenList_; }

  // Empties the lists for a new walk of `tree`; `systemRoot`: the root is
  // the system drive's, and has hidden consumers.
  void reset(std::shared_ptr<SpaceTree> tree, bool systemRoot);
  // Makes the lists from the tree on a task (once the walk has ended); a
  // request while one runs makes them again after it.
  void request();
  bool busy() const { return listing_; }
  bool shown() const { return listsShown_; }
  // The key to the map's colours, for the types' swatches.
  void setLegend(std::vector<SpaceTypeColours::Ranked> legend);
  // The files selected in "最大的文件".
  std::vector<SpaceIndex> selectedFiles() const;
  // Drops what an action took away from "最大的文件".
  void dropRemoved();

  // The filters' changes; false for another control.
  bool control(UINT id, UINT code);
  // The lists' notifications; nullopt for another widget's.
  std::optional<LRESULT> notify(const NMHDR& header);
  void fitColumns(unsigned dpi) const;

 private:
  struct Link {
    SpaceListsPane* pane = nullptr;
  };
  std::optional<LRESULT> customDraw(NMLVCUSTOMDRAW& draw) const;

  AppState& state_;
  std::function<void()> arrived_;
  std::shared_ptr<Link> link_;
  HWND window_ = nullptr;
  HWND ageLabel_ = nullptr, ageFilter_ = nullptr, typeLabel_ = nullptr, typeFilter_ = nullptr, largestList_ = nullptr;
  HWND typesList_ = nullptr, hiddenNote_ = nullptr, hiddenList_ = nullptr, hiddenDetail_ = nullptr;

  std::shared_ptr<SpaceTree> tree_;
  LargestFilesModel largest_;
  std::vector<SpaceType> types_;
  std::vector<HiddenConsumer> hidden_;
  std::vector<SpaceTypeColours::Ranked> legend_;
  bool systemRoot_ = false;
  bool listing_ = false, listAgain_ = false, listsShown_ = false;
};

}  // namespace ravel
