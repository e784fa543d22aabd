#pragma once
// The one scheduled task of the program, \Ravelmoss\定期清理, in Windows'
// Task Scheduler (the 2.0 COM interface, ITaskService). The task is
// registered from its XML text rather than built from trigger objects:
// that works the same on Windows and under Wine, whose weekly trigger
// objects are not implemented.
#include <optional>
#include <string>
#include <string_view>

#include "win/error.h"

namespace ravel {

inline constexpr wchar_t kTaskFolder[] = L"\\Ravelmoss";
inline constexpr wchar_t kTaskName[] = L"定期清理";
inline constexpr wchar_t kTaskPath[] = L"\\Ravelmoss\\定期清理";

struct RegisteredTask {
  std::wstring Xml;      // the definition as the Task Scheduler holds it
  std::wstring LastRun;  // "2026-03-01 03:00", empty when it never ran
  long LastResult = 0;   // the last run's exit code (or HRESULT)
};

class TaskService {
 public:
  virtual ~TaskService() = default;
  // Creates or replaces the task from its XML definition, for the current
  // user.
  [[nodiscard]] virtual MaybeError registerTask(std::wstring_view xml) = 0;
  // The task, or nothing in `out` when it does not exist.
  [[nodiscard]] virtual MaybeError readTask(std::optional<RegisteredTask>& out) = 0;
  // Deletes the task; a task that does not exist is no failure.
  [[nodiscard]] virtual MaybeError deleteTask() = 0;
};

// Windows' Task Scheduler. Each call connects afresh on the calling
// thread, initialising COM there as needed.
TaskService& windowsTaskService();

}  // namespace ravel
