#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "common/path_text.h"
#include "engine/catalogue.h"
#include "engine/resolvers.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_tree.h"

namespace ravel {
namespace {

struct FixtureFile {
  const char* category;  // the category that must count it, or "" for none
  const wchar_t* path;   // below the fixture root
  int size;
};

// A profile-like tree: every file a category must count, and files next to
// them that no category may touch.
const FixtureFile kFiles[] = {
    {"systemp", L"Windows\\Temp\\a.log", 10},
    {"winupdate", L"Windows\\SoftwareDistribution\\Download\\x\\upd.cab", 100},
    {"thumbcache", L"Local\\Microsoft\\Windows\\Explorer\\thumbcache_32.db", 30},
    {"thumbcache", L"Local\\Microsoft\\Windows\\Explorer\\iconcache_16.db", 20},
    {"", L"Local\\Microsoft\\Windows\\Explorer\\ThumbCache_x.db", 7},
    {"", L"Local\\Microsoft\\Windows\\Explorer\\sub\\thumbcache_in_sub.db", 7},
    {"chrome", L"Local\\Google\\Chrome\\User Data\\Default\\Cache\\f_000001", 40},
    {"chrome", L"Local\\Google\\Chrome\\User Data\\Default\\Code Cache\\js\\x", 60},
    {"chrome", L"Local\\Google\\Chrome\\User Data\\Profile 1\\Cache\\y", 1},
    {"", L"Local\\Google\\Chrome\\User Data\\Profile 1\\History", 999},
    {"", L"Local\\Google\\Chrome\\User Data\\profile 2\\Cache\\z", 5},
    {"syslogs", L"Windows\\Logs\\CBS\\CBS.log", 70},
    {"syslogs", L"Windows\\MEMORY.DMP", 80},
    {"syslogs", L"ProgramData\\Microsoft\\Windows\\WER\\ReportArchive\\r.wer", 15},
    {"devcache", L"Local\\npm-cache\\_cacache\\x", 12},
    {"devcache", L"Home\\go\\pkg\\mod\\cache\\download\\m.zip", 8},
    {"", L"Home\\go\\pkg\\mod\\golang.org\\keep.go", 8},
    {"wechat", L"Home\\Documents\\WeChat Files\\wxid_1\\FileStorage\\Cache\\img", 33},
    {"", L"Home\\Documents\\WeChat Files\\wxid_1\\Msg\\chat.db", 500},
};

// Builds the fixture tree and points the user's locating variables at it.
// The system's places come from the system, whatever the environment says:
// their files go into the test prefix's own Windows and ProgramData
// folders, and are taken away again afterwards.
class ProfileTree : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::wstring& planted : systemPlants()) test::removeTree(planted);
    for (const FixtureFile& f : kFiles) test::writeFile(fixturePath(f.path), std::string(static_cast<size_t>(f.size), 'x'));
    test::makeDirs(fixturePath(L"Windows\\SoftwareDistribution\\DeliveryOptimization"));  // exists, empty
    // The user's temp folder is the link fixture: 4 + 9 bytes of junk, a
    // folder link (one entry of 0 bytes, its target untouched) and a link
    // to a 7-byte file, which Wine lists as the file.
    expected["usertemp"] = {20, 4};
    for (const FixtureFile& f : kFiles) {
      if (!*f.category) continue;
      expected[f.category].first += f.size;
      expected[f.category].second += 1;
    }
  }
  std::pair<int64_t, int64_t> sizeAndCount(const std::string& id) {
    return expected.count(id) ? expected[id] : std::pair<int64_t, int64_t>{0, 0};
  }
  bool exists(const std::string& id) {
    static const std::vector<std::string> kExisting = {"usertemp", "systemp",  "winupdate", "thumbcache", "chrome",
                                                       "syslogs",  "delivery", "devcache",  "wechat"};
    return std::find(kExisting.begin(), kExisting.end(), id) != kExisting.end();
  }

  void TearDown() override {
    for (const std::wstring& planted : systemPlants()) test::removeTree(planted);
  }

  std::wstring fixturePath(std::wstring_view rel) const {
    for (const auto& [prefix, system] : {std::pair{std::wstring_view(L"Windows\\"), windowsDir()},
                                         std::pair{std::wstring_view(L"ProgramData\\"), programDataDir()}})
      if (rel.starts_with(prefix)) return joinPath(system, rel.substr(prefix.size()));
    return t.path(rel);
  }
  // What the fixture adds to the system's folders.
  std::vector<std::wstring> systemPlants() const {
    return {fixturePath(L"Windows\\Temp\\a.log"), fixturePath(L"Windows\\SoftwareDistribution"),
            fixturePath(L"Windows\\Logs\\CBS"), fixturePath(L"Windows\\MEMORY.DMP"),
            fixturePath(L"ProgramData\\Microsoft\\Windows\\WER")};
  }

  test::TempTree t;
  std::map<std::string, std::pair<int64_t, int64_t>> expected;
  test::ScopedEnv temp{L"TEMP", test::linkFixtures() + L"\\cli\\loc"};
  test::ScopedEnv local{L"LOCALAPPDATA", t.path(L"Local")};
  test::ScopedEnv home{L"USERPROFILE", t.path(L"Home")};
};

