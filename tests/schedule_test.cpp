// The cleaning schedule: its words and texts, the task's XML read back,
// the task as Wine's Task Scheduler stores and reports it, and the reports
// scheduled cleans leave in the data folder.
#include <gtest/gtest.h>

#include "fs/known_folders.h"
#include "settings/schedule.h"
#include "settings/schedule_task.h"
#include "settings/scheduled_reports.h"
#include "tests/support/temp_tree.h"
#include "win/env.h"
#include "win/utf.h"

namespace ravel {
namespace {

TEST(Schedule, WordsReadIntoASchedule) {
  struct Case {
    const wchar_t *kind, *day, *time;
    bool lowDisk;
    Schedule expected;
  };
  const Case cases[] = {
      {L"daily", L"", L"12:30", false, {ScheduleKind::daily, 0, 12, 30, false}},
      {L"weekly", L"sun", L"03:00", false, {ScheduleKind::weekly, 0, 3, 0, false}},
      {L"weekly", L"sat", L"23:59", true, {ScheduleKind::weekly, 6, 23, 59, true}},
      {L"weekly", L"sunday", L"03:00", false, {ScheduleKind::weekly, 0, 3, 0, false}},
      {L"weekly", L"wednesday", L"03:00", false, {ScheduleKind::weekly, 3, 3, 0, false}},
      {L"monthly", L"31", L"00:00", false, {ScheduleKind::monthly, 31, 0, 0, false}},
      {L"monthly", L"1", L"7:05", false, {ScheduleKind::monthly, 1, 7, 5, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.kind) + " " + narrow(c.day) + " " + narrow(c.time));
    const ScheduleParse p = parseSchedule(c.kind, c.day, c.time, c.lowDisk);
    EXPECT_EQ(p.fault, "");
    ASSERT_TRUE(p.schedule);
    EXPECT_EQ(*p.schedule, c.expected);
  }
  const ScheduleParse off = parseSchedule(L"off", L"", L"", false);
  EXPECT_EQ(off.fault, "");
  EXPECT_FALSE(off.schedule);
}

TEST(Schedule, BadWordsAreNamed) {
  struct Case {
    const wchar_t *kind, *day, *time;
    bool lowDisk;
    const char* fault;
  };
  const Case cases[] = {
      {L"weekly", L"sundays", L"03:00", false, "bad day sundays (mon…sun or monday…sunday)"},
      {L"weekly", L"Sun", L"03:00", false, "bad day Sun"},
      {L"weekly", L"", L"03:00", false, "weekly needs a day"},
      {L"monthly", L"0", L"03:00", false, "bad day of the month 0"},
      {L"monthly", L"32", L"03:00", false, "bad day of the month 32"},
      {L"monthly", L"-1", L"03:00", false, "bad day of the month -1"},
      {L"daily", L"mon", L"03:00", false, "daily takes no day (got mon)"},
      {L"daily", L"", L"24:00", false, "bad time 24:00"},
      {L"daily", L"", L"12:60", false, "bad time 12:60"},
      {L"daily", L"", L"1200", false, "bad time 1200"},
      {L"daily", L"", L"12:5", false, "bad time 12:5"},
      {L"daily", L"", L":30", false, "bad time :30"},
      {L"daily", L"", L"", false, "missing time"},
      {L"hourly", L"", L"03:00", false, "bad schedule hourly"},
      {L"off", L"", L"", true, "off takes no day, time or --low-disk"},
  };
  for (const Case& c : cases) {
    const ScheduleParse p = parseSchedule(c.kind, c.day, c.time, c.lowDisk);
    EXPECT_NE(p.fault.find(c.fault), std::string::npos) << p.fault;
    EXPECT_FALSE(p.schedule);
  }
}

TEST(Schedule, PolicyTextReadsAndWritesBack) {
  for (const wchar_t* text : {L"weekly sun 03:00", L"daily 12:30 low-disk", L"monthly 15 03:00", L"off"}) {
    const ScheduleParse p = parseScheduleText(text);
    EXPECT_EQ(p.fault, "") << narrow(text);
    EXPECT_EQ(scheduleText(p.schedule.value_or(Schedule{})), text);
  }
  for (const wchar_t* text : {L"", L"weekly 03:00", L"daily 12:30 extra", L"low-disk", L"monthly 15"})
    EXPECT_NE(parseScheduleText(text).fault, "") << narrow(text);
}

// The task runs its program with the highest privileges only from a
// folder no one but the administrators can change: below Program Files
// (as the system names it, whatever the environment says) and guarded so.
TEST(Schedule, TheTaskRunsElevatedOnlyAProgramNoUserCanReplace) {
  const WriteGuardCheck guarded = [](const std::wstring&) { return true; };
  const WriteGuardCheck open = [](const std::wstring&) { return false; };
  const std::wstring programFiles = knownSystemFolder(SystemFolder::programFiles);
  const std::wstring programFilesX86 = knownSystemFolder(SystemFolder::programFilesX86);
  ASSERT_FALSE(programFiles.empty());
  test::TempTree t;
  test::ScopedEnv env(L"ProgramFiles", t.path(L"Downloads"));
  const struct {
    std::wstring folder;
    WriteGuardCheck check;
    TaskRunLevel level;
  } cases[] = {
      {programFiles + L"\\Ravelmoss", guarded, TaskRunLevel::highest},
      {programFiles + L"\\Ravelmoss", open, TaskRunLevel::least},
      {programFilesX86 + L"\\Ravelmoss", guarded, TaskRunLevel::highest},
      {t.path(L"Downloads\\Ravelmoss"), guarded, TaskRunLevel::least},
      {t.path(L"Downloads\\Ravelmoss"), open, TaskRunLevel::least},
      {programFiles + L"\\..\\Ravelmoss", guarded, TaskRunLevel::least},
      {programFiles, guarded, TaskRunLevel::least},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(narrow(c.folder) + (c.check == guarded ? " guarded" : " open"));
    EXPECT_EQ(scheduledRunLevel(c.folder, c.check), c.level);
  }
  const std::wstring xml = taskXml({ScheduleKind::daily, 0, 3, 0, false}, L"c.exe", L"", TaskRunLevel::least);
  EXPECT_NE(xml.find(L"<RunLevel>LeastPrivilege</RunLevel>"), std::wstring::npos);
  EXPECT_EQ(xml.find(L"HighestAvailable"), std::wstring::npos);
}

// What is registered follows that decision, for the console, the dialog
// and the administrator's schedule alike: this test program lies outside
// Program Files, so its task runs with the least privileges.
TEST(Schedule, TheRegisteredTaskRunsAtTheDecidedLevel) {
  struct Recorder final : TaskService {
    std::wstring xml;
    MaybeError registerTask(std::wstring_view definition) override {
      xml = definition;
      return std::nullopt;
    }
    MaybeError readTask(std::optional<RegisteredTask>& out) override {
      out.reset();
      return std::nullopt;
    }
    MaybeError deleteTask() override { return std::nullopt; }
  } tasks;
  ASSERT_EQ(scheduledRunLevel(), TaskRunLevel::least);
  Policy policy;
  policy.ForcedSchedule = Schedule{ScheduleKind::weekly, 0, 3, 0, false};
  for (const bool byPolicy : {false, true}) {
    SCOPED_TRACE(byPolicy ? "administrator's schedule" : "user's schedule");
    tasks.xml.clear();
    if (byPolicy) enforcePolicySchedule(tasks, policy);
    else ASSERT_FALSE(applySchedule(tasks, {ScheduleKind::daily, 0, 3, 0, false}));
    EXPECT_NE(tasks.xml.find(L"<RunLevel>LeastPrivilege</RunLevel>"), std::wstring::npos);
    EXPECT_EQ(tasks.xml.find(L"HighestAvailable"), std::wstring::npos);
  }
}

// What the Task Scheduler is given comes back as the same schedule, and
// holds the task's fixed terms.
TEST(Schedule, TaskXmlReadsBack) {
  const Schedule cases[] = {
      {ScheduleKind::daily, 0, 12, 30, false},
      {ScheduleKind::weekly, 0, 3, 0, true},
      {ScheduleKind::weekly, 3, 22, 15, false},
      {ScheduleKind::monthly, 28, 1, 2, true},
  };
  for (const Schedule& s : cases) {
    SCOPED_TRACE(narrow(scheduleText(s)));
    const std::wstring xml =
        taskXml(s, L"C:\\Program Files\\R&D\\ravelmoss-cli.exe", kScheduledCleanArguments, TaskRunLevel::highest);
    EXPECT_EQ(scheduleFromTaskXml(xml), s);
    for (const wchar_t* term : {L"<ExecutionTimeLimit>PT2H</ExecutionTimeLimit>",
                                L"<DisallowStartIfOnBatteries>true</DisallowStartIfOnBatteries>",
                                L"<RunLevel>HighestAvailable</RunLevel>",
                                L"<Command>C:\\Program Files\\R&amp;D\\ravelmoss-cli.exe</Command>",
                                L"<Arguments>clean --recommended --yes --json --scheduled</Arguments>"})
      EXPECT_NE(xml.find(term), std::wstring::npos) << narrow(term);
    EXPECT_EQ(xml.find(L"Provider[@Name='srv'] and EventID=2013") != std::wstring::npos, s.LowDisk);
  }
  EXPECT_FALSE(scheduleFromTaskXml(L"<Task><Triggers><LogonTrigger/></Triggers></Task>"));
  // The triggers decide; the description speaks only where none is left.
  EXPECT_EQ(scheduleFromTaskXml(L"<Task><RegistrationInfo><Description>Ravelmoss daily 01:00</Description>"
                                L"</RegistrationInfo><Triggers/></Task>"),
            (Schedule{ScheduleKind::daily, 0, 1, 0, false}));
  std::wstring edited = taskXml({ScheduleKind::weekly, 2, 5, 0, false}, L"c.exe", L"", TaskRunLevel::highest);
  edited.replace(edited.find(L"weekly tue 05:00"), 16, L"daily 01:00");
  EXPECT_EQ(scheduleFromTaskXml(edited), (Schedule{ScheduleKind::weekly, 2, 5, 0, false}));
}

// Wine's Task Scheduler, through COM: the task is stored, reported back
// and removed. Its services need a display (scripts/test starts Xvfb).
TEST(ScheduleTask, RegistersReadsBackAndRemoves) {
  TaskService& tasks = windowsTaskService();
  const Schedule weekly{ScheduleKind::weekly, 0, 3, 0, false};
  ASSERT_FALSE(applySchedule(tasks, weekly));
  ScheduleState state;
  ASSERT_FALSE(readSchedule(tasks, state));
  EXPECT_TRUE(state.taskExists);
  ASSERT_TRUE(state.schedule);
  EXPECT_EQ(*state.schedule, weekly);
  // Wine keeps the task as a file under the system folder's tasks.
  const std::wstring stored = envVar(L"SystemRoot") + L"\\system32\\tasks\\Ravelmoss\\定期清理";
  EXPECT_TRUE(test::pathExists(stored));

  const Schedule monthly{ScheduleKind::monthly, 15, 4, 30, true};
  ASSERT_FALSE(applySchedule(tasks, monthly));
  ASSERT_FALSE(readSchedule(tasks, state));
  EXPECT_EQ(state.schedule, monthly);

  ASSERT_FALSE(applySchedule(tasks, Schedule{}));
  ASSERT_FALSE(readSchedule(tasks, state));
  EXPECT_FALSE(state.taskExists);
  EXPECT_FALSE(state.schedule);
  EXPECT_FALSE(applySchedule(tasks, Schedule{})) << "removing no task is no failure";
}

TEST(ScheduledReports, KeepTheNewestThirty) {
  test::TempTree t;
  test::ScopedEnv local(L"LOCALAPPDATA", t.path(L"Local"));
  EXPECT_FALSE(latestScheduledReport());
  for (int i = 1; i <= 32; ++i) {
    const std::wstring name = L"202601" + std::wstring(i < 10 ? L"0" : L"") + std::to_wstring(i) + L"-030000";
    ASSERT_FALSE(saveScheduledReport(name, "{\"freed\": " + std::to_string(i * 1000) + "}"));
  }
  EXPECT_FALSE(test::pathExists(reportsDir() + L"\\20260101-030000.json"));
  EXPECT_FALSE(test::pathExists(reportsDir() + L"\\20260102-030000.json"));
  EXPECT_TRUE(test::pathExists(reportsDir() + L"\\20260103-030000.json"));
  const auto latest = latestScheduledReport();
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->Name, L"20260132-030000");
  EXPECT_EQ(latest->Freed, 32000);

  // A newest report that does not read gives way to the one before.
  ASSERT_FALSE(saveScheduledReport(L"20260201-030000", "{not json"));
  EXPECT_EQ(latestScheduledReport()->Name, L"20260132-030000");
}

}  // namespace
}  // namespace ravel
