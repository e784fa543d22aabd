#pragma once
// "设置" → "旧文件的天数…": the age past which the old-file categories take
// a file, one of 14, 30, 60 or 90 days, saved in the settings.
#include <windows.h>

namespace ravel {

struct AppState;

// The choices' ids in the dialog, 14 days first.
constexpr UINT kOldDaysFirstChoiceId = 300;

// Shows the choice over `owner`; on "确定" saves the days, renames the
// rows that carry them and clears their weight until the next scan.
void showOldFileDays(AppState& state, HWND owner);

}  // namespace ravel
