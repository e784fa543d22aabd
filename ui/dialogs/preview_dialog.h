#pragma once
// The file list of one row ("查看文件…", "文件列表 · <name>"): every file a
// clean of the row's category would take now and every entry it would pass
// over, with why, listed on a background task and shown as it comes in a
// virtual list view. Modal to its owner; closing it stops the listing.
#include <windows.h>

#include <functional>

#include "engine/category.h"
#include "ui/dialogs/entry_list_dialog.h"

namespace ravel {

struct AppState;

// What "清理此项" does: cleans `category` after its own question, with its
// boxes over `owner` (the list). The flow that opens the list gives it.
using CleanCategoryFn = std::function<void(Category& category, HWND owner)>;

// Builds the dialog over `owner`, which it disables until it closes, shows
// it with "正在列出文件…" and starts the listing. Null when it cannot be
// built (after a box on the owner).
HWND openPreview(AppState& state, Category& category, HWND owner, CleanCategoryFn cleanCategory);
// Runs modally through ui/dialogs/modal_loop.h, whose keys it takes (Esc closes).
// True once the listing has ended (completed or failed).
bool previewComplete(HWND dialog);

// The list behind a rule row's "已忽略的路径…": each key the program set
// aside, with why.
EntryListSpec setAsideList(const Category& category);

constexpr UINT kPreviewListId = 100;
constexpr UINT kOpenFolderButtonId = 101;
constexpr UINT kPreviewCleanButtonId = 102;
constexpr UINT kPreviewSetAsideButtonId = 103;
constexpr UINT kPreviewCloseButtonId = IDCANCEL;

}  // namespace ravel
