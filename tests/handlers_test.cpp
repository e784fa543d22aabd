// Windows' cleanup handlers, with the tests' own handler (support/
// test_handler.cpp) registered in the prefix: the rows a scan shows, a
// clean that removes the handler's files, and a handler that hangs,
// crashes or is cancelled costing its own row and nothing else. Under Wine
// no handler of Windows is registered; only these are.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/clean_category.h"
#include "engine/outside_cleaner.h"
#include "handlers/handler_category.h"
#include "handlers/handler_keys.h"
#include "handlers/handler_texts.h"
#include "handlers/never_shown.h"
#include "handlers/worker_protocol.h"
#include "staging/clean_report.h"
#include "staging/clean_run.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_tree.h"
#include "tests/support/test_handlers.h"
#include "win/unique_handle.h"
#include "win/utf.h"

namespace ravel {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(NeverShown, MatchesKeyNamesWithoutCase) {
  const struct {
    const wchar_t* key;
    bool never;
  } cases[] = {
      {L"Recycle Bin", true},       {L"recycle bin", true},      {L"Temporary Files", true},
      {L"DownloadsFolder", true},   {L"Windows ESD installation files", true},
      {L"Language Pack", true},     {L"User file versions", true}, {L"Windows Error Reporting Files", true},
      {L"Update Cleanup", false},   {L"Device Driver Packages", false}, {L"Windows Defender", false},
      {L"Recycle Bin 2", false},
  };
  for (const auto& c : cases) {
    const NeverShownHandler* found = neverShownHandler(c.key);
    EXPECT_EQ(found != nullptr, c.never) << narrow(c.key);
    if (found) {
      EXPECT_FALSE(found->Reason.empty()) << narrow(c.key);
    }
  }
}

TEST(WorkerProtocol, ReadsLinesInAnyPiecesAndIgnoresStrangers) {
  HandlerReport sent;
  sent.Shown = true;
  sent.Name = L"更新清理";
  sent.Before = 1234;
  sent.After = 0;
  const std::string text = progressLine(10, false) + "a handler's own chatter\n{\"Other\": 1}\n" +
                           progressLine(20, true) + reportLine(sent);
  std::vector<std::pair<int64_t, bool>> progress;
  WorkerOutputReader reader([&](int64_t bytes, bool purge) { progress.emplace_back(bytes, purge); });
  for (char c : text) reader.feed(std::string_view(&c, 1));
  EXPECT_EQ(progress, (std::vector<std::pair<int64_t, bool>>{{10, false}, {20, true}}));
  ASSERT_TRUE(reader.report());
  EXPECT_TRUE(reader.report()->Shown);
  EXPECT_EQ(reader.report()->Name, L"更新清理");
  EXPECT_EQ(reader.report()->Before, 1234);
  EXPECT_EQ(reader.report()->After, 0);

  const std::vector<std::wstring> args = workerArgs({WorkerTask::clean, L"Update Cleanup", reinterpret_cast<HANDLE>(0x1a4)});
  const std::optional<WorkerRequest> back = parseWorkerArgs(args);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Task, WorkerTask::clean);
  EXPECT_EQ(back->Key, L"Update Cleanup");
  EXPECT_EQ(back->Cancel, reinterpret_cast<HANDLE>(0x1a4));
  EXPECT_FALSE(parseWorkerArgs({kHandlerWorkerVerb, L"purge", L"x", L"1"}));
  EXPECT_FALSE(parseWorkerArgs({kHandlerWorkerVerb, L"weigh", L"x", L"handle"}));
}

class Handlers : public ::testing::Test {
 protected:
  // A folder of `count` files of `size` bytes for a normal handler.
  std::wstring filesFor(const std::wstring& name, int count, size_t size) {
    for (int i = 0; i < count; ++i) t.file(name + L"\\f" + std::to_wstring(i) + L".bin", std::string(size, 'x'));
    return t.path(name);
  }
  static Category* byKey(const CategoryList& cats, const std::string& key) {
    return findHandlerCategory(cats, kHandlerIdPrefix + key);
  }

  test::TempTree t;
  test::TestHandlers handlers;
};

TEST_F(Handlers, ListingLeavesOutNeverShownKeysAndKeysWithoutAHandler) {
  handlers.add(L"RavelTest Normal", L"normal");
  handlers.add(L"Recycle Bin", L"normal");
  const std::wstring bare = std::wstring(kVolumeCachesKey) + L"\\RavelTest Bare";
  ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, bare.c_str(), L"Display", REG_SZ, L"x", 4);
  std::vector<std::wstring> keys;
  for (const HandlerKey& h : registeredHandlers()) keys.push_back(h.Key);
  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, bare.c_str());
  EXPECT_EQ(keys, std::vector<std::wstring>{L"RavelTest Normal"});
}

