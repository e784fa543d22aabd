#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "common/fmt_size.h"
#include "staging/running_batch.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_tree.h"
#include "win/utf.h"

namespace ravel {
namespace {

using nlohmann::json;

json runJson(std::vector<std::wstring> args, int expectedExit = 0) {
  test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", args);
  EXPECT_EQ(run.exitCode, expectedExit) << run.err;
  return json::parse(run.out, nullptr, false);
}

json byId(const json& scan, const std::string& id) {
  for (const json& c : scan)
    if (c["id"] == id) return c;
  return {};
}

class CliClean : public ::testing::Test {
 protected:
  test::TempTree t;
  test::ScopedEnv temp_{L"TEMP", t.path(L"Temp")};
  test::ScopedEnv local_{L"LOCALAPPDATA", t.path(L"Local")};
  test::ScopedEnv home_{L"USERPROFILE", t.path(L"Home")};

  // Old files the clean takes, with their content.
  std::map<std::wstring, std::string> junk_ = {
      {L"Temp\\a.tmp", "alpha"},
      {L"Temp\\sub\\b.tmp", "bravo bravo"},
      {L"Temp\\中文 目录\\报告.docx", "charlie"},
      {L"Local\\Google\\Chrome\\User Data\\Default\\Cache\\data_1", std::string(3000, 'd')},
      {L"Local\\Google\\Chrome\\User Data\\Profile 2\\Code Cache\\js\\index", "echo"},
  };
  void SetUp() override {
    for (const auto& [rel, content] : junk_) t.file(rel, content);
    t.file(L"Temp\\fresh.tmp", "recent", test::hoursAgo(2));
    t.file(L"Local\\Google\\Chrome\\User Data\\Default\\Bookmarks", "keep");
  }
};

TEST_F(CliClean, StagesExactlyWhatTheScanCountedAndRestoresItUnchanged) {
  json scan = runJson({L"scan", L"--json"});
  int64_t scannedFiles = byId(scan, "usertemp")["count"].get<int64_t>() + byId(scan, "chrome")["count"].get<int64_t>();
  int64_t scannedBytes = byId(scan, "usertemp")["size"].get<int64_t>() + byId(scan, "chrome")["size"].get<int64_t>();
  ASSERT_EQ(scannedFiles, static_cast<int64_t>(junk_.size()));

  json clean = runJson({L"clean", L"usertemp", L"chrome", L"--yes", L"--json"});
  ASSERT_TRUE(clean["batch"].is_string());
  EXPECT_EQ(clean["freed"], 0);  // staged, not freed: the room comes back when the batch goes
  EXPECT_EQ(clean["staged"], scannedBytes);
  EXPECT_EQ(clean["skipped"], 0);
  ASSERT_EQ(clean["results"].size(), 2u);
  EXPECT_EQ(clean["results"][0]["id"], "usertemp");
  EXPECT_EQ(clean["results"][1]["id"], "chrome");
  EXPECT_EQ(clean["results"][0]["name"], "用户临时文件");
  EXPECT_EQ(clean["results"][0]["staged"], true);
  EXPECT_EQ(clean["results"][0]["files"].get<int64_t>() + clean["results"][1]["files"].get<int64_t>(), scannedFiles);
  for (const auto& [rel, content] : junk_) EXPECT_FALSE(test::pathExists(t.path(rel)));
  EXPECT_TRUE(test::pathExists(t.path(L"Temp\\fresh.tmp")));  // recent: held back
  EXPECT_TRUE(test::pathExists(t.path(L"Temp")));             // the location's root stays
  EXPECT_TRUE(test::pathExists(t.path(L"Local\\Google\\Chrome\\User Data\\Default\\Bookmarks")));

  json batches = runJson({L"batches", L"--json"});
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0]["id"], clean["batch"]);
  EXPECT_EQ(batches[0]["files"], scannedFiles);
  json history = runJson({L"history", L"--json"});
  ASSERT_EQ(history["entries"].size(), 1u);
  EXPECT_EQ(history["entries"][0]["kind"], "clean");
  EXPECT_EQ(history["entries"][0]["batch"], clean["batch"]);
  EXPECT_EQ(history["last"], 0);
  EXPECT_EQ(history["lastStaged"], scannedBytes);
  EXPECT_EQ(history["total"], 0);
  // The text says the same, its time local and to the second.
  const std::string text = test::runProgram(L"ravelmoss-cli.exe", {L"history"}).out;
  const std::string said = "  clean  freed 0 B, staged " + ravel::narrow(fmtSize(scannedBytes)) + " (batch " +
                           clean["batch"].get<std::string>() + ")\n";
  ASSERT_GT(text.size(), 19u) << text;
  EXPECT_EQ(text.substr(19, said.size()), said) << text;
  EXPECT_EQ(text[10], ' ') << text;
  EXPECT_EQ(text[16], ':') << text;
  EXPECT_NE(text.find("last clean: freed 0 B, staged "), std::string::npos) << text;

