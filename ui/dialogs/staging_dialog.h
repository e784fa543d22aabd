#pragma once
// The staging area dialog ("暂存区"): every batch of the staging area with
// its time, size, file count and drives; the ticked batches are restored
// or deleted for good on a background task. Modal to its owner.
#include <windows.h>

namespace ravel {

struct AppState;

// Builds the dialog over `owner`, fills it and runs it modally; returns
// when it has closed. A dialog that cannot be built is reported in a box
// on the owner.
void showStaging(AppState& state, HWND owner);

// The first half of showStaging: the dialog built, placed and shown over
// `owner`, which it disables until it closes; its batches load in the
// background. Null when it cannot be built (after the box).
HWND openStaging(AppState& state, HWND owner);
// The dialog's keys (Tab and Shift+Tab between the table and the buttons,
// Esc to close). True when the message was one of them.
bool handleStagingKeys(HWND dialog, MSG& msg);

// The command ids of the dialog's buttons; "关闭" is the cancel button.
constexpr UINT kRestoreButtonId = 101;
constexpr UINT kPurgeButtonId = 102;
constexpr UINT kViewFilesButtonId = 103;  // "查看文件…": the highlighted batch's files
constexpr UINT kCloseButtonId = IDCANCEL;
constexpr UINT kBatchTableId = 100;

}  // namespace ravel
