#pragma once
// The cleaning schedule: when Windows' Task Scheduler starts a clean of the
// recommended categories. This is the model and its texts only; the task
// itself is registered through win/task_service.h.
//
// Three spellings of one schedule meet here: the console's words
// ("weekly sun --at 03:00 --low-disk"), the policy's text ("weekly sun 03:00
// low-disk") and the task's XML, which is what the Task Scheduler hands
// back. Each is read strictly: a word that does not fit is named in the
// fault, never guessed at.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravel {

enum class ScheduleKind { none, daily, weekly, monthly };

struct Schedule {
  ScheduleKind Kind = ScheduleKind::none;
  int Day = 0;  // weekly: 0 = Sunday … 6 = Saturday; monthly: 1 … 31; daily: 0
  int Hour = 0;
  int Minute = 0;
  bool LowDisk = false;  // also clean when Windows reports a disk low on space
  bool operator==(const Schedule&) const = default;
};

struct ScheduleParse {
  std::optional<Schedule> schedule;
  std::string fault;  // "bad day fri2 (mon…sun)"; empty when the schedule is sound
};

// kind: "daily", "weekly" or "monthly" ("off" gives no schedule); day: the
// weekday (mon…sun) or the day of the month (1…31), empty for daily;
// time: HH:MM, 00:00 to 23:59.
ScheduleParse parseSchedule(std::wstring_view kind, std::wstring_view day, std::wstring_view time, bool lowDisk);
// The policy's one-line form: "weekly sun 03:00", "daily 12:30 low-disk",
// "monthly 15 03:00", or "off".
ScheduleParse parseScheduleText(std::wstring_view text);
// The canonical one-line form of the above ("off" for none).
std::wstring scheduleText(const Schedule& schedule);

// "mon" … "sun" by Day (0 = Sunday).
std::wstring_view weekdayWord(int day);

// How the task runs its clean: with the highest privileges the user has,
// or with the least (the categories that need an administrator are then
// skipped).
enum class TaskRunLevel { highest, least };

// The task's definition: the calendar trigger, the low-disk event trigger
// (System log, source srv, event 2013), the clean started as `command`
// with `arguments` at `runLevel`, not on batteries, stopped after two
// hours.
std::wstring taskXml(const Schedule& schedule, std::wstring_view command, std::wstring_view arguments,
                     TaskRunLevel runLevel);
// The schedule a task's XML describes, as the Task Scheduler reports it
// back: from its triggers, else from the description this program writes
// beside them (Wine 8 keeps the description and drops every trigger);
// nothing when neither reads.
std::optional<Schedule> scheduleFromTaskXml(std::wstring_view xml);

}  // namespace ravel
