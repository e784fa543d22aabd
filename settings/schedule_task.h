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
