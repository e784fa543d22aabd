#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "tests/support/run_program.h"
#include "tests/support/temp_tree.h"
#include "win/utf.h"

namespace ravel {
namespace {

using json = nlohmann::ordered_json;  // keys in the order printed

std::vector<std::string> keysOf(const json& o) {
  std::vector<std::string> keys;
  for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
  return keys;
}

// The planted link case "space-cli" (loc\junk.tmp 4 bytes, loc\sub\junk2.tmp
// 9, loc\filelink.txt 7 as Wine lists a file link, loc\link a folder link),
// with a non-ASCII folder and a path beyond 260 characters added.
class CliSpace : public ::testing::Test {
 protected:
  void SetUp() override {
    test::writeFile(loc + L"\\视频\\电影.MP4", std::string(1000, 'v'));
    std::wstring rel;
    for (int i = 0; i < 6; ++i) rel += L"long-folder-name-" + std::to_wstring(i) + L"-abcdefghijklmnopqrstuvwxyz\\";
    longFile = loc + L"\\" + rel + L"long.bin";
    test::writeFile(longFile, std::string(300, 'l'));
  }
  const std::wstring loc = test::linkFixtures() + L"\\space-cli\\loc";
  std::wstring longFile;
};

TEST_F(CliSpace, JsonHoldsWhatTheFixtureHolds) {
  test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", {L"space", loc, L"--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const json o = json::parse(run.out);
  EXPECT_EQ(keysOf(o), (std::vector<std::string>{"path", "size", "fileCount", "folderCount", "linkCount",
                                                 "unreadableCount", "cloudOnly", "largestFolders", "largestFiles",
                                                 "types"}));  // no drive and no hidden for a folder
  EXPECT_EQ(o["path"], narrow(loc));
  EXPECT_EQ(o["size"], 4 + 9 + 7 + 1000 + 300);
  EXPECT_EQ(o["fileCount"], 5);
  EXPECT_EQ(o["folderCount"], 2 + 6);
  EXPECT_EQ(o["linkCount"], 1);
  EXPECT_EQ(o["unreadableCount"], 0);
  EXPECT_EQ(o["cloudOnly"], (json{{"fileCount", 0}, {"size", 0}}));

  const json& folders = o["largestFolders"];
  ASSERT_EQ(folders.size(), 8u);
  EXPECT_EQ(folders[0], (json{{"path", narrow(loc + L"\\视频")}, {"size", 1000}, {"fileCount", 1}}));
  EXPECT_EQ(folders[1]["path"], narrow(loc + L"\\long-folder-name-0-abcdefghijklmnopqrstuvwxyz"));
  EXPECT_EQ(folders[7], (json{{"path", narrow(loc + L"\\sub")}, {"size", 9}, {"fileCount", 1}}));

  const json& files = o["largestFiles"];
  ASSERT_EQ(files.size(), 5u);
  EXPECT_EQ(files[0]["path"], narrow(loc + L"\\视频\\电影.MP4"));
  EXPECT_EQ(files[1]["path"], narrow(longFile));
  EXPECT_EQ(files[1]["size"], 300);
  EXPECT_EQ(files[4]["path"], narrow(loc + L"\\junk.tmp"));
  const std::regex rfc3339(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d))");
  for (const json& f : files) EXPECT_TRUE(std::regex_match(f["modTime"].get<std::string>(), rfc3339)) << f;

