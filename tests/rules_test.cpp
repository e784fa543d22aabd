// winapp2.ini rules: the file read into entries, keys bounded to the
// user's profile, entries detected, and detected entries scanned, cleaned
// (staged) and restored, with the user's exclusions in force throughout.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <set>

#include "engine/catalogue.h"
#include "engine/clean_category.h"
#include "engine/exclusions.h"
#include "engine/name_pattern.h"
#include "rules/rule_category.h"
#include "rules/rule_set.h"
#include "rules/rules_in_use.h"
#include "settings/process_policy.h"
#include "settings/process_settings.h"
#include "staging/clean_run.h"
#include "staging/staging_ops.h"
#include "tests/support/temp_tree.h"
#include "win/utf.h"

namespace ravel {
namespace {

TEST(RulesFile, EntriesKeysAndGroupsAreReadInFileOrder) {
  const std::vector<RuleEntry> entries = parseRules(
      L"; Version: 1\r\n; # of entries: 3\r\n\r\n"
      L"[Demo Browser Caches *]\r\nLangSecRef=3029\r\nDetect=HKCU\\Software\\Demo\r\nDetectFile=%LocalAppData%\\Demo\r\n"
      L"Warning=Closes your tabs.\r\nfilekey1=%LocalAppData%\\Demo|*.tmp; *.log|recurse\r\n"
      L"FileKey2=%LocalAppData%\\Demo\\Cache|*.*|REMOVESELF\r\nExcludeKey1=FILE|%LocalAppData%\\Demo\\|keep.log\r\n"
      L"ExcludeKey2=PATH|%LocalAppData%\\Demo\\Profiles\\|*.db\r\nExcludeKey3=PATH|%LocalAppData%\\Demo\\Saved\\\r\n"
      L"ExcludeKey4=REG|HKCU\\Software\\Demo\r\nRegKey1=HKCU\\Software\\Demo\\MRU\r\nDetectOS=6.1|\r\n\r\n"
      L"[Named Group *]\nSection=My tools\nFileKey1=%AppData%\\Tool|\n\n"
      L"[Odd Group *]\nLangSecRef=9999\nFileKey1=%AppData%\\Tool|*.x|DELETE\nFileKey2=%AppData%\\Tool|..\\*.x\n");
  ASSERT_EQ(entries.size(), 3u);

  const RuleEntry& demo = entries[0];
  EXPECT_EQ(demo.Name, L"Demo Browser Caches");
  EXPECT_EQ(demo.id(), "winapp2:Demo Browser Caches");
  EXPECT_EQ(ruleGroupText(demo), L"Chrome");
  EXPECT_EQ(demo.Detects, std::vector<std::wstring>{L"HKCU\\Software\\Demo"});
  EXPECT_EQ(demo.DetectFiles, std::vector<std::wstring>{L"%LocalAppData%\\Demo"});
  EXPECT_EQ(demo.Warning, L"Closes your tabs.");
  ASSERT_EQ(demo.FileKeys.size(), 2u);
  EXPECT_EQ(demo.FileKeys[0].Patterns, (std::vector<std::wstring>{L"*.tmp", L"*.log"}));
  EXPECT_TRUE(demo.FileKeys[0].Recurse);
  EXPECT_FALSE(demo.FileKeys[0].RemoveSelf);
  EXPECT_TRUE(demo.FileKeys[1].Recurse && demo.FileKeys[1].RemoveSelf);
  ASSERT_EQ(demo.ExcludeKeys.size(), 3u);  // the registry one is not a file exclusion
  EXPECT_FALSE(demo.ExcludeKeys[0].WholeTree);
  EXPECT_EQ(demo.ExcludeKeys[0].Pattern, L"keep.log");
  EXPECT_TRUE(demo.ExcludeKeys[1].WholeTree);
  EXPECT_EQ(demo.ExcludeKeys[1].Pattern, L"*.db");
  EXPECT_TRUE(demo.ExcludeKeys[2].WholeTree && demo.ExcludeKeys[2].Pattern.empty());
  ASSERT_EQ(demo.Unusable.size(), 1u);
  EXPECT_EQ(demo.Unusable[0].Key, L"RegKey1");
  EXPECT_EQ(demo.Unusable[0].Reason, L"不清理注册表");

  EXPECT_EQ(ruleGroupText(entries[1]), L"My tools");
  EXPECT_EQ(ruleGroupText(entries[2]), L"其他");
  // No pattern, an unknown flag and a pattern that climbs out are not
  // guessed at.
  for (size_t i : {1, 2}) {
    EXPECT_EQ(entries[i].usableFileKeys(), 0u);
    for (const UnusableKey& u : entries[i].Unusable) EXPECT_EQ(u.Reason, L"无法识别的写法") << narrow(u.Key);
  }
  EXPECT_EQ(entries[2].Unusable.size(), 2u);
}

TEST(RulesFile, TextIsUtf8WithOrWithoutMarkElseTheSystemCodePage) {
  const std::string entry = "[Caf\xC3\xA9 *]\nFileKey1=%Temp%|*.*\n";
  EXPECT_EQ(parseRules(decodeRulesText(entry))[0].Name, L"Caf\u00e9");
  EXPECT_EQ(parseRules(decodeRulesText("\xEF\xBB\xBF" + entry))[0].Name, L"Caf\u00e9");
  if (::GetACP() != 1252) GTEST_SKIP() << "the system code page here is " << ::GetACP();
  EXPECT_EQ(parseRules(decodeRulesText("[Caf\xE9 *]\nFileKey1=%Temp%|*.*\n"))[0].Name, L"Caf\u00e9");
}

TEST(RulesFile, PatternsIgnoreCaseAndStarDotStarTakesUndottedNames) {
  const struct {
    const wchar_t* name;
    const wchar_t* pattern;
    bool match;
  } cases[] = {{L"README", L"*.*", true},  {L"a.LOG", L"*.log", true},   {L"a.log.bak", L"*.log", false},
               {L"Cache_1", L"*cache*", true}, {L"ab", L"a?", true},     {L"a", L"a?", false},
               {L"数据.TMP", L"数据.tmp", true}, {L"x.tmp", L"y.tmp", false}};
  for (const auto& c : cases) EXPECT_EQ(matchesPattern(c.name, c.pattern), c.match) << narrow(c.name) << " " << narrow(c.pattern);
}

// A profile of its own for each test, with the data folder in it as on a
// real machine.
class RulesProfile : public ::testing::Test {
 protected:
  test::TempTree t;
  test::ScopedEnv profile{L"USERPROFILE", t.path(L"profile")};
  test::ScopedEnv local{L"LOCALAPPDATA", t.path(L"profile\\AppData\\Local")};
  test::ScopedEnv roaming{L"APPDATA", t.path(L"profile\\AppData\\Roaming")};
  test::ScopedEnv temp{L"TEMP", t.path(L"profile\\AppData\\Local\\Temp")};
  Settings settings_;

