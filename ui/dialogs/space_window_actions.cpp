#include "ui/dialogs/space_window_actions.h"

#include <string>

#include "ui/dialogs/space_window.h"
#include "ui/texts/space_texts.h"
#include "ui/texts/texts.h"

namespace ravel {

bool changesFiles(SpaceAction action) {
  return action == SpaceAction::stage || action == SpaceAction::recycle || action == SpaceAction::erase;
}

std::optional<SpaceAction> spaceActionOfCommand(UINT id) {
  switch (id) {
    case kSpaceOpenLocationId: return SpaceAction::openLocation;
    case kSpaceCopyPathId: return SpaceAction::copyPath;
    case kSpaceStageId: return SpaceAction::stage;
    case kSpaceRecycleId: return SpaceAction::recycle;
    case kSpaceDeleteId: return SpaceAction::erase;
    default: return std::nullopt;
  }
}

std::optional<SpaceAction> spaceActionOfKey(UINT key, bool ctrl, bool shift) {
  if (key == VK_DELETE) return ctrl ? SpaceAction::stage : shift ? SpaceAction::erase : SpaceAction::recycle;
  if (ctrl && key == 'C') return SpaceAction::copyPath;
  if (ctrl && key == 'O') return SpaceAction::openLocation;
  return std::nullopt;
}

std::optional<SpaceAction> pickSpaceAction(HWND window, POINT screen, bool chosen, bool canChange) {
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return std::nullopt;
  const UINT any = chosen ? MF_ENABLED : MF_GRAYED;
  const UINT changes = chosen && canChange ? MF_ENABLED : MF_GRAYED;
  ::AppendMenuW(menu, MF_STRING | any, kSpaceOpenLocationId, kOpenLocationAction);
  ::AppendMenuW(menu, MF_STRING | any, kSpaceCopyPathId, kCopyPathAction);
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  const std::wstring stage = withStagingDays(kStageAction);
  ::AppendMenuW(menu, MF_STRING | changes, kSpaceStageId, stage.c_str());
  ::AppendMenuW(menu, MF_STRING | changes, kSpaceRecycleId, kRecycleAction);
  ::AppendMenuW(menu, MF_STRING | changes, kSpaceDeleteId, kDeleteAction);
  const UINT picked = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, window, nullptr);
  ::DestroyMenu(menu);
  return spaceActionOfCommand(picked);
}

SpaceSelection spaceSelection(const SpaceTree& tree, const std::vector<SpaceIndex>& entries) {
  SpaceSelection s;
  for (SpaceIndex e : entries) {
    s.paths.push_back(tree.path(e));
    s.files += tree.fileCount(e);
    s.bytes += tree.size(e);
  }
  return s;
}

}  // namespace ravel