  EXPECT_EQ(o["types"], (json{{{"type", ".mp4"}, {"size", 1000}, {"fileCount", 1}},
                              {{"type", ".bin"}, {"size", 300}, {"fileCount", 1}},
                              {{"type", ".tmp"}, {"size", 13}, {"fileCount", 2}},
                              {{"type", ".txt"}, {"size", 7}, {"fileCount", 1}}}));
}

TEST_F(CliSpace, TopCutsEveryListAndTheTextFormLinesUp) {
  test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", {L"space", loc, L"--top", L"2", L"--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const json o = json::parse(run.out);
  EXPECT_EQ(o["largestFolders"].size(), 2u);
  EXPECT_EQ(o["largestFiles"].size(), 2u);
  EXPECT_EQ(o["types"].size(), 2u);

  run = test::runProgram(L"ravelmoss-cli.exe", {L"space", loc, L"--top", L"3"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("最大的文件夹"), std::string::npos);
  EXPECT_NE(run.out.find("文件类型"), std::string::npos);
  // Each file row ends in its path, and the paths start in one column.
  auto columnOf = [&run](const std::wstring& path) -> size_t {
    const size_t at = run.out.find("  " + narrow(path) + "\n");
    if (at == std::string::npos) return std::string::npos;
    return at - (run.out.rfind('\n', at) + 1);
  };
  const size_t movie = columnOf(loc + L"\\视频\\电影.MP4");
  EXPECT_NE(movie, std::string::npos);
  EXPECT_EQ(columnOf(longFile), movie);
  EXPECT_EQ(columnOf(loc + L"\\junk.tmp"), std::string::npos);  // the fifth largest file is cut
}

TEST(CliSpaceUsage, PathsThatCannotBeMappedAndBadOptionsExitTwo) {
  test::TempTree t;
  const std::wstring file = t.file(L"f.txt");
  for (const std::wstring& path : {t.path(L"missing"), file}) {
    test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", {L"space", path});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(narrow(path)), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
  for (const std::vector<std::wstring>& args : std::vector<std::vector<std::wstring>>{
           {L"space", t.root(), L"--top"}, {L"space", t.root(), L"--top", L"0"}, {L"space", t.root(), L"--top", L"x"},
           {L"space", t.root(), t.root()}, {L"space", L"--bogus"}, {L"stage"}, {L"stage", file, L"--bogus"}}) {
    EXPECT_EQ(test::runProgram(L"ravelmoss-cli.exe", args).exitCode, 2);
  }
}

// The system drive's root (the test prefix's C:): the drive's figures and
// the hidden consumers, with a planted hibernation and page file.
TEST(CliSpaceDrive, TheSystemDriveRootShowsTheDriveAndTheHiddenConsumers) {
  const std::wstring hiberfil = L"C:\\hiberfil.sys", pagefile = L"C:\\pagefile.sys";
  ASSERT_FALSE(test::pathExists(hiberfil)) << "only a test machine's drive is planted";
  test::writeFile(hiberfil, std::string(4096, 'h'));
  test::writeFile(pagefile, std::string(2048, 'p'));
  test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", {L"space", L"c:", L"--json", L"--top", L"3"});
  ::DeleteFileW(hiberfil.c_str());
  ::DeleteFileW(pagefile.c_str());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const json o = json::parse(run.out);
  EXPECT_EQ(o["path"], "C:\\");
  ASSERT_TRUE(o.contains("drive"));
  EXPECT_GT(o["drive"]["total"].get<int64_t>(), 0);
  EXPECT_GE(o["drive"]["unseen"].get<int64_t>(), 0);
  ASSERT_TRUE(o.contains("hidden"));
  std::map<std::string, json> byKind;
  for (const json& h : o["hidden"]) byKind[h["kind"]] = h;
  EXPECT_EQ(byKind["hibernation"], (json{{"kind", "hibernation"}, {"path", "C:\\hiberfil.sys"}, {"size", 4096}}));
  EXPECT_EQ(byKind["pagefile"]["size"], 2048);
  EXPECT_TRUE(byKind.count("shadowCopies"));
  EXPECT_TRUE(byKind.count("unseen"));
  EXPECT_FALSE(byKind.count("swapfile"));

  run = test::runProgram(L"ravelmoss-cli.exe", {L"space", L"C:\\", L"--top", L"1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("还原点和卷影副本"), std::string::npos);
  EXPECT_NE(run.out.find("如何释放"), std::string::npos);
}

class CliStage : public ::testing::Test {
 protected:
  test::TempTree t;
  test::ScopedEnv home{L"USERPROFILE", t.path(L"Home")};
  test::ScopedEnv local{L"LOCALAPPDATA", t.path(L"Home\\AppData\\Local")};
};

TEST_F(CliStage, StageThenRestoreGivesBackEveryByte) {
  std::string bytes;
  for (int i = 0; i < 70'000; ++i) bytes.push_back(static_cast<char>(i * 7 % 256));
  t.file(L"Home\\Downloads\\大文件夹\\a.bin", bytes);
  t.file(L"Home\\Downloads\\大文件夹\\sub\\b.txt", "bee");
  const std::wstring single = t.file(L"Home\\c.iso", "iso");
  test::ProgramResult run = test::runProgram(
      L"ravelmoss-cli.exe", {L"stage", t.path(L"Home\\Downloads\\大文件夹"), single, L"--yes", L"--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const json o = json::parse(run.out);
  EXPECT_EQ(o["files"], 3);
  EXPECT_EQ(o["size"], 70'000 + 3 + 3);
  EXPECT_EQ(o["skipped"], 0);
  ASSERT_TRUE(o["batch"].is_string());
  EXPECT_FALSE(test::pathExists(t.path(L"Home\\Downloads\\大文件夹")));
  EXPECT_FALSE(test::pathExists(single));

  test::ProgramResult batches = test::runProgram(L"ravelmoss-cli.exe", {L"batches", L"--json"});
  EXPECT_NE(batches.out.find(o["batch"].get<std::string>()), std::string::npos);
  // The history counts a stage as it counts a clean: one line, its bytes.
  test::ProgramResult history = test::runProgram(L"ravelmoss-cli.exe", {L"history", L"--json"});
  ASSERT_EQ(history.exitCode, 0) << history.err;
  const json ledger = json::parse(history.out);
  ASSERT_EQ(ledger["entries"].size(), 1u) << history.out;
  EXPECT_EQ(ledger["last"], 0);
  EXPECT_EQ(ledger["lastStaged"], 70'000 + 3 + 3);
  EXPECT_EQ(ledger["entries"][0]["batch"], o["batch"]);
  run = test::runProgram(L"ravelmoss-cli.exe", {L"restore", widen(o["batch"].get<std::string>())});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  EXPECT_EQ(test::readFile(t.path(L"Home\\Downloads\\大文件夹\\a.bin")), bytes);
  EXPECT_EQ(test::readFile(t.path(L"Home\\Downloads\\大文件夹\\sub\\b.txt")), "bee");
  EXPECT_EQ(test::readFile(single), "iso");
}

TEST_F(CliStage, APathOutsideTheProfileIsRefusedAndNothingMoves) {
  const std::wstring inside = t.file(L"Home\\keep.bin", "inside");
  const std::wstring outside = t.file(L"Elsewhere\\x.bin", "outside");
  t.file(L"Home\\AppData\\Local\\Ravelmoss\\settings.json", "{}");
  for (const std::vector<std::wstring>& paths :
       {std::vector<std::wstring>{inside, outside}, {outside}, {t.path(L"Home\\AppData\\Local\\Ravelmoss")}}) {
    std::vector<std::wstring> args{L"stage"};
    args.insert(args.end(), paths.begin(), paths.end());
    args.push_back(L"--yes");
    test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(narrow(paths.back())), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
  EXPECT_EQ(test::readFile(inside), "inside");
  EXPECT_EQ(test::readFile(outside), "outside");
  // Without --yes and without a console to ask on, nothing moves either.
  EXPECT_EQ(test::runProgram(L"ravelmoss-cli.exe", {L"stage", inside}).exitCode, 2);
  EXPECT_EQ(test::readFile(inside), "inside");
}

}  // namespace
}  // namespace ravel