TEST_F(Handlers, ScanShowsWhatHandlersWeighAndSurvivesHangsAndCrashes) {
  handlers.add(L"RavelTest Normal", L"normal", filesFor(L"normal", 2, 4096));
  handlers.add(L"RavelTest Empty", L"empty");
  handlers.add(L"RavelTest Decline", L"decline");
  handlers.add(L"RavelTest Hang", L"hang");
  handlers.add(L"RavelTest Crash", L"crash");
  HandlerTimeouts timeouts;
  timeouts.weighMs = 10'000;  // room for a worker's start on a loaded machine
  CategoryList cats = handlerCategories(timeouts);
  ASSERT_EQ(cats.size(), 5u);
  for (const auto& c : cats) c->scan();
  CategoryList gone;
  settleHandlerRows(cats, gone);

  std::vector<std::string> ids;
  for (const auto& c : cats) ids.push_back(c->ID);
  EXPECT_EQ(ids, (std::vector<std::string>{"windows:RavelTest Crash", "windows:RavelTest Hang", "windows:RavelTest Normal"}));
  EXPECT_EQ(gone.size(), 2u) << "nothing to free with EVCF_DONTSHOWIFZERO, and S_FALSE, are not shown";

  const Category& normal = *byKey(cats, "RavelTest Normal");
  EXPECT_EQ(normal.Size, 2 * 4096);
  EXPECT_TRUE(normal.Exists);
  EXPECT_EQ(normal.Name, L"测试清理程序 RavelTest Normal") << "the handler's own words replace the key's";
  EXPECT_EQ(normal.Desc, L"测试用的清理程序（normal）");
  EXPECT_EQ(normal.modeText(), L"直接");
  EXPECT_TRUE(handlerFailure(normal).empty());
  for (const auto& c : cats) EXPECT_FALSE(c->Checked) << c->ID << " is never ticked by a scan";

  EXPECT_EQ(handlerFailure(*byKey(cats, "RavelTest Hang")), kHandlerNotRespondingText);
  EXPECT_EQ(handlerFailure(*byKey(cats, "RavelTest Crash")), L"Windows 清理程序出错（代码 0xC0000005）");
  EXPECT_FALSE(byKey(cats, "RavelTest Hang")->Exists);
}

TEST_F(Handlers, CleanRemovesTheFilesAndGoesOnPastAHangingHandler) {
  const std::wstring folder = filesFor(L"normal", 3, 1000);
  handlers.add(L"RavelTest Hang", L"hang");
  handlers.add(L"RavelTest Normal", L"normal", folder);
  HandlerTimeouts timeouts;
  timeouts.purgeMs = 10'000;
  CategoryList cats = handlerCategories(timeouts);
  for (const auto& c : cats) c->Checked = true;
  const CleanRunResult run = runClean(cats);
  ASSERT_EQ(run.results.size(), 2u);

  const catResult& hang = run.results[0];
  EXPECT_EQ(hang.Err, kHandlerNotRespondingText);
  EXPECT_EQ(hang.Freed, 0);
  ASSERT_TRUE(hang.Handler);
  EXPECT_EQ(reportLine(hang), L"RavelTest Hang：未完成：Windows 清理程序没有响应");

  const catResult& normal = run.results[1];
  EXPECT_TRUE(normal.Err.empty()) << narrow(normal.Err);
  ASSERT_TRUE(normal.Handler);
  EXPECT_EQ(normal.Handler->ReportedBefore, 3000);
  EXPECT_EQ(normal.Handler->ReportedAfter, 0);
  EXPECT_GE(normal.Handler->FreeBefore, 0);
  EXPECT_GE(normal.Handler->FreeAfter, 0);
  EXPECT_EQ(normal.Freed, 3000);
  EXPECT_EQ(normal.Name, L"测试清理程序 RavelTest Normal");
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(test::pathExists(folder + L"\\f" + std::to_wstring(i) + L".bin"));
  EXPECT_TRUE(anyUnfinished(run.results));
  ASSERT_EQ(run.drives.size(), 1u) << "the system drive, measured around the run";
}

TEST_F(Handlers, CleanOfACrashingHandlerSaysItsCode) {
  handlers.add(L"RavelTest Crash", L"crash");
  CategoryList cats = handlerCategories();
  cats[0]->Checked = true;
  const CleanRunResult run = runClean(cats);
  ASSERT_EQ(run.results.size(), 1u);
  EXPECT_EQ(run.results[0].Err, L"Windows 清理程序出错（代码 0xC0000005）");
}

