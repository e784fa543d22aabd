#pragma once
// The cleaning schedule as a task of Windows' Task Scheduler: what the
// console's "schedule" command, the "定期清理…" dialog and start-up (for the
// administrator's Schedule policy) register, read back and remove.
#include <optional>
#include <string>

#include "settings/policy.h"
#include "settings/schedule.h"
#include "win/task_service.h"

namespace ravel {

// What the task runs: ravelmoss-cli.exe beside this program, with these
// arguments.
inline constexpr wchar_t kScheduledCleanArguments[] = L"clean --recommended --yes --json --scheduled";
std::wstring scheduledCleanCommand();

// Whether a folder's security lets only administrators write it
// (win/folder_security.h); a seam for tests.
using WriteGuardCheck = bool (*)(const std::wstring& folder);

// How the scheduled clean may run from `programFolder`: with the highest
// privileges only when the folder lies under Program Files (the system's
// known folders, never the environment) and only administrators may write
// it, so that no one else can replace the program the task runs elevated;
// else with the least.
TaskRunLevel scheduledRunLevel(const std::wstring& programFolder, WriteGuardCheck onlyAdministratorsWrite);
// The same for this program's own folder, with the real check.
TaskRunLevel scheduledRunLevel();

// The sentence the schedule dialog and `schedule` add while the scheduled
// clean runs with the least privileges.
inline constexpr wchar_t kLeastPrivilegeNote[] =
    L"本程序不在只有管理员能修改的 Program Files 文件夹中，定期清理以普通权限运行，会跳过需要管理员权限的类别。";

struct ScheduleState {
  std::optional<Schedule> schedule;  // none: no task (or one this program cannot read)
  bool taskExists = false;
  std::wstring lastRun;  // empty when it never ran
  long lastResult = 0;
};

// Registers the schedule, or deletes the task for ScheduleKind::none.
[[nodiscard]] MaybeError applySchedule(TaskService& tasks, const Schedule& schedule);
[[nodiscard]] MaybeError readSchedule(TaskService& tasks, ScheduleState& out);
// The administrator's schedule, registered when the task differs from it;
// an error is written to the event log, never reported otherwise.
void enforcePolicySchedule(TaskService& tasks, const Policy& policy);

}  // namespace ravel
