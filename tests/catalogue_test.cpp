#include <gtest/gtest.h>

#include "engine/catalogue.h"
#include "engine/resolvers.h"
#include "engine/walk_faults.h"
#include "tests/support/temp_tree.h"

namespace ravel {
namespace {

TEST(Catalogue, SixteenCategoriesInTableOrderWithTheirTreatment) {
  CategoryList cats = buildCategories();
  const struct {
    const char* id;
    bool stage;
    bool defaultOn;
  } expected[] = {{"usertemp", true, true},   {"systemp", true, true},   {"winupdate", false, false},
                  {"recycle", false, true},   {"thumbcache", false, true}, {"chrome", true, true},
                  {"edge", true, true},       {"syslogs", true, false},  {"delivery", false, true},
                  {"devcache", true, false},  {"wechat", true, false},   {"winold", false, false},
                  {"olddownloads", true, false}, {"oldchatfiles", true, false}, {"duplicates", true, false},
                  {"oldrecycle", false, false}};
  ASSERT_EQ(cats.size(), std::size(expected));
  for (size_t i = 0; i < cats.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(cats[i]->ID, expected[i].id);
    EXPECT_EQ(cats[i]->Stage, expected[i].stage);
    EXPECT_EQ(cats[i]->DefaultOn, expected[i].defaultOn);
    EXPECT_EQ(cats[i]->Checked, expected[i].defaultOn);  // ticked as recommended before any scan
    EXPECT_EQ(cats[i]->Size, 0);
    EXPECT_FALSE(cats[i]->Exists);
    EXPECT_EQ(cats[i]->isRecycle(), cats[i]->ID == "recycle");
    // Only caches the system rebuilds are called so: the recycle bins and
    // Windows.old are deleted for good.
    const std::string id = expected[i].id;
    EXPECT_EQ(cats[i]->Rebuilt, id == "winupdate" || id == "thumbcache" || id == "delivery");
    EXPECT_FALSE(cats[i]->Weighed);
  }
  EXPECT_EQ(cats[0]->Name, L"用户临时文件");
  EXPECT_EQ(cats[0]->modeText(), L"暂存");
  EXPECT_EQ(cats[2]->modeText(), L"直接");
  EXPECT_TRUE(findCategory(cats, "recycle")->buildUnits().empty());
  EXPECT_EQ(findCategory(cats, "olddownloads")->Name, L"下载文件夹中超过 30 天的文件");
  EXPECT_EQ(findCategory(cats, "oldchatfiles")->Name, L"聊天工具中超过 30 天的接收文件");
  EXPECT_EQ(findCategory(cats, "duplicates")->Name, L"下载和聊天文件中的重复副本");
  EXPECT_EQ(findCategory(cats, "oldrecycle")->Name, L"回收站中超过 30 天的项目");
}

TEST(Catalogue, ExplorerCacheFilterComparesPrefixesByteForByte) {
  const struct {
    const wchar_t* name;
    bool taken;
  } cases[] = {{L"thumbcache_", true},      {L"thumbcache_idx.db", true}, {L"iconcache_", true},
               {L"iconcache_anything.x", true}, {L"Thumbcache_32.db", false}, {L"thumbcache.db", false},
               {L"thumbcache", false},       {L"iconcache.db", false},     {L"IconCache.db", false}};
  for (const auto& c : cases) EXPECT_EQ(isExplorerCacheName(c.name), c.taken) << c.name;
}

// The user's places follow the environment at each call; the system's come
// from the system, whatever the environment says.
TEST(Catalogue, LocationsFollowTheEnvironmentAtEachCall) {
  CategoryList cats = buildCategories();
  test::ScopedEnv local(L"LOCALAPPDATA", L"C:\\L"), temp(L"TEMP", L"C:\\T"), root(L"SystemRoot", L"C:\\W"),
      data(L"ProgramData", L"C:\\PD"), drive(L"SystemDrive", L"D:");
  auto paths = [&](const char* id) {
    std::vector<std::wstring> out;
    for (const scanUnit& u : findCategory(cats, id)->buildUnits()) out.push_back(u.path);
    return out;
  };
  EXPECT_EQ(paths("usertemp"), std::vector<std::wstring>{L"C:\\T"});
  const std::wstring w = windowsDir(), pd = programDataDir();
  EXPECT_EQ(paths("winupdate"), std::vector<std::wstring>{w + L"\\SoftwareDistribution\\Download"});
  EXPECT_EQ(paths("delivery"), std::vector<std::wstring>{w + L"\\SoftwareDistribution\\DeliveryOptimization"});
  EXPECT_EQ(paths("thumbcache"), std::vector<std::wstring>{L"C:\\L\\Microsoft\\Windows\\Explorer"});
  EXPECT_EQ(findCategory(cats, "thumbcache")->buildUnits()[0].kind, unitFlat);
  EXPECT_EQ(paths("syslogs"), (std::vector<std::wstring>{w + L"\\Logs\\CBS", w + L"\\Minidump", w + L"\\MEMORY.DMP",
                                                        pd + L"\\Microsoft\\Windows\\WER"}));
  EXPECT_EQ(findCategory(cats, "syslogs")->buildUnits()[2].kind, unitFile);
  EXPECT_EQ(paths("winold"), std::vector<std::wstring>{w.substr(0, 2) + L"\\Windows.old"});
  {
    test::ScopedEnv noTemp(L"TEMP", L"");
    EXPECT_EQ(paths("usertemp"), std::vector<std::wstring>{L"C:\\L\\Temp"});
  }
  EXPECT_EQ(paths("systemp"), std::vector<std::wstring>{w + L"\\Temp"});
}

class CategoryScan : public ::testing::Test {
 protected:
  test::TempTree t;
  Category category;
  void SetUp() override {
    category.DefaultOn = true;
    category.Checked = true;
  }
  void locations(std::vector<scanUnit> units) {
    category.buildUnits = [units] { return units; };
  }
};

// "打开文件位置" opens the folder that holds the most bytes, not the first.
TEST_F(CategoryScan, ThePrimaryPathIsTheFolderHoldingTheMostBytes) {
  t.file(L"small\\a.bin", "1");
  t.file(L"large\\deep\\b.bin", "123456789");
  t.file(L"file-parent\\c.dmp", "1234");
  locations({scanUnit{t.path(L"missing")}, scanUnit{t.path(L"small")}, scanUnit{t.path(L"large")},
             scanUnit{t.path(L"file-parent\\c.dmp"), unitFile}});
  EXPECT_EQ(category.primaryPath(), t.path(L"large"));
  locations({scanUnit{t.path(L"small")}, scanUnit{t.path(L"file-parent\\c.dmp"), unitFile}});
  EXPECT_EQ(category.primaryPath(), t.path(L"file-parent"));
  locations({scanUnit{t.path(L"missing")}});
  EXPECT_EQ(category.primaryPath(), L"");
}

TEST_F(CategoryScan, AllLocationsMissing) {
  locations({scanUnit{t.path(L"a")}, scanUnit{t.path(L"b.dmp"), unitFile}});
  category.scan();
  EXPECT_FALSE(category.Exists);
  EXPECT_EQ(category.Size, 0);
  EXPECT_EQ(category.Count, 0);
  EXPECT_EQ(category.ScanSkips, 0);
  EXPECT_FALSE(category.Checked);
}

TEST_F(CategoryScan, ExistingButEmptyIsNotTicked) {
  locations({scanUnit{t.dir(L"empty")}});
  category.scan();
  EXPECT_TRUE(category.Exists);
  EXPECT_EQ(category.Size, 0);
  EXPECT_FALSE(category.Checked);
}

TEST_F(CategoryScan, SumsEveryUnitWithoutDeduplicationAndRestoresTheRecommendation) {
  t.file(L"loc\\a.bin", "12345");
  t.file(L"loc\\sub\\b.bin", "123");
  locations({scanUnit{t.path(L"loc")}, scanUnit{t.path(L"loc\\sub")}, scanUnit{t.path(L"missing")}});
  category.Checked = false;  // the user's untick is undone by the next scan
  category.scan();
  EXPECT_TRUE(category.Exists);
  EXPECT_EQ(category.Size, 11);
  EXPECT_EQ(category.Count, 3);
  EXPECT_TRUE(category.Checked);
  category.DefaultOn = false;
  category.scan();
  EXPECT_FALSE(category.Checked);
}

TEST_F(CategoryScan, UnreadableFolderAddsToScanSkipsOnly) {
  t.file(L"loc\\a.bin", "12345");
  t.file(L"loc\\locked\\hidden.bin", "123456789");
  locations({scanUnit{t.path(L"loc")}});
  WalkFaults faults;
  faults.listingFails = [&](std::wstring_view f) { return f == t.path(L"loc\\locked"); };
  setWalkFaults(&faults);
  category.scan();
  setWalkFaults(nullptr);
  EXPECT_EQ(category.Size, 5);
  EXPECT_EQ(category.Count, 1);
  EXPECT_EQ(category.ScanSkips, 1);
}

}  // namespace
}  // namespace ravel
