// schedule: the cleaning schedule in Windows' Task Scheduler.
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/console.h"
#include "common/fmt_size.h"
#include "engine/err_text.h"
#include "settings/process_policy.h"
#include "settings/schedule_task.h"
#include "settings/scheduled_reports.h"
#include "win/utf.h"

namespace ravel::cli {

namespace {

struct ScheduleRequest {
  bool show = true;
  bool json = false;
  Schedule schedule;
};

// schedule [--json] | off | daily --at HH:MM [--low-disk] | weekly DAY --at
// HH:MM [--low-disk] | monthly N --at HH:MM [--low-disk]. The fault names
// the word that was wrong; empty for a sound request.
std::string parse(const Args& args, ScheduleRequest& request) {
  std::vector<std::wstring> words;
  std::wstring time;
  bool lowDisk = false, hasAt = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::wstring& a = args[i];
    if (a == L"--json") {
      request.json = true;
    } else if (a == L"--low-disk") {
      lowDisk = true;
    } else if (a == L"--at") {
      if (i + 1 >= args.size()) return "--at needs a time (HH:MM)";
      hasAt = true;
      time = args[++i];
    } else if (a.starts_with(L"-")) {
      return "unknown option " + narrow(a);
    } else {
      words.push_back(a);
    }
  }
  if (words.empty()) {
    if (hasAt || lowDisk) return "--at and --low-disk need daily, weekly DAY or monthly N";
    return {};
  }
  request.show = false;
  if (request.json) return "--json only shows the schedule";
  const std::wstring& kind = words[0];
  const bool takesDay = kind == L"weekly" || kind == L"monthly";
  if (words.size() > 2) return "unexpected argument " + narrow(words.back());
  if (kind != L"off" && !hasAt && !(takesDay && words.size() < 2)) return "missing --at HH:MM";
  ScheduleParse parsed = parseSchedule(kind, words.size() > 1 ? std::wstring_view(words[1]) : std::wstring_view(), time, lowDisk);
  if (!parsed.fault.empty()) return parsed.fault;
  request.schedule = parsed.schedule.value_or(Schedule{});
  return {};
}

// The Task Scheduler runs a monthly clean only in months that have its
// day: " (no run in February, April, June, September and November: they
// have no 31st)"; empty for days every month has.
std::string skippedMonthsNote(const Schedule& s) {
  if (s.Kind != ScheduleKind::monthly || s.Day < 29) return {};
  if (s.Day == 29) return " (no run in February but in leap years: it has no 29th otherwise)";
  if (s.Day == 30) return " (no run in February: it has no 30th)";
  return " (no run in February, April, June, September and November: they have no 31st)";
}

int taskFailure(const Error& error) {
  err("ravelmoss-cli: schedule: " + narrow(errorText(error)) + "\n");
  return kExitTaskScheduler;
}

int show(bool json) {
  ScheduleState state;
  if (auto error = readSchedule(windowsTaskService(), state)) return taskFailure(*error);
  const std::optional<LatestReport> latest = latestScheduledReport();
  const bool byPolicy = processPolicy().ForcedSchedule.has_value();
  if (json) {
    nlohmann::ordered_json shown;
    shown["schedule"] = state.schedule ? nlohmann::ordered_json(narrow(scheduleText(*state.schedule)))
                        : state.taskExists ? nlohmann::ordered_json("unreadable")
                                           : nlohmann::ordered_json();
    shown["task"] = narrow(kTaskPath);
    shown["setByPolicy"] = byPolicy;
    shown["runLevel"] = scheduledRunLevel() == TaskRunLevel::highest ? "highest" : "least";
    // "yyyy-mm-dd hh:mm", as it always was here; the text gives the seconds.
    shown["lastRun"] =
        state.lastRun.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(narrow(state.lastRun.substr(0, 16)));
    shown["lastResult"] = state.lastRun.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(state.lastResult);
    shown["latestReport"] = latest ? nlohmann::ordered_json{{"name", narrow(latest->Name)}, {"freed", latest->Freed}}
                                   : nlohmann::ordered_json();
    out(shown.dump(2) + "\n");
    return kExitOk;
  }
  if (!state.taskExists) {
    out("none\n");
  } else if (!state.schedule) {
    out("task " + narrow(kTaskPath) + " exists, but its triggers are not ones this program writes\n");
  } else {
    out(narrow(scheduleText(*state.schedule)) + (byPolicy ? " (set by the administrator)" : "") +
        skippedMonthsNote(*state.schedule) + "\n");
  }
  if (state.taskExists && scheduledRunLevel() == TaskRunLevel::least) out(narrow(kLeastPrivilegeNote) + "\n");
  if (!state.lastRun.empty())
    out("last run: " + narrow(state.lastRun) + ", result " + std::to_string(state.lastResult) + "\n");
  if (latest) out("latest report: " + narrow(latest->Name) + ", freed " + narrow(fmtSize(latest->Freed)) + "\n");
  return kExitOk;
}

}  // namespace

int scheduleCommand(const Args& args) {
  ScheduleRequest request;
  if (std::string fault = parse(args, request); !fault.empty()) return usageError("schedule: " + fault);
  if (request.show) return show(request.json);
  if (processPolicy().ForcedSchedule) {
    err("ravelmoss-cli: schedule: the schedule is set by the administrator (policy Schedule)\n");
    return kExitUsage;
  }
  if (auto error = applySchedule(windowsTaskService(), request.schedule)) return taskFailure(*error);
  out(request.schedule.Kind == ScheduleKind::none
          ? "schedule removed\n"
          : "scheduled: " + narrow(scheduleText(request.schedule)) + skippedMonthsNote(request.schedule) + "\n");
  if (request.schedule.Kind != ScheduleKind::none && scheduledRunLevel() == TaskRunLevel::least)
    out(narrow(kLeastPrivilegeNote) + "\n");
  return kExitOk;
}

}  // namespace ravel::cli