// A cancel reaches a handler through its callback (E_ABORT); one that does
// not listen is ended after the grace period.
TEST_F(Handlers, CancelStopsAListeningHandlerAtOnceAndEndsAHangingOne) {
  const std::wstring folder = filesFor(L"slow", 10, 100);
  handlers.add(L"RavelTest Slow", L"normal", folder, 500);
  handlers.add(L"RavelTest Hang", L"hang");
  HandlerTimeouts timeouts;
  timeouts.cancelGraceMs = 1500;
  CategoryList cats = handlerCategories(timeouts);
  ASSERT_EQ(cats.size(), 2u);
  {
    // Cancelled once the first file has gone: the handler hears E_ABORT at
    // its next callback, long before its ten files are done.
    Category& slow = *byKey(cats, "RavelTest Slow");
    std::atomic<bool> cancel{false};
    catResult result;
    slow.outside->clean(slow, [&](int64_t freed) { if (freed > 0) cancel = true; }, &cancel, result);
    EXPECT_EQ(result.Err, kHandlerCancelledText);
    int left = 0;
    for (int i = 0; i < 10; ++i) left += test::pathExists(folder + L"\\f" + std::to_wstring(i) + L".bin");
    EXPECT_GE(left, 5);
    EXPECT_LT(left, 10);
  }
  {
    Category& hang = *byKey(cats, "RavelTest Hang");
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      cancel = true;
    });
    catResult result;
    const auto start = Clock::now();
    hang.outside->clean(hang, {}, &cancel, result);
    const double took = secondsSince(start);
    canceller.join();
    EXPECT_EQ(result.Err, kHandlerCancelledText);
    EXPECT_GE(took, 1.0 + 1.5 - 0.1) << "ended after the grace, not before";
  }
}

class CliHandlers : public Handlers {
 protected:
  test::ScopedEnv temp{L"TEMP", t.path(L"Temp")}, local{L"LOCALAPPDATA", t.path(L"Local")},
      home{L"USERPROFILE", t.path(L"Home")};
};

TEST_F(CliHandlers, ScanListsTheRowsAndCleanReportsTheHandlersFigures) {
  const std::wstring folder = filesFor(L"normal", 2, 2048);
  handlers.add(L"RavelTest Normal", L"normal", folder);
  handlers.add(L"RavelTest Hang", L"hang");
  handlers.add(L"RavelTest Empty", L"empty");

  test::ProgramResult scan = test::runProgram(L"ravelmoss-cli.exe", {L"scan", L"--json", L"--handler-timeout", L"8"});
  ASSERT_EQ(scan.exitCode, 0) << scan.err;
  std::map<std::string, nlohmann::json> rows;
  for (const auto& c : nlohmann::json::parse(scan.out))
    if (c.contains("windows")) rows[c["id"]] = c;
  ASSERT_EQ(rows.size(), 2u) << scan.out;
  EXPECT_EQ(rows["windows:RavelTest Normal"]["size"], 4096);
  EXPECT_EQ(rows["windows:RavelTest Normal"]["stage"], false);
  EXPECT_EQ(rows["windows:RavelTest Normal"]["checked"], false);
  EXPECT_EQ(rows["windows:RavelTest Hang"]["error"], "未完成：Windows 清理程序没有响应");

  // Key names are matched as the registry matches them: without case.
  test::ProgramResult clean =
      test::runProgram(L"ravelmoss-cli.exe", {L"clean", L"windows:raveltest normal", L"--yes", L"--json"});
  ASSERT_EQ(clean.exitCode, 0) << clean.err;
  const nlohmann::json report = nlohmann::json::parse(clean.out);
  ASSERT_EQ(report["results"].size(), 1u);
  const nlohmann::json& result = report["results"][0];
  EXPECT_EQ(result["name"], "测试清理程序 RavelTest Normal");
  EXPECT_EQ(result["freed"], 4096);
  EXPECT_EQ(result["windows"]["reportedBefore"], 4096);
  EXPECT_EQ(result["windows"]["reportedAfter"], 0);
  EXPECT_GT(result["windows"]["freeAfter"].get<int64_t>(), 0);
  EXPECT_FALSE(test::pathExists(folder + L"\\f0.bin"));
  EXPECT_FALSE(test::pathExists(folder + L"\\f1.bin"));

  test::ProgramResult timedOut =
      test::runProgram(L"ravelmoss-cli.exe", {L"clean", L"windows:RavelTest Hang", L"--yes", L"--handler-timeout", L"1"});
  EXPECT_EQ(timedOut.exitCode, 1) << "done, but not all of it";
  EXPECT_NE(timedOut.out.find("RavelTest Hang：未完成：Windows 清理程序没有响应"), std::string::npos) << timedOut.out;
}

