#pragma once
// A list of files in a virtual list view, with a line above it: a staging
// batch's files ("查看文件…", with "恢复所选文件" for the files selected)
// and the files a restore skipped, each with why. Modal to its owner; the
// rows come whole from the caller, which did any file work on a task.
#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ravel {

struct AppState;

struct EntryRow {
  std::wstring path;
  int64_t size = -1;  // shown as a size; -1 for none
  std::wstring note;  // the third column: a category, a reason
};

struct EntryListSpec {
  std::wstring title;
  std::array<const wchar_t*, 3> columns{};
  std::wstring summary;
  std::vector<EntryRow> rows;
  // An action on the selected rows, by their indices into `rows`, with the
  // list's window to own its boxes: its button's text, and nothing when
  // that is null.
  const wchar_t* actionText = nullptr;
  std::function<void(const std::vector<size_t>& chosen, HWND list)> action;
};

// Builds the dialog over `owner`, which it disables until it closes, and
// shows it. Null when it cannot be built (after a box on the owner).
HWND openEntryList(AppState& state, HWND owner, EntryListSpec spec);
// The same, run modally: returns once the dialog has closed.
void showEntryList(AppState& state, HWND owner, EntryListSpec spec);
// New rows and summary for an open list (after an action changed what it
// lists); the selection is cleared.
void setEntryRows(HWND dialog, std::wstring summary, std::vector<EntryRow> rows);

constexpr UINT kEntryListId = 100;
constexpr UINT kEntryActionButtonId = 101;
constexpr UINT kEntryCloseButtonId = IDCANCEL;

}  // namespace ravel
