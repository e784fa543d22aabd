// ravelmoss-cli under an administrator's hand, end to end: a category the
// policy disables is refused by id and skipped by --recommended, a
// scheduled clean leaves its report in the data folder, and "schedule"
// registers, shows and removes the task in Wine's Task Scheduler (whose
// services need the display scripts/test starts).
#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>

#include "fs/folder_listing.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_tree.h"
#include "win/utf.h"

namespace ravel {
namespace {

constexpr wchar_t kPolicyKey[] = L"Software\\Policies\\Ravelmoss";

// Policy values of the test prefix's user, gone again after the test.
class PolicyValues {
 public:
  PolicyValues() {
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kPolicyKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
  }
  ~PolicyValues() {
    ::RegCloseKey(key_);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kPolicyKey);
    ::RegDeleteKeyW(HKEY_CURRENT_USER, kPolicyKey);
  }
  void set(const wchar_t* name, DWORD type, std::wstring_view data) {
    ::RegSetValueExW(key_, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                     static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  }

 private:
  HKEY key_ = nullptr;
};

class CliAdmin : public ::testing::Test {
 protected:
  test::TempTree t;
  test::ScopedEnv temp{L"TEMP", t.path(L"Temp")}, local{L"LOCALAPPDATA", t.path(L"Local")},
      home{L"USERPROFILE", t.path(L"Home")};
};

TEST_F(CliAdmin, DisabledCategoryIsRefusedAndSkipped) {
  PolicyValues policy;
  policy.set(L"DisabledCategories", REG_MULTI_SZ, std::wstring(L"usertemp") + L'\0');
  const std::wstring junk = t.file(L"Temp\\old.tmp", "old junk");

  test::ProgramResult refused = test::runProgram(L"ravelmoss-cli.exe", {L"clean", L"usertemp", L"--yes"});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("category usertemp is disabled by the administrator (policy DisabledCategories)"),
            std::string::npos)
      << refused.err;

  test::ProgramResult scan = test::runProgram(L"ravelmoss-cli.exe", {L"scan", L"--json"});
  ASSERT_EQ(scan.exitCode, 0) << scan.err;
  for (const auto& c : nlohmann::json::parse(scan.out))
    if (c["id"] == "usertemp") {
      EXPECT_GT(c["size"].get<int64_t>(), 0);
      EXPECT_FALSE(c["checked"].get<bool>());
    }

  test::ProgramResult clean =
      test::runProgram(L"ravelmoss-cli.exe", {L"clean", L"--recommended", L"--yes", L"--json", L"--scheduled"});
  EXPECT_LE(clean.exitCode, 1) << clean.err;
  EXPECT_TRUE(test::pathExists(junk));
  const nlohmann::json report = nlohmann::json::parse(clean.out);
  for (const auto& r : report["results"]) EXPECT_NE(r["name"], "用户临时文件");

