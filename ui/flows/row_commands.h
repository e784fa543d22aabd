#pragma once
// The commands on the category table's current row: clean that one
// category ("清理此项", double-click, Enter) and open its folder in Explorer
// ("打开文件位置"). UI thread.
#include <windows.h>

#include "engine/category.h"

namespace ravel {

struct AppState;

// The category of the table's current row, or none.
Category* currentRowCategory(const AppState& state);

// Cleans the current row's category after its own confirmation.
void cleanCurrentRow(AppState& state);
// Asks (whatever the confirmation setting says) and cleans one category
// through the common runner; says so when it holds nothing. Does nothing
// while busy or for none. Its boxes are owned by `owner`, or by the main
// window when none is given.
void cleanOne(AppState& state, Category* category, HWND owner = nullptr);
// Starts Explorer on the current row's folder (the recycle bin for the
// recycle bins), or says that the folder does not exist. Works while busy.
// The folder is looked for on a background task; Explorer starts, or the
// box shows, when the answer is back.
void openCurrentRowLocation(AppState& state);

// The file list of `category` over `owner` (ui/dialogs/preview_dialog.h),
// whose "清理此项" cleans the category through cleanOne. Null when it
// cannot be built.
HWND openRowFiles(AppState& state, Category& category, HWND owner);
// The current row's file list over the main window, run modally until it
// closes. Nothing without a current row.
void previewCurrentRow(AppState& state);

}  // namespace ravel
