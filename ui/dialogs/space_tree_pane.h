#pragma once
// The space map's folder tree: a virtual list of the size tree's rows,
// sorted by size, each folder opened and closed in place (Right and Left,
// Enter, a double click), its share of its parent drawn as a bar. It holds
// the selection the map shares, and keeps it on its entry as the walk
// fills the rows.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/space_tree.h"
#include "ui/controls/list_repaint.h"
#include "ui/models/space_rows.h"

namespace ravel {

class SpaceTreePane {
 public:
  struct Events {
    std::function<void(SpaceIndex entry)> selected;  // the user chose a row
    std::function<void()> back;                      // Backspace: the map zooms out
  };
  explicit SpaceTreePane(Events events) : events_(std::move(events)) {}

  // Makes the list as a child of `window`; null when it cannot be made.
  HWND create(HWND window, UINT id);
  HWND list() const { return list_; }

  // The rows of a new tree, nothing selected.
  void reset(std::shared_ptr<const SpaceTree> tree);
  // The rows again from the tree, the selection kept on its entry.
  void refresh();
  // Selects the entry, opening the folders above it, and shows its row.
  void select(SpaceIndex entry);
  SpaceIndex selected() const { return selected_; }
  // Moves the selection up to the nearest folder an action left in place.
  void leaveRemoved();
  // Opens or closes the focused row's folder.
  void toggleFocused();

  // The list's notifications; nullopt for another widget's. `dpi` is the
  // window's, for the share bars.
  std::optional<LRESULT> notify(const NMHDR& header, unsigned dpi);
  // The keys after the actions': Right, Left and Backspace.
  void key(UINT key);
  void fitColumns(unsigned dpi) const;

 private:
  void toggle(int row);
  std::optional<LRESULT> shareCell(NMLVCUSTOMDRAW& draw, unsigned dpi) const;

  Events events_;
  HWND list_ = nullptr;
  std::shared_ptr<const SpaceTree> tree_;
  std::unique_ptr<SpaceRows> rows_;
  SpaceIndex selected_ = kNoSpaceEntry;
  bool filling_ = false;  // the program itself is changing the selection
  ListRepaint repaint_;
};

}  // namespace ravel
