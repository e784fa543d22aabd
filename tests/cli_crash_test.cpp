// The console program killed midway, run twice at once, and meeting files
// that other programs hold: whatever happens, every file it staged comes
// back byte for byte and none is deleted.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <nlohmann/json.hpp>
#include <thread>

#include "common/path_text.h"
#include "fs/folder_listing.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_tree.h"
#include "win/long_path.h"
#include "win/unique_handle.h"
#include "win/utf.h"

namespace ravel {
namespace {

using nlohmann::json;

class CliCrash : public ::testing::Test {
 protected:
  test::TempTree t;
  test::ScopedEnv temp_{L"TEMP", t.path(L"Temp")};
  test::ScopedEnv local_{L"LOCALAPPDATA", t.path(L"Local")};
  test::ScopedEnv home_{L"USERPROFILE", t.path(L"Home")};
  std::map<std::wstring, std::string> files_;

  void makeFiles(int count) {
    for (int i = 0; i < count; ++i) {
      const std::wstring rel = L"Temp\\d" + std::to_wstring(i % 7) + L"\\f" + std::to_wstring(i) + L".tmp";
      files_[rel] = "file " + std::to_string(i) + std::string(static_cast<size_t>(i % 50), 'x');
      t.file(rel, files_[rel]);
    }
  }
  std::wstring stagingRoot() const { return t.path(L"Local\\Ravelmoss\\staging"); }
  std::wstring batchesDir() const { return t.path(L"Local\\Ravelmoss\\batches"); }

