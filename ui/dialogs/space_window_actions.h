#pragma once
// How the space map's actions are reached: by the selection's context
// menu, by keys wherever the selection is, and by the command ids of
// space_window.h. What an action then does is ui/dialogs/space_actions.h's.
#include <windows.h>

#include <optional>
#include <vector>

#include "engine/space_tree.h"
#include "ui/dialogs/space_actions.h"

namespace ravel {

// Whether the action changes files (and so waits for the walk's end).
bool changesFiles(SpaceAction action);

// The action of a command id; nullopt for another id.
std::optional<SpaceAction> spaceActionOfCommand(UINT id);

// The action of a key: Delete recycles, Ctrl+Delete stages, Shift+Delete
// deletes for good, Ctrl+C copies the path, Ctrl+O opens the location.
std::optional<SpaceAction> spaceActionOfKey(UINT key, bool ctrl, bool shift);

// Shows the actions' menu at `screen` (owned by `window`) and returns the
// one picked. `chosen`: something is selected; `canChange`: the actions
// that change files may run now.
std::optional<SpaceAction> pickSpaceAction(HWND window, POINT screen, bool chosen, bool canChange);

// The selection as the actions take it: full paths, and the local files
// and bytes beneath.
SpaceSelection spaceSelection(const SpaceTree& tree, const std::vector<SpaceIndex>& entries);

}  // namespace ravel