TEST_F(CliHandlers, WrongIdsAndTimeoutsAreRefused) {
  handlers.add(L"RavelTest Normal", L"normal");
  handlers.add(L"Recycle Bin", L"normal");
  const struct {
    std::vector<std::wstring> args;
    const char* says;
  } cases[] = {
      {{L"clean", L"windows:Nosuch", L"--yes"}, "unknown Windows cleanup handler windows:Nosuch"},
      {{L"clean", L"windows:Recycle Bin", L"--yes"}, "Windows cleanup handler windows:Recycle Bin is never offered"},
      {{L"scan", L"--handler-timeout", L"0"}, "--handler-timeout takes seconds from 1 to 86400, not 0"},
      {{L"scan", L"--handler-timeout", L"soon"}, "--handler-timeout takes seconds from 1 to 86400, not soon"},
      {{L"clean", L"windows:RavelTest Normal", L"--handler-timeout"}, "missing seconds after --handler-timeout"},
  };
  for (const auto& c : cases) {
    test::ProgramResult r = test::runProgram(L"ravelmoss-cli.exe", c.args);
    EXPECT_EQ(r.exitCode, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST_F(CliHandlers, PolicyDisablesAHandlerById) {
  constexpr wchar_t kPolicyKey[] = L"Software\\Policies\\Ravelmoss";
  const std::wstring disabled = std::wstring(L"windows:RavelTest Normal") + L'\0';
  ::RegSetKeyValueW(HKEY_CURRENT_USER, kPolicyKey, L"DisabledCategories", REG_MULTI_SZ, disabled.c_str(),
                    static_cast<DWORD>((disabled.size() + 1) * sizeof(wchar_t)));
  const std::wstring folder = filesFor(L"normal", 1, 10);
  handlers.add(L"RavelTest Normal", L"normal", folder);
  test::ProgramResult r = test::runProgram(L"ravelmoss-cli.exe", {L"clean", L"windows:RavelTest Normal", L"--yes"});
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kPolicyKey);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("category windows:RavelTest Normal is disabled by the administrator"), std::string::npos) << r.err;
  EXPECT_TRUE(test::pathExists(folder + L"\\f0.bin"));
}

// An administrator's token has a linked limited one, as Windows gives it:
// the console run with that one. (Wine hands out the limited token but
// starts the program elevated anyway; the test then stands aside.)
TEST_F(CliHandlers, UnelevatedConsoleSaysHandlersNeedAnAdministrator) {
  const std::wstring folder = filesFor(L"normal", 1, 10);
  handlers.add(L"RavelTest Normal", L"normal", folder);
  HANDLE own = nullptr;
  ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &own));
  UniqueKernelHandle ownToken(own);
  TOKEN_LINKED_TOKEN linked{};
  DWORD size = 0;
  if (!::GetTokenInformation(own, TokenLinkedToken, &linked, sizeof linked, &size) || !linked.LinkedToken)
    GTEST_SKIP() << "no limited token to run as";
  UniqueKernelHandle limited(linked.LinkedToken);
  TOKEN_ELEVATION elevation{};
  if (!::GetTokenInformation(limited.get(), TokenElevation, &elevation, sizeof elevation, &size) ||
      elevation.TokenIsElevated)
    GTEST_SKIP() << "the linked token is elevated too";
  test::ProgramStreams asUser;
  asUser.token = limited.get();

  test::ProgramResult scan = test::runProgram(L"ravelmoss-cli.exe", {L"scan", L"--json"}, asUser);
  ASSERT_EQ(scan.exitCode, 0) << scan.err;
  // Wine 8 starts the program elevated whatever token it is given.
  if (scan.out.find("windows:") != std::string::npos && scan.err.empty())
    GTEST_SKIP() << "the program was started elevated all the same";
  EXPECT_NE(scan.err.find(kHandlersNeedAdminText), std::string::npos) << scan.err;
  EXPECT_EQ(scan.out.find("windows:"), std::string::npos) << "no row of a handler it may not run";

  test::ProgramResult clean = test::runProgram(L"ravelmoss-cli.exe", {L"clean", L"windows:RavelTest Normal", L"--yes"}, asUser);
  EXPECT_EQ(clean.exitCode, 2);
  EXPECT_NE(clean.err.find(kHandlersNeedAdminText), std::string::npos) << clean.err;
  EXPECT_TRUE(test::pathExists(folder + L"\\f0.bin"));
}

}  // namespace
}  // namespace ravel