  // Files in every batch folder of the staging area.
  int64_t stagedCount() const {
    int64_t n = 0;
    FolderListing batches;
    if (!listFolder(stagingRoot(), batches)) return 0;
    for (const ListedEntry& b : batches.entries) {
      FolderListing inside;
      if (b.isRealFolder() && listFolder(joinPath(stagingRoot(), batches.name(b)), inside))
        n += static_cast<int64_t>(inside.entries.size());
    }
    return n;
  }
  bool anyBatchFolder() const {
    FolderListing batches;
    return listFolder(stagingRoot(), batches) && !batches.entries.empty();
  }
  int64_t filesInPlace() const {
    int64_t n = 0;
    for (const auto& [rel, content] : files_) n += test::pathExists(t.path(rel)) ? 1 : 0;
    return n;
  }
  json batches() {
    test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", {L"batches", L"--json"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return json::parse(run.out, nullptr, false);
  }
  // Restores every batch listed and checks that each file is back with
  // its content and nothing stays staged.
  void restoreAllAndCheck(const std::string& when) {
    for (const json& b : batches()) {
      test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", {L"restore", widen(b["id"].get<std::string>())});
      EXPECT_EQ(run.exitCode, 0) << when << ": " << run.out << run.err;
    }
    for (const auto& [rel, content] : files_) ASSERT_EQ(test::readFile(t.path(rel)), content) << when << ": " << narrow(rel);
    EXPECT_EQ(stagedCount(), 0) << when;
    EXPECT_TRUE(batches().empty()) << when;
  }
  // Runs `args` and kills it once `reached` says so; false when it ended
  // on its own first.
  bool killWhen(const std::vector<std::wstring>& args, const std::function<bool()>& reached) {
    test::StartedProgram program(L"ravelmoss-cli.exe", args);
    while (program.running() && !reached()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool midway = program.running();
    program.kill();
    return midway;
  }
};

// Killed as soon as its batch exists, after the first file, in the middle
// and near the end: the next listing recovers the batch, and a restore
// brings everything back.
TEST_F(CliCrash, AKilledCleanLosesNoFile) {
  makeFiles(1200);
  for (int64_t killAt : {0, 1, 400, 1000}) {
    const std::string when = "killed at " + std::to_string(killAt);
    EXPECT_TRUE(killWhen({L"clean", L"usertemp", L"--yes"},
                         [&] { return killAt == 0 ? anyBatchFolder() : stagedCount() >= killAt; }))
        << when;
    EXPECT_GT(filesInPlace(), 0) << when;
    EXPECT_EQ(filesInPlace() + stagedCount(), static_cast<int64_t>(files_.size())) << when;
    restoreAllAndCheck(when);
  }
}

// A restore killed midway leaves entries whose files are back already:
// the next restore counts them as restored and finishes the rest.
TEST_F(CliCrash, AKilledRestoreIsFinishedByTheNext) {
  makeFiles(1200);
  test::ProgramResult clean = test::runProgram(L"ravelmoss-cli.exe", {L"clean", L"usertemp", L"--yes", L"--json"});
  ASSERT_EQ(clean.exitCode, 0) << clean.err;
  const std::wstring id = widen(json::parse(clean.out)["batch"].get<std::string>());
  ASSERT_EQ(filesInPlace(), 0);
  EXPECT_TRUE(killWhen({L"restore", id}, [&] { return filesInPlace() >= 500; }));
  EXPECT_LT(filesInPlace(), static_cast<int64_t>(files_.size()));
  EXPECT_EQ(filesInPlace() + stagedCount(), static_cast<int64_t>(files_.size()));
  restoreAllAndCheck("after a killed restore");
}

// Two cleans started together (as the window and a scheduled clean might,
// in the same second): each stages into a batch of its own, and between
// them every file is staged once and restored once.
TEST_F(CliCrash, TwoCleansAtOnceKeepTheirBatchesApart) {
  makeFiles(600);
  {
    test::StartedProgram first(L"ravelmoss-cli.exe", {L"clean", L"usertemp", L"--yes"});
    test::StartedProgram second(L"ravelmoss-cli.exe", {L"clean", L"usertemp", L"--yes"});
    first.wait();
    second.wait();
  }
  EXPECT_EQ(filesInPlace(), 0);
  const json listed = batches();
  int64_t listedFiles = 0;
  std::set<std::string> ids;
  for (const json& b : listed) {
    listedFiles += b["files"].get<int64_t>();
    ids.insert(b["id"].get<std::string>());
  }
  EXPECT_EQ(ids.size(), listed.size());
  EXPECT_EQ(listedFiles, static_cast<int64_t>(files_.size()));
  EXPECT_EQ(stagedCount(), static_cast<int64_t>(files_.size()));
  restoreAllAndCheck("two cleans");
}

// A staged file that another program holds stays, listed, and purge says
// which and why; a manifest another program holds is busy, not absent.
TEST_F(CliCrash, PurgeKeepsWhatItCannotDeleteAndAHeldManifestIsBusy) {
  makeFiles(3);
  test::ProgramResult clean = test::runProgram(L"ravelmoss-cli.exe", {L"clean", L"usertemp", L"--yes", L"--json"});
  ASSERT_EQ(clean.exitCode, 0) << clean.err;
  const std::string id = json::parse(clean.out)["batch"].get<std::string>();
  const std::wstring manifest = joinPath(batchesDir(), widen(id) + L".json");
  const std::wstring held = joinPath(joinPath(stagingRoot(), widen(id)), L"00000001");
  {
    UniqueFile holder(::CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    test::ProgramResult purge = test::runProgram(L"ravelmoss-cli.exe", {L"purge", widen(id)});
    EXPECT_EQ(purge.exitCode, 1) << purge.err;
    EXPECT_NE(purge.out.find("purged 2 files of " + id + "; 1 stayed in the batch:"), std::string::npos) << purge.out;
    EXPECT_NE(purge.out.find(narrow(held)), std::string::npos) << purge.out;
    const json listed = batches();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["files"], 1);
    EXPECT_TRUE(test::pathExists(held));

    UniqueFile scanner(::CreateFileW(manifest.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(scanner);
    test::ProgramResult busy = test::runProgram(L"ravelmoss-cli.exe", {L"restore", widen(id)});
    EXPECT_EQ(busy.exitCode, 5) << busy.out << busy.err;
    EXPECT_NE(busy.err.find("is busy"), std::string::npos) << busy.err;
  }
  test::ProgramResult purge = test::runProgram(L"ravelmoss-cli.exe", {L"purge", widen(id)});
  EXPECT_EQ(purge.exitCode, 0) << purge.out << purge.err;
  EXPECT_TRUE(batches().empty());
  EXPECT_FALSE(test::pathExists(held));
}

}  // namespace
}  // namespace ravel