TEST_F(ProfileTree, EveryCategoryWeighsExactlyWhatTheTreeHolds) {
  CategoryList cats = buildCategories();
  for (const auto& c : cats) {
    SCOPED_TRACE(c->ID);
    // The old-file categories are where the system says (Downloads,
    // Documents), not in this tree: old_files_test weighs them.
    if (c->ID == "olddownloads" || c->ID == "oldchatfiles" || c->ID == "duplicates" || c->ID == "oldrecycle") continue;
    c->scan();
    auto [size, count] = sizeAndCount(c->ID);
    EXPECT_EQ(c->Size, size);
    EXPECT_EQ(c->Count, count);
    EXPECT_EQ(c->ScanSkips, 0);
    EXPECT_EQ(c->Exists, exists(c->ID));
    EXPECT_EQ(c->Checked, c->DefaultOn && exists(c->ID) && size > 0);
  }
  EXPECT_TRUE(test::pathExists(test::linkFixtures() + L"\\cli\\target\\deep\\precious2.txt"));
}

// Wine gives every new process its own SystemRoot, so the command-line run
// is checked on the categories that do not live in the Windows folder.
TEST_F(ProfileTree, CommandLineJsonAgreesWithTheTree) {
  test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", {L"scan", L"--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  nlohmann::json list = nlohmann::json::parse(run.out);
  ASSERT_EQ(list.size(), 16u);
  const char* const kOrder[] = {"usertemp", "systemp",  "winupdate", "recycle", "thumbcache", "chrome",
                                "edge",     "syslogs",  "delivery",  "devcache", "wechat",    "winold",
                                "olddownloads", "oldchatfiles", "duplicates", "oldrecycle"};
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& c = list[i];
    std::string id = c["id"];
    SCOPED_TRACE(id);
    EXPECT_EQ(id, kOrder[i]);
    for (const char* key : {"name", "stage", "defaultOn", "exists", "size", "count", "scanSkips", "checked"})
      EXPECT_TRUE(c.contains(key)) << key;
    if (id == "systemp" || id == "winupdate" || id == "syslogs" || id == "delivery" || id == "winold" ||
        id == "recycle" || id == "olddownloads" || id == "oldchatfiles" || id == "duplicates" || id == "oldrecycle")
      continue;
    auto [size, count] = sizeAndCount(id);
    EXPECT_EQ(c["size"].get<int64_t>(), size);
    EXPECT_EQ(c["count"].get<int64_t>(), count);
    EXPECT_EQ(c["exists"].get<bool>(), exists(id));
    EXPECT_EQ(c["checked"].get<bool>(), c["defaultOn"].get<bool>() && exists(id) && size > 0);
  }
  EXPECT_EQ(list[0]["name"], "用户临时文件");
  EXPECT_EQ(list[0]["stage"], true);
}

TEST(CliScan, TableListsEveryCategoryInOrder) {
  test::TempTree t;
  test::ScopedEnv temp(L"TEMP", t.path(L"Temp")), local(L"LOCALAPPDATA", t.path(L"Local")),
      home(L"USERPROFILE", t.path(L"Home"));
  t.file(L"Temp\\x.tmp", std::string(2048, 'x'));
  test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", {L"scan"});
  ASSERT_EQ(run.exitCode, 0);
  size_t userTemp = run.out.find("用户临时文件");
  size_t winOld = run.out.find("Windows.old");
  EXPECT_NE(userTemp, std::string::npos);
  EXPECT_LT(userTemp, winOld);
  EXPECT_NE(run.out.find("2.0 KB"), std::string::npos);
  EXPECT_NE(run.out.find("—"), std::string::npos);  // a category with no location
}

TEST(CliScan, UnknownCommandsAndOptionsAreUsageErrors) {
  for (const std::vector<std::wstring>& args : std::vector<std::vector<std::wstring>>{
           {}, {L"frobnicate"}, {L"scan", L"--xml"}, {L"SCAN"}}) {
    test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("usage"), std::string::npos);
    EXPECT_TRUE(run.out.empty());
  }
}

}  // namespace
}  // namespace ravel