  // The scheduled clean's report, as printed, in reports\ of the data folder.
  FolderListing reports;
  ASSERT_TRUE(listFolder(t.path(L"Local\\Ravelmoss\\reports"), reports));
  ASSERT_EQ(reports.entries.size(), 1u);
  const std::wstring name(reports.name(reports.entries[0]));
  const auto saved = test::readFile(t.path(L"Local\\Ravelmoss\\reports\\") + name);
  ASSERT_TRUE(saved);
  EXPECT_EQ(nlohmann::json::parse(*saved), report);
  if (report["batch"].is_string()) {
    EXPECT_EQ(name, widen(report["batch"].get<std::string>()) + L".json");
  }
}

TEST_F(CliAdmin, ScheduleWordsAreCheckedBeforeTheTaskScheduler) {
  struct Case {
    std::vector<std::wstring> args;
    const char* err;
  };
  const Case cases[] = {
      {{L"weekly", L"sun day", L"--at", L"03:00"}, "bad day sun day (mon…sun or monday…sunday)"},
      {{L"weekly", L"--at", L"03:00"}, "weekly needs a day"},
      {{L"monthly", L"32", L"--at", L"03:00"}, "bad day of the month 32"},
      {{L"daily", L"--at", L"25:00"}, "bad time 25:00"},
      {{L"daily"}, "missing --at HH:MM"},
      {{L"daily", L"--at"}, "--at needs a time"},
      {{L"daily", L"mon", L"--at", L"03:00"}, "daily takes no day (got mon)"},
      {{L"weekly", L"sun", L"mon", L"--at", L"03:00"}, "unexpected argument mon"},
      {{L"off", L"--low-disk"}, "off takes no day, time or --low-disk"},
      {{L"--low-disk"}, "--at and --low-disk need daily, weekly DAY or monthly N"},
      {{L"hourly", L"--at", L"03:00"}, "bad schedule hourly"},
      {{L"daily", L"--at", L"03:00", L"--every"}, "unknown option --every"},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> args{L"schedule"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", args);
    EXPECT_EQ(run.exitCode, 2) << c.err;
    EXPECT_NE(run.err.find(std::string("ravelmoss-cli: schedule: ") + c.err), std::string::npos) << run.err;
  }
}

TEST_F(CliAdmin, ScheduleRegistersShowsAndRemoves) {
  test::ProgramResult set = test::runProgram(L"ravelmoss-cli.exe", {L"schedule", L"weekly", L"sunday", L"--at", L"03:00"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  // The program under test lies outside Program Files: the task runs it
  // with the least privileges, and both outputs say so.
  const std::string leastNote = "本程序不在只有管理员能修改的 Program Files 文件夹中，定期清理以普通权限运行，会跳过需要管理员权限的类别。\n";
  EXPECT_EQ(set.out, "scheduled: weekly sun 03:00\n" + leastNote);

  test::ProgramResult shown = test::runProgram(L"ravelmoss-cli.exe", {L"schedule"});
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_EQ(shown.out.substr(0, shown.out.find('\n')), "weekly sun 03:00");
  EXPECT_NE(shown.out.find(leastNote), std::string::npos);
  test::ProgramResult json = test::runProgram(L"ravelmoss-cli.exe", {L"schedule", L"--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const nlohmann::json state = nlohmann::json::parse(json.out);
  EXPECT_EQ(state["schedule"], "weekly sun 03:00");
  EXPECT_EQ(state["setByPolicy"], false);
  EXPECT_EQ(state["runLevel"], "least");
  EXPECT_TRUE(state["lastRun"].is_null());
  EXPECT_TRUE(state["lastResult"].is_null());  // never ran: no result, not a success

  // A day some months lack says which months go without a clean.
  const struct {
    const wchar_t* day;
    const char* note;
  } monthly[] = {
      {L"28", "scheduled: monthly 28 03:00\n"},
      {L"29", "scheduled: monthly 29 03:00 (no run in February but in leap years: it has no 29th otherwise)\n"},
      {L"30", "scheduled: monthly 30 03:00 (no run in February: it has no 30th)\n"},
      {L"31", "scheduled: monthly 31 03:00 (no run in February, April, June, September and November: they have no "
              "31st)\n"},
  };
  for (const auto& m : monthly)
    EXPECT_EQ(test::runProgram(L"ravelmoss-cli.exe", {L"schedule", L"monthly", m.day, L"--at", L"03:00"}).out,
              m.note + leastNote);
  EXPECT_EQ(test::runProgram(L"ravelmoss-cli.exe", {L"schedule"}).out.substr(0, 30), "monthly 31 03:00 (no run in Fe");

  set = test::runProgram(L"ravelmoss-cli.exe", {L"schedule", L"daily", L"--at", L"12:30", L"--low-disk"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(test::runProgram(L"ravelmoss-cli.exe", {L"schedule"}).out.substr(0, 21), "daily 12:30 low-disk\n");

  test::ProgramResult off = test::runProgram(L"ravelmoss-cli.exe", {L"schedule", L"off"});
  EXPECT_EQ(off.exitCode, 0) << off.err;
  EXPECT_EQ(test::runProgram(L"ravelmoss-cli.exe", {L"schedule"}).out, "none\n");
  EXPECT_TRUE(nlohmann::json::parse(test::runProgram(L"ravelmoss-cli.exe", {L"schedule", L"--json"}).out)["schedule"]
                  .is_null());
}

TEST_F(CliAdmin, PolicyScheduleCannotBeChangedHere) {
  PolicyValues policy;
  policy.set(L"Schedule", REG_SZ, L"weekly sun 03:00");
  test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", {L"schedule", L"daily", L"--at", L"01:00"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("the schedule is set by the administrator (policy Schedule)"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace ravel
