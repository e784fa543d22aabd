#pragma once
// The space map's treemap and its legend. Pictures are made on a task from
// the size tree, one at a time: a size, zoom or tree that changes while
// one is drawn asks for the next once it is in. The pane outlines the
// selected entry, zooms into a folder on a double click and out on
// Backspace, and tells the window what the pointer and keys do.
#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>

#include "engine/space_tree.h"
#include "ui/models/space_map_model.h"

namespace ravel {

struct AppState;

class SpaceMapPane {
 public:
  struct Events {
    std::function<void(SpaceIndex entry)> hovered;  // kNoSpaceEntry once the pointer leaves
    std::function<void(SpaceIndex entry)> clicked;
    std::function<void(SpaceIndex folder)> zoomed;
    std::function<void(UINT key)> keyDown;  // a key the map does not take itself
    std::function<void(POINT screen)> contextMenu;
    std::function<void(const SpaceMapPicture& picture)> arrived;  // a new picture is shown
  };
  SpaceMapPane(AppState& state, Events events);
  ~SpaceMapPane();
  SpaceMapPane(const SpaceMapPane&) = delete;
  SpaceMapPane& operator=(const SpaceMapPane&) = delete;

  // Makes the map and its legend as children of `window`; false when one
  // could not be made.
  bool create(HWND window, UINT mapId);
  HWND map() const { return map_; }
  HWND legend() const { return legend_; }

  // An empty map of a new tree, at its root.
  void reset(std::shared_ptr<SpaceTree> tree);
  // A picture of the tree as it is now, at the map's size.
  void request();
  bool busy() const { return drawing_; }
  // True when the last picture is older than a walk's redraw interval.
  bool dueForRedraw() const;
  // Outlines the entry's tile (its nearest ancestor's when it is too
  // small to have one); kNoSpaceEntry for none.
  void outline(SpaceIndex entry);
  void zoomTo(SpaceIndex folder);
  void zoomOut();
  // Zooms out of folders an action took away.
  void leaveRemoved();
  // Paints the legend (WM_DRAWITEM); false for another item.
  bool drawItem(const DRAWITEMSTRUCT& item, HFONT font, unsigned dpi) const;

 private:
  struct Link {
    SpaceMapPane* pane = nullptr;
  };
  using Clock = std::chrono::steady_clock;
  void arrived(std::shared_ptr<const SpaceMapPicture> picture);

  AppState& state_;
  Events events_;
  std::shared_ptr<Link> link_;
  HWND map_ = nullptr, legend_ = nullptr;
  std::shared_ptr<SpaceTree> tree_;
  std::shared_ptr<SpaceTypeColours> colours_;  // the picture task's while one runs
  std::shared_ptr<const SpaceMapPicture> picture_;
  SpaceIndex zoom_ = kSpaceRoot;
  SpaceIndex outlined_ = kNoSpaceEntry;
  bool drawing_ = false, drawAgain_ = false;
  Clock::time_point drawnAt_{};
};

}  // namespace ravel
