#pragma once
// "排除的位置…": the user's exclusions, the folders and file types in
// folders that no scan or clean touches. The list is edited in the dialog
// and saved into the settings only on "确定", as the user gave each place.
#include <windows.h>

namespace ravel {

struct AppState;

// The dialog's controls, for the tests.
enum : UINT {
  kExclusionListId = 300,
  kAddFolderId,
  kAddFileTypeId,
  kRemoveExclusionId,
  kFileTypeFolderId,   // "添加文件类型": the folder's box
  kFileTypeBrowseId,   // its "浏览…"
  kFileTypePatternId,  // the pattern's box
};

void showExclusions(AppState& state, HWND owner);

}  // namespace ravel
