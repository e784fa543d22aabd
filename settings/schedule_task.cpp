#include "settings/schedule_task.h"

#include "common/path_text.h"
#include "engine/err_text.h"
#include "fs/canonical_path.h"
#include "fs/known_folders.h"
#include "settings/event_texts.h"
#include "win/env.h"
#include "win/folder_security.h"
#include "win/long_path.h"

namespace ravel {

std::wstring scheduledCleanCommand() { return joinPath(parentPath(exePath()), L"ravelmoss-cli.exe"); }

TaskRunLevel scheduledRunLevel(const std::wstring& programFolder, WriteGuardCheck onlyAdministratorsWrite) {
  const std::wstring folder = canonicalPath(programFolder);
  if (folder.empty()) return TaskRunLevel::least;
  for (SystemFolder known : {SystemFolder::programFiles, SystemFolder::programFilesX86}) {
    const std::wstring programFiles = canonicalPath(knownSystemFolder(known));
    if (!programFiles.empty() && folder.size() > programFiles.size() && isSameOrBelow(folder, programFiles))
      return onlyAdministratorsWrite(folder) ? TaskRunLevel::highest : TaskRunLevel::least;
  }
  return TaskRunLevel::least;
}

TaskRunLevel scheduledRunLevel() { return scheduledRunLevel(parentPath(exePath()), onlyAdministratorsMayWrite); }

MaybeError applySchedule(TaskService& tasks, const Schedule& schedule) {
  if (schedule.Kind == ScheduleKind::none) return tasks.deleteTask();
  return tasks.registerTask(taskXml(schedule, scheduledCleanCommand(), kScheduledCleanArguments, scheduledRunLevel()));
}

MaybeError readSchedule(TaskService& tasks, ScheduleState& out) {
  out = ScheduleState{};
  std::optional<RegisteredTask> task;
  if (auto error = tasks.readTask(task)) return error;
  if (!task) return std::nullopt;
  out.taskExists = true;
  out.schedule = scheduleFromTaskXml(task->Xml);
  out.lastRun = task->LastRun;
  out.lastResult = task->LastResult;
  return std::nullopt;
}

void enforcePolicySchedule(TaskService& tasks, const Policy& policy) {
  if (!policy.ForcedSchedule) return;
  ScheduleState now;
  if (auto error = readSchedule(tasks, now)) return logFailure(L"读取定期清理任务失败：" + errorText(*error));
  const bool wantsTask = policy.ForcedSchedule->Kind != ScheduleKind::none;
  if (wantsTask ? now.schedule == policy.ForcedSchedule : !now.taskExists) return;
  if (auto error = applySchedule(tasks, *policy.ForcedSchedule))
    logFailure(L"按组策略设置定期清理失败：" + errorText(*error));
}

}  // namespace ravel