  test::ProgramResult restore =
      test::runProgram(L"ravelmoss-cli.exe", {L"restore", ravel::widen(clean["batch"].get<std::string>())});
  EXPECT_EQ(restore.exitCode, 0) << restore.out << restore.err;
  for (const auto& [rel, content] : junk_) EXPECT_EQ(test::readFile(t.path(rel)), content);
  EXPECT_TRUE(runJson({L"batches", L"--json"}).empty());
  EXPECT_EQ(runJson({L"history", L"--json"})["total"], 0);  // restored: never freed
}

// A batch whose clean is still running (here: its mark held by this
// process) is neither restored nor purged; once the run has ended it is.
TEST_F(CliClean, RestoreAndPurgeRefuseABatchThatACleanIsStillWriting) {
  json clean = runJson({L"clean", L"usertemp", L"--yes", L"--json"});
  ASSERT_TRUE(clean["batch"].is_string());
  const std::wstring id = ravel::widen(clean["batch"].get<std::string>());
  {
    RunningBatchMark running = markBatchRunning(id);
    ASSERT_TRUE(running);
    for (const wchar_t* command : {L"restore", L"purge"}) {
      test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", {command, id});
      EXPECT_EQ(run.exitCode, 5) << run.out << run.err;
      EXPECT_NE(run.err.find("still being written by a clean in progress"), std::string::npos) << run.err;
    }
    EXPECT_EQ(runJson({L"batches", L"--json"}).size(), 1u);
    EXPECT_FALSE(test::pathExists(t.path(L"Temp\\a.tmp")));
  }
  test::ProgramResult restore = test::runProgram(L"ravelmoss-cli.exe", {L"restore", id});
  EXPECT_EQ(restore.exitCode, 0) << restore.out << restore.err;
  EXPECT_EQ(test::readFile(t.path(L"Temp\\a.tmp")), "alpha");
}

