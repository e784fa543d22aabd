#pragma once
// "空间分析": where a drive's or a folder's space went. A walk fills a size
// tree on a task while the window shows it: the folder tree by size beside
// its treemap, the largest files, the file types and, for the system
// drive, the space a walk cannot see. Actions on the selection go through
// ui/flows/space_actions.h. Modal to its owner; closing it stops the walk.
#include <windows.h>

#include <string>

#include "engine/space_tree.h"

namespace ravel {

struct AppState;

// Opens the window over `owner` on `path` (a drive "D:", "D:\" or a
// folder; empty: the system drive) and runs it modally until it closes.
void showSpaceMap(AppState& state, HWND owner, const std::wstring& path);

// Builds and shows the window and starts its walk; the caller runs it
// (ui/modal_loop.h). Null when it cannot be built (after a box).
HWND openSpaceMap(AppState& state, HWND owner, const std::wstring& path);

// What tests and the benchmark read and drive.
// True once the walk of the current root has ended and its lists are in.
bool spaceMapSettled(HWND window);
// Selects the entry at `path` in the folder tree (and outlines it in the
// map), the tree having the focus; false when the tree has no such entry.
bool selectSpaceEntry(HWND window, const std::wstring& path);
// The tree being shown (null before a walk).
const SpaceTree* spaceMapTree(HWND window);

// The child ids, and the commands of the actions on the selection (its
// context menu, its keys, or WM_COMMAND with these ids).
constexpr UINT kSpaceRootComboId = 100;
constexpr UINT kSpaceStopId = 101;
constexpr UINT kSpaceTabsId = 102;
constexpr UINT kSpaceTreeListId = 103;
constexpr UINT kSpaceMapId = 104;
constexpr UINT kSpaceLargestListId = 105;
constexpr UINT kSpaceTypesListId = 106;
constexpr UINT kSpaceHiddenListId = 107;
constexpr UINT kSpaceAgeFilterId = 108;
constexpr UINT kSpaceTypeFilterId = 109;
constexpr UINT kSpaceOpenLocationId = 120;
constexpr UINT kSpaceCopyPathId = 121;
constexpr UINT kSpaceStageId = 122;
constexpr UINT kSpaceRecycleId = 123;
constexpr UINT kSpaceDeleteId = 124;

}  // namespace ravel
