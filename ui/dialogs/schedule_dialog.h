#pragma once
// "定期清理…": the cleaning schedule in Windows' Task Scheduler, with the
// task's last run and the latest scheduled report. Read-only while the
// administrator's Schedule policy sets it.
#include <windows.h>

namespace ravel {

struct AppState;

void showSchedule(AppState& state, HWND owner);

}  // namespace ravel