TEST_F(CliClean, RecommendedCleansWhatSmartCleanWouldTickAndNeverWindowsOld) {
  json clean = runJson({L"clean", L"--recommended", L"--yes", L"--json"});
  std::vector<std::string> names;
  for (const json& r : clean["results"]) names.push_back(r["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"用户临时文件", "Chrome 浏览器缓存"}));
  EXPECT_EQ(clean["skipped"], 0);
}

TEST_F(CliClean, LinkTargetsSurviveAndSkipsGiveExitCodeOne) {
  const std::wstring base = test::linkFixtures() + L"\\cli-clean";
  test::ScopedEnv linkTemp(L"TEMP", base + L"\\loc");
  test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", {L"clean", L"usertemp", L"--yes"});
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;  // Wine cannot move the links themselves: skipped
  EXPECT_NE(run.out.find("用户临时文件：移入暂存区 13 B（2 个文件，7 天后或彻底删除后释放），跳过 "), std::string::npos) << run.out;
  EXPECT_EQ(test::readFile(base + L"\\target\\precious.txt"), std::optional<std::string>("keep me"));
  EXPECT_EQ(test::readFile(base + L"\\target\\deep\\precious2.txt"), std::optional<std::string>("keep me too"));
}

TEST_F(CliClean, PreviewListsTheFilesInWalkOrderAndWhatItWouldSkip) {
  test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", {L"preview", L"usertemp"});
  ASSERT_EQ(run.exitCode, 0);
  std::string expected = "5\t";
  EXPECT_EQ(run.out.rfind(expected, 0), 0u) << run.out;
  // The time as people read it: local, to the second.
  ASSERT_GT(run.out.size(), 22u);
  EXPECT_EQ(run.out.substr(2, 19).find_first_not_of("0123456789- :"), std::string::npos) << run.out;
  EXPECT_EQ(run.out[21], '\t') << run.out;
  size_t a = run.out.find("a.tmp"), b = run.out.find("sub\\b.tmp"), c = run.out.find("报告.docx");
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  // The recent file is listed, and marked as one the clean passes over.
  EXPECT_NE(run.out.find("fresh.tmp\tskipped: changed within the last 24 hours\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("a.tmp\tskipped"), std::string::npos) << run.out;

  json temp = runJson({L"preview", L"usertemp", L"--json"});
  ASSERT_EQ(temp.size(), 4u) << temp.dump();
  for (const json& entry : temp) {
    const bool fresh = entry["path"].get<std::string>().ends_with("fresh.tmp");
    EXPECT_EQ(entry["action"], fresh ? "skip" : "stage") << entry.dump();
    EXPECT_EQ(entry.contains("reason"), fresh) << entry.dump();
    if (fresh) {
      EXPECT_EQ(entry["reason"], "recent");
    }
  }
  json chrome = runJson({L"preview", L"chrome", L"--json"});
  ASSERT_EQ(chrome.size(), 2u);
  EXPECT_EQ(chrome[0]["size"], 3000);
}

TEST_F(CliClean, CleanJsonGivesTheDrivesFreeSpaceBeforeAndAfter) {
  json clean = runJson({L"clean", L"usertemp", L"--yes", L"--json"});
  ASSERT_TRUE(clean["drives"].is_array()) << clean.dump();
  // The fixture lies on C:, a fixed drive, which is measured both times.
  ASSERT_EQ(clean["drives"].size(), 1u) << clean.dump();
  const json& c = clean["drives"][0];
  EXPECT_EQ(c["drive"], "C:");
  EXPECT_GT(c["freeBefore"].get<int64_t>(), 0);
  EXPECT_GT(c["freeAfter"].get<int64_t>(), 0);
  EXPECT_GE(c["total"].get<int64_t>(), c["freeAfter"].get<int64_t>());

  t.file(L"Temp\again.tmp", "again");
  test::ProgramResult text = test::runProgram(L"ravelmoss-cli.exe", {L"clean", L"usertemp", L"--yes"});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("\nC: 可用空间 "), std::string::npos) << text.out;
}

TEST_F(CliClean, BadRequestsAreRefused) {
  const std::vector<std::vector<std::wstring>> usage = {
      {L"clean"}, {L"clean", L"nosuch", L"--yes"}, {L"clean", L"--recommended", L"usertemp", L"--yes"},
      {L"clean", L"usertemp", L"--force"}, {L"preview"}, {L"preview", L"nosuch"}, {L"history", L"--all"},
      {L"clean", L"usertemp"},  // no --yes and no terminal to ask on
  };
  for (const auto& args : usage) {
    test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", args);
    EXPECT_EQ(run.exitCode, 2) << ravel::narrow(args[0]) << " " << run.err;
  }
  EXPECT_TRUE(test::pathExists(t.path(L"Temp\\a.tmp")));
}

}  // namespace
}  // namespace ravel