  void SetUp() override {
    t.dir(L"profile\\AppData\\Local\\Ravelmoss");
    installProcessSettings(&settings_);
  }
  void TearDown() override { installProcessSettings(nullptr); }

  std::wstring local_(std::wstring_view rel) const { return t.path(L"profile\\AppData\\Local\\" + std::wstring(rel)); }

  // The files a clean of the entry's category would take, below the
  // profile.
  std::set<std::wstring> previewOf(const RuleSet& rules, const char* id) {
    const RuleEntry* entry = rules.find(id);
    EXPECT_TRUE(entry && entry->Detected);
    if (!entry) return {};
    std::unique_ptr<Category> c = ruleCategory(*entry, rules.context);
    Collection collected = collectFiles(*c);
    std::set<std::wstring> out;
    std::wstring path;
    const std::wstring base = t.path(L"profile\\");
    for (size_t i = 0; i < collected.files.size(); ++i) {
      collected.files.fullPath(i, path);
      out.insert(path.substr(0, base.size()) == base ? path.substr(base.size()) : path);
    }
    return out;
  }
};

TEST_F(RulesProfile, KeysOutsideTheProfileOrNamingUnknownVariablesAreUnusable) {
  const struct {
    const wchar_t* key;
    const wchar_t* reason;  // empty: usable
  } cases[] = {
      {L"%LocalAppData%\\App|*.*", L""},
      {L"%AppData%\\App\\*\\Cache|*.*|RECURSE", L""},
      {L"%UserProfile%|*.tmp", L""},
      {L"%WinDir%\\Temp|*.*", L"不在当前用户的文件夹内"},
      {L"%ProgramFiles%\\App|*.log", L"不在当前用户的文件夹内"},
      {L"%ProgramData%\\App|*.log", L"不在当前用户的文件夹内"},
      {L"%CommonProgramFiles%\\App|*.log", L"不在当前用户的文件夹内"},
      {L"%SystemDrive%\\App|*.log", L"不在当前用户的文件夹内"},
      {L"%Public%\\App|*.log", L"不在当前用户的文件夹内"},
      {L"%UserProfile%\\..\\other|*.*", L"不在当前用户的文件夹内"},
      {L"C:\\Windows\\Temp|*.*", L"不在当前用户的文件夹内"},
      {L"App\\Cache|*.*", L"不在当前用户的文件夹内"},
      {L"%NoSuchPlace%\\App|*.*", L"未知的环境变量 %NoSuchPlace%"},
      {L"\\\\host\\share\\App|*.*", L"网络路径"},
      {L"//host/share/App|*.*", L"网络路径"},
      {L"%LocalAppData%\\Ravelmoss\\staging|*.*|RECURSE", L"位置在本程序的数据文件夹之内"},
      {L"%UserProfile%|*.*|RECURSE", L"位置包含本程序的数据文件夹"},
  };
  std::wstring text;
  for (const auto& c : cases) text += L"[K " + std::wstring(c.key) + L" *]\nFileKey1=" + c.key + L"\n\n";
  const RuleSet rules = prepareRules(text);
  ASSERT_EQ(rules.entries.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const RuleEntry& e = rules.entries[i];
    SCOPED_TRACE(narrow(cases[i].key));
    if (*cases[i].reason == 0) {
      EXPECT_EQ(e.usableFileKeys(), 1u);
      EXPECT_TRUE(e.Unusable.empty());
    } else {
      EXPECT_EQ(e.usableFileKeys(), 0u);
      ASSERT_EQ(e.Unusable.size(), 1u);
      EXPECT_EQ(e.Unusable[0].Key, L"FileKey1");
      EXPECT_EQ(e.Unusable[0].Reason, cases[i].reason);
    }
  }
  // An exclusion that cannot be understood keeps the whole entry from
  // acting: what it was to protect is unknown.
  const RuleSet broken = prepareRules(L"[B *]\nFileKey1=%LocalAppData%\\App|*.*\nExcludeKey1=PATH|%Nope%\\x\\\n");
  EXPECT_EQ(broken.entries[0].usableFileKeys(), 0u);
  EXPECT_TRUE(broken.detectedCount() == 0);
}

TEST_F(RulesProfile, AnEntryIsDetectedByAnyKeyThatExistsOrByHavingNone) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\RavelmossRulesTest\\Present", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ::RegCloseKey(key);
  t.file(L"profile\\AppData\\Local\\Vendor\\App 2\\User Data\\settings.ini");
  const RuleSet rules = prepareRules(
      L"[Registry *]\nDetect1=HKCU\\Software\\RavelmossRulesTest\\Absent\nDetect2=HKCU\\Software\\RavelmossRulesTest\\Present\n"
      L"FileKey1=%LocalAppData%\\X|*.*\n\n"
      L"[Wildcard Folder *]\nDetectFile=%LocalAppData%\\Vendor\\App*\\User Data\\*.ini\nFileKey1=%LocalAppData%\\X|*.*\n\n"
      L"[Absent *]\nDetect=HKCU\\Software\\RavelmossRulesTest\\Absent\nDetectFile=%LocalAppData%\\Vendor\\Other*\n"
      L"FileKey1=%LocalAppData%\\X|*.*\n\n"
      L"[Unknown Variable *]\nDetectFile=%Nope%\\App\nFileKey1=%LocalAppData%\\X|*.*\n\n"
      L"[No Detection *]\nFileKey1=%LocalAppData%\\X|*.*\n");
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\RavelmossRulesTest");
  const bool expected[] = {true, true, false, false, true};
  ASSERT_EQ(rules.entries.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(rules.entries[i].Detected, expected[i]) << narrow(rules.entries[i].Name);
  EXPECT_EQ(rules.detectedCount(), 3u);
  EXPECT_EQ(ruleCategories(rules).size(), 3u);
}

// A fixed name after a wildcard is detected only where it is; a network
// path is never probed, and says why.
TEST_F(RulesProfile, DetectionChecksTheLastPartAndNeverTheNetwork) {
  t.file(L"profile\\Vendor\\App\\present.exe");
  const RuleSet rules = prepareRules(
      L"[Absent *]\nDetectFile=%UserProfile%\\Vendor\\*\\absent.exe\nFileKey1=%LocalAppData%\\X|*.*\n\n"
      L"[Present *]\nDetectFile=%UserProfile%\\Vendor\\*\\present.exe\nFileKey1=%LocalAppData%\\X|*.*\n\n"
      L"[Absent Folder *]\nDetectFile=%UserProfile%\\Vend*\\Other\\present.exe\nFileKey1=%LocalAppData%\\X|*.*\n\n"
      L"[Share *]\nDetectFile=\\\\host\\share\\marker\nFileKey1=%LocalAppData%\\X|*.*\n");
  const bool expected[] = {false, true, false, false};
  ASSERT_EQ(rules.entries.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(rules.entries[i].Detected, expected[i]) << narrow(rules.entries[i].Name);
  ASSERT_EQ(rules.entries[3].Unusable.size(), 1u);
  EXPECT_EQ(rules.entries[3].Unusable[0].Key, L"DetectFile");
  EXPECT_EQ(rules.entries[3].Unusable[0].Reason, L"网络路径");

  // A drive the system reports as remote is the network as well, even
  // where the profile lies on it: its keys and detections are unusable,
  // and a file that is there is not probed.
  RuleContext remote = RuleContext::current();
  ASSERT_FALSE(remote.profile.empty());
  remote.remoteDrives = 1u << (towupper(remote.profile[0]) - L'A');
  std::vector<RuleEntry> onRemote =
      parseRules(L"[Remote *]\nDetectFile=%UserProfile%\\Vendor\\App\\present.exe\nFileKey1=%UserProfile%\\Vendor|*.*\n");
  boundRules(onRemote, remote);
  detectRules(onRemote, remote);
  ASSERT_EQ(onRemote.size(), 1u);
  EXPECT_FALSE(onRemote[0].Detected);
  EXPECT_EQ(onRemote[0].usableFileKeys(), 0u);
  ASSERT_EQ(onRemote[0].Unusable.size(), 2u);
  for (const auto& unusable : onRemote[0].Unusable) EXPECT_EQ(unusable.Reason, L"网络路径") << narrow(unusable.Key);
}

// Two sections may carry one name (with and without the " *" mark, or
// in another letter case): each keeps an id of its own, in every list
// and every clean.
TEST_F(RulesProfile, SectionsOfOneNameGetIdsOfTheirOwn) {
  t.file(L"profile\\AppData\\Local\\A\\a.tmp");
  t.file(L"profile\\AppData\\Local\\B\\b.tmp");
  t.file(L"profile\\AppData\\Local\\C\\c.tmp");
  const RuleSet rules = prepareRules(L"[Dup]\nFileKey1=%LocalAppData%\\A|*.*\n\n[Dup *]\nFileKey1=%LocalAppData%\\B|*.*\n\n"
                                     L"[dup]\nFileKey1=%LocalAppData%\\C|*.*\n");
  ASSERT_EQ(rules.entries.size(), 3u);
  EXPECT_EQ(rules.entries[0].id(), "winapp2:Dup");
  EXPECT_EQ(rules.entries[1].id(), "winapp2:Dup (2)");
  EXPECT_EQ(rules.entries[2].id(), "winapp2:dup (3)");
  EXPECT_EQ(previewOf(rules, "winapp2:Dup"), std::set<std::wstring>{L"AppData\\Local\\A\\a.tmp"});
  EXPECT_EQ(previewOf(rules, "winapp2:Dup (2)"), std::set<std::wstring>{L"AppData\\Local\\B\\b.tmp"});
  const CategoryList cats = ruleCategories(rules);
  ASSERT_EQ(cats.size(), 3u);
  EXPECT_EQ(cats[1]->ID, "winapp2:Dup (2)");
}

TEST_F(RulesProfile, FileKeysTakeWhatTheirFoldersPatternsAndFlagsSayAndExclusionsKeep) {
  for (const wchar_t* rel :
       {L"Vendor\\App\\User Data\\Default\\Cache\\f1", L"Vendor\\App\\User Data\\Default\\Code Cache\\js\\f2",
        L"Vendor\\App Beta\\User Data\\Profile 1\\GPUCache\\f3", L"Vendor\\App\\User Data\\Default\\History",
        L"Vendor\\Other\\User Data\\Default\\Cache\\f4", L"Logs\\a.log", L"Logs\\b.TXT", L"Logs\\keep.log",
        L"Logs\\c.dat", L"Logs\\old\\d.log", L"Deep\\x.tmp", L"Deep\\sub\\y.tmp", L"Deep\\sub\\README",
        L"Deep\\Saved\\z.tmp", L"Deep\\Profiles\\p.db", L"Deep\\Profiles\\p.tmp", L"Deep\\Profiles\\p2.db"})
    t.file(L"profile\\AppData\\Local\\" + std::wstring(rel));
  t.file(L"profile\\AppData\\Local\\Deep\\sub\\new.tmp", "new", test::hoursAgo(1));  // the recent-files guard keeps it
  const RuleSet rules = prepareRules(
      L"[Browser *]\nFileKey1=%LocalAppData%\\Vendor\\App*\\User Data\\*\\*Cache*|*.*|RECURSE\n\n"
      L"[Logs *]\nFileKey1=%LocalAppData%\\Logs\\|*.log;*.txt\nExcludeKey1=FILE|%LocalAppData%\\Logs\\|keep.log\n\n"
      L"[Deep *]\nFileKey1=%LocalAppData%\\Deep|*.tmp;*.*|RECURSE\nExcludeKey1=PATH|%LocalAppData%\\Deep\\Saved\\\n"
      L"ExcludeKey2=PATH|%LocalAppData%\\Deep\\Profiles\\|*.db\n");
  EXPECT_EQ(previewOf(rules, "winapp2:Browser"),
            (std::set<std::wstring>{L"AppData\\Local\\Vendor\\App\\User Data\\Default\\Cache\\f1",
                                    L"AppData\\Local\\Vendor\\App\\User Data\\Default\\Code Cache\\js\\f2",
                                    L"AppData\\Local\\Vendor\\App Beta\\User Data\\Profile 1\\GPUCache\\f3"}));
  EXPECT_EQ(previewOf(rules, "winapp2:Logs"),
            (std::set<std::wstring>{L"AppData\\Local\\Logs\\a.log", L"AppData\\Local\\Logs\\b.TXT"}));
  EXPECT_EQ(previewOf(rules, "winapp2:Deep"),
            (std::set<std::wstring>{L"AppData\\Local\\Deep\\x.tmp", L"AppData\\Local\\Deep\\sub\\y.tmp",
                                    L"AppData\\Local\\Deep\\sub\\README", L"AppData\\Local\\Deep\\Profiles\\p.tmp"}));
}

TEST_F(RulesProfile, ACleanStagesRemovesOnlyFoldersItEmptiedAndRestoresEveryByte) {
  t.file(L"profile\\AppData\\Local\\Vendor\\Cache\\a\\one.bin", "one");
  t.file(L"profile\\AppData\\Local\\Vendor\\Cache\\two.bin", "two");
  t.dir(L"profile\\AppData\\Local\\Vendor\\Cache\\was-empty");
  t.file(L"profile\\AppData\\Local\\Vendor\\Logs\\sub\\l.log", "log");
  t.file(L"profile\\AppData\\Local\\Vendor\\Kept\\k.bin", "kept");
  t.file(L"profile\\AppData\\Local\\Vendor\\Kept\\fresh.bin", "fresh", test::hoursAgo(2));
  const RuleSet rules = prepareRules(
      L"[Cache *]\nFileKey1=%LocalAppData%\\Vendor\\Cache|*.*|REMOVESELF\n"
      L"FileKey2=%LocalAppData%\\Vendor\\Logs|*.log|RECURSE\nFileKey3=%LocalAppData%\\Vendor\\Kept|*.*|REMOVESELF\n");
  CategoryList cats = ruleCategories(rules);
  ASSERT_EQ(cats.size(), 1u);
  cats[0]->scan();
  EXPECT_EQ(cats[0]->Size, 3 + 3 + 3 + 4);
  EXPECT_FALSE(cats[0]->Checked);  // never recommended
  cats[0]->Checked = true;
  CleanRunResult run = runClean(cats);
  ASSERT_TRUE(run.batch);
  EXPECT_EQ(run.results[0].Files, 4);
  EXPECT_TRUE(run.results[0].Staged);
  // The folder it emptied goes, with the subfolder it emptied; one that
  // was empty before, and so the folder holding it, stays. A RECURSE key
  // leaves its folders; a folder still holding a recent file stays.
  EXPECT_FALSE(test::pathExists(local_(L"Vendor\\Cache\\a")));
  EXPECT_TRUE(test::pathExists(local_(L"Vendor\\Cache\\was-empty")));
  EXPECT_TRUE(test::pathExists(local_(L"Vendor\\Logs\\sub")));
  EXPECT_EQ(test::readFile(local_(L"Vendor\\Kept\\fresh.bin")), "fresh");

  RestoreCounts counts = restoreBatch(*run.batch);
  EXPECT_EQ(counts.restored, 4);
  EXPECT_EQ(counts.skipped, 0) << narrow(restoreSkipsText(counts));
  EXPECT_EQ(test::readFile(local_(L"Vendor\\Cache\\a\\one.bin")), "one");
  EXPECT_EQ(test::readFile(local_(L"Vendor\\Cache\\two.bin")), "two");
  EXPECT_EQ(test::readFile(local_(L"Vendor\\Logs\\sub\\l.log")), "log");
  EXPECT_EQ(test::readFile(local_(L"Vendor\\Kept\\k.bin")), "kept");

  // A key that empties its whole folder takes the folder too.
  const RuleSet again = prepareRules(L"[Cache *]\nFileKey1=%LocalAppData%\\Vendor\\Logs|*.*|REMOVESELF\n");
  cats = ruleCategories(again);
  cats[0]->Checked = true;
  run = runClean(cats);
  EXPECT_EQ(run.results[0].Files, 1);
  EXPECT_FALSE(test::pathExists(local_(L"Vendor\\Logs")));
  EXPECT_TRUE(test::pathExists(local_(L"Vendor")));
}

// The link fixtures' "rules" tree as a profile: loc holds a folder link
// and a file link to "target", and rootlink is a link to it.
TEST(RulesLinks, LinksInsideAMatchedFolderAreTakenAsThemselvesAndLinkedFoldersNotWalked) {
  const std::wstring base = test::linkFixtures() + L"\\rules";
  if (!test::pathExists(base + L"\\loc\\junk.tmp")) GTEST_SKIP() << "plant_links.sh has not run";
  test::ScopedEnv profile{L"USERPROFILE", base};
  test::TempTree data;
  test::ScopedEnv local{L"LOCALAPPDATA", data.path(L"appdata")};
  const RuleSet rules = prepareRules(L"[Loc *]\nFileKey1=%UserProfile%\\loc|*.*|RECURSE\n"
                                     L"FileKey2=%UserProfile%\\rootlink|*.*|RECURSE\nFileKey3=%UserProfile%\\r*|*.*\n");
  CategoryList cats = ruleCategories(rules);
  ASSERT_EQ(cats.size(), 1u);
  Collection c = collectFiles(*cats[0]);
  std::set<std::wstring> taken;
  std::wstring path;
  for (size_t i = 0; i < c.files.size(); ++i) {
    c.files.fullPath(i, path);
    taken.insert(path.substr(base.size() + 1));
  }
  EXPECT_EQ(taken, (std::set<std::wstring>{L"loc\\filelink.txt", L"loc\\junk.tmp", L"loc\\link", L"loc\\sub\\junk2.tmp"}));
  EXPECT_EQ(test::readFile(base + L"\\target\\precious.txt"), "keep me");
}

// An ExcludeKey spelled through a folder link names the folder the link
// leads to, as the user's own exclusions do.
TEST(RulesLinks, AnExclusionSpelledThroughAFolderLinkStillExcludes) {
  const std::wstring base = test::linkFixtures() + L"\\rules";
  if (!test::pathExists(base + L"\\target\\deep\\precious2.txt")) GTEST_SKIP() << "plant_links.sh has not run";
  test::ScopedEnv profile{L"USERPROFILE", base};
  test::TempTree data;
  test::ScopedEnv local{L"LOCALAPPDATA", data.path(L"appdata")};
  const RuleSet rules = prepareRules(L"[Target *]\nFileKey1=%UserProfile%\\target|*.*|RECURSE\n"
                                     L"ExcludeKey1=PATH|%UserProfile%\\rootlink\\deep\\\n"
                                     L"ExcludeKey2=FILE|%UserProfile%\\rootlink\\|precious.txt\n"
                                     L"ExcludeKey3=PATH|%UserProfile%\\rootlink\\d*\\\n");
  CategoryList cats = ruleCategories(rules);
  ASSERT_EQ(cats.size(), 1u);
  EXPECT_EQ(collectFiles(*cats[0]).files.size(), 0u);
}

TEST_F(RulesProfile, TheUsersExclusionsHoldThroughAScanAndAClean) {
  for (const wchar_t* rel : {L"Junk\\a.tmp", L"Junk\\b.psd", L"Junk\\Keep\\c.tmp", L"Junk\\Keep\\deep\\d.tmp",
                             L"Junk\\Other\\e.psd", L"Junk\\Other\\f.tmp"})
    t.file(L"profile\\AppData\\Local\\Temp\\" + std::wstring(rel), "12345");
  // Stored as given; compared canonically (slashes, "..", letter case).
  settings_.Exclusions = {local_(L"Temp\\Junk\\Sub\\..\\keep"), local_(L"TEMP\\Junk") + L"|*.PSD"};
  installExclusions(settings_);
  const RuleSet rules = prepareRules(L"[Junk *]\nFileKey1=%LocalAppData%\\Temp\\Junk|*.*|REMOVESELF\n");
  CategoryList cats = ruleCategories(rules);
  cats[0]->scan();
  EXPECT_EQ(cats[0]->Count, 2);  // a.tmp and Other\f.tmp
  EXPECT_EQ(previewOf(rules, "winapp2:Junk"),
            (std::set<std::wstring>{L"AppData\\Local\\Temp\\Junk\\a.tmp", L"AppData\\Local\\Temp\\Junk\\Other\\f.tmp"}));

  // The user's temporary files category honours the same list.
  CategoryList both;
  both.push_back(std::move(cats[0]));
  Category usertemp;
  usertemp.ID = "usertemp";
  usertemp.Stage = true;
  usertemp.buildUnits = [&] { return std::vector<scanUnit>{scanUnit{local_(L"Temp")}}; };
  usertemp.scan();
  EXPECT_EQ(usertemp.Count, 2);
  both[0]->Checked = true;
  CleanRunResult run = runClean(both);
  EXPECT_EQ(run.results[0].Files, 2);
  for (const wchar_t* rel : {L"Junk\\b.psd", L"Junk\\Keep\\c.tmp", L"Junk\\Keep\\deep\\d.tmp", L"Junk\\Other\\e.psd"})
    EXPECT_EQ(test::readFile(local_(L"Temp\\" + std::wstring(rel))), "12345") << narrow(rel);
  EXPECT_FALSE(test::pathExists(local_(L"Temp\\Junk\\a.tmp")));

  // An excluded folder left empty is never removed by a category's clean.
  t.dir(L"profile\\AppData\\Local\\Temp\\Empty\\Excluded");
  settings_.Exclusions = {local_(L"Temp\\Empty")};
  installExclusions(settings_);
  CategoryList temps;
  temps.push_back(std::make_unique<Category>());
  temps[0]->Stage = true;
  temps[0]->Checked = true;
  temps[0]->buildUnits = usertemp.buildUnits;
  (void)runClean(temps);
  EXPECT_TRUE(test::pathExists(local_(L"Temp\\Empty\\Excluded")));
}

// A rules file of more entries than any real one is refused before it is
// parsed, whether it comes by import or lies in the data folder already;
// and a clean or preview that names no rule reads no rules file at all.
TEST_F(RulesProfile, AFileOfMoreThanAHundredThousandEntriesIsRefusedAndTheOldKept) {
  const std::string good = "[Demo *]\r\nFileKey1=%LocalAppData%\\Demo|*.tmp\r\n";
  ASSERT_EQ(importRulesFile(t.file(L"good.ini", good)).outcome, RulesImportOutcome::imported);
  const size_t builtIn = buildCategories().size();
  for (const bool namesARule : {false, true}) {
    SCOPED_TRACE(namesARule ? "a rule named" : "no rule named");
    RuleSet rules;
    const CategoryList cats = categoriesAndRulesFor(
        namesARule ? std::vector<std::string>{"usertemp", "winapp2:Demo"} : std::vector<std::string>{"usertemp"}, rules);
    EXPECT_EQ(rules.entries.size(), namesARule ? 1u : 0u);
    EXPECT_EQ(cats.size(), builtIn + (namesARule ? 1 : 0));
  }
  std::string huge;
  for (size_t i = 0; i <= kMaxRuleEntries; ++i) huge += "[E" + std::to_string(i) + "]\n";
  const RulesImport refused = importRulesFile(t.file(L"huge.ini", huge));
  EXPECT_EQ(refused.outcome, RulesImportOutcome::tooMany);
  EXPECT_EQ(refused.found, kMaxRuleEntries + 1);
  EXPECT_EQ(test::readFile(rulesFilePath()), good);
  EXPECT_EQ(loadRules().entries.size(), 1u);
  test::writeFile(rulesFilePath(), huge);
  EXPECT_TRUE(loadRules().entries.empty());
}

// Both programs import and list through the same functions: a file is
// copied only when it holds an entry, and the administrator's AllowRules=0
// leaves the twelve categories alone.
TEST_F(RulesProfile, AnImportKeepsTheOldFileUnlessTheNewOneHoldsEntriesAndThePolicyTurnsRulesOff) {
  t.dir(L"profile\\AppData\\Local\\Demo");
  const std::string good = "[Demo *]\r\nDetectFile=%LocalAppData%\\Demo\r\nFileKey1=%LocalAppData%\\Demo|*.tmp\r\n\r\n"
                           "[Absent *]\r\nDetectFile=%LocalAppData%\\Absent\r\nFileKey1=%LocalAppData%\\Absent|*.tmp\r\n";
  const RulesImport imported = importRulesFile(t.file(L"good.ini", good));
  EXPECT_EQ(imported.outcome, RulesImportOutcome::imported);
  EXPECT_EQ(imported.rules.entries.size(), 2u);
  EXPECT_EQ(imported.rules.detectedCount(), 1u);
  EXPECT_EQ(test::readFile(rulesFilePath()), good);

  const struct {
    const char* content;  // null: no such file
    RulesImportOutcome outcome;
  } refused[] = {{"; nothing but a comment\r\n", RulesImportOutcome::noEntry},
                 {"", RulesImportOutcome::noEntry},
                 {nullptr, RulesImportOutcome::unreadable}};
  for (const auto& r : refused) {
    const std::wstring file = r.content ? t.file(L"other.ini", r.content) : t.path(L"missing.ini");
    const RulesImport result = importRulesFile(file);
    EXPECT_EQ(result.outcome, r.outcome) << (r.content ? r.content : "missing");
    EXPECT_EQ(result.error.has_value(), r.outcome == RulesImportOutcome::unreadable);
    EXPECT_EQ(test::readFile(rulesFilePath()), good);
  }

  RuleSet rules;
  CategoryList cats = categoriesAndRules(rules);
  ASSERT_EQ(cats.size(), 17u);
  EXPECT_EQ(cats[16]->ID, "winapp2:Demo");
  EXPECT_TRUE(isRuleId(cats[16]->ID));
  EXPECT_FALSE(isRuleId(cats[15]->ID));

  Policy off;
  off.AllowRules = false;
  installProcessPolicy(off);
  EXPECT_FALSE(rulesAllowed());
  RuleSet none;
  EXPECT_EQ(categoriesAndRules(none).size(), 16u);
  EXPECT_TRUE(none.entries.empty());
  installProcessPolicy(Policy{});
  EXPECT_TRUE(rulesAllowed());
}

}  // namespace
}  // namespace ravel
