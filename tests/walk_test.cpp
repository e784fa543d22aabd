#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "engine/exclusions.h"
#include "engine/file_preview.h"
#include "engine/recent_guard.h"
#include "engine/walk.h"
#include "engine/walk_faults.h"
#include "settings/process_settings.h"
#include "tests/support/temp_tree.h"
#include "win/utf.h"

namespace ravel {
namespace {

struct Visit {
  std::wstring path;
  int64_t size;
};

std::vector<Visit> walkAll(const scanUnit& unit, int64_t* skips = nullptr, std::vector<std::wstring>* folders = nullptr) {
  std::vector<Visit> visits;
  int64_t n = walkUnit(unit, [&](std::wstring_view p, int64_t size, FileTime) { visits.push_back({std::wstring(p), size}); },
                       folders);
  if (skips) *skips = n;
  return visits;
}

std::vector<std::wstring> pathsOf(const std::vector<Visit>& visits) {
  std::vector<std::wstring> paths;
  for (const Visit& v : visits) paths.push_back(v.path);
  return paths;
}

// Installs a settings record for one test, so that the recent-files guard
// is live; uninstalls it afterwards.
class GuardOn {
 public:
  explicit GuardOn(bool on = true) : settings_(std::make_unique<Settings>()) {
    settings_->RecentGuard = on;
    installProcessSettings(settings_.get());
  }
  ~GuardOn() { installProcessSettings(nullptr); }
  Settings& settings() { return *settings_; }

 private:
  std::unique_ptr<Settings> settings_;
};

TEST(WalkTree, VisitsDepthFirstInUtf8NameOrderAndReportsFolders) {
  test::TempTree t;
  t.file(L"c.txt", "bb");
  t.file(L"B\\x.bin", "xxx");
  t.file(L"a\\y.bin", "y");
  t.file(L"a\\deep\\z.bin", "zzzz");
  t.file(L"\uFF01.txt", "1");       // sorts before U+1F600 in UTF-8
  t.file(L"\U0001F600.txt", "22");
  t.dir(L"empty");

  std::vector<std::wstring> folders;
  int64_t skips = -1;
  auto visits = walkAll(scanUnit{t.root()}, &skips, &folders);
  EXPECT_EQ(skips, 0);
  std::vector<std::wstring> expected = {t.path(L"B\\x.bin"),       t.path(L"a\\deep\\z.bin"), t.path(L"a\\y.bin"),
                                        t.path(L"c.txt"),          t.path(L"\uFF01.txt"),     t.path(L"\U0001F600.txt")};
  EXPECT_EQ(pathsOf(visits), expected);
  EXPECT_EQ(visits[1].size, 4);
  EXPECT_EQ(folders, (std::vector<std::wstring>{t.path(L"B"), t.path(L"a"), t.path(L"a\\deep"), t.path(L"empty")}));
}

TEST(WalkTree, MissingRootOrFileRootVisitsNothingAndCountsNoSkip) {
  test::TempTree t;
  std::wstring file = t.file(L"f.txt");
  for (const std::wstring& root : {t.path(L"missing"), file}) {
    int64_t skips = -1;
    EXPECT_TRUE(walkAll(scanUnit{root}, &skips).empty());
    EXPECT_EQ(skips, 0);
  }
}

TEST(WalkTree, RootWithTrailingBackslashJoinsWithSingleSeparators) {
  test::TempTree t;
  t.file(L"f.txt");
  auto visits = walkAll(scanUnit{t.root() + L"\\"});
  ASSERT_EQ(visits.size(), 1u);
  EXPECT_EQ(visits[0].path, t.path(L"f.txt"));
}

TEST(WalkTree, WalksAndReportsPathsBeyond260Characters) {
  test::TempTree t;
  std::wstring rel;
  while (rel.size() < 300) rel += L"abcdefghijklmnopqrstuvwxyz0123456789\\";
  std::wstring deepFile = t.file(rel + L"deep.dat", "12345");
  auto visits = walkAll(scanUnit{t.root()});
  ASSERT_EQ(visits.size(), 1u);
  EXPECT_EQ(visits[0].path, deepFile);  // plain form, no \\?\ prefix
  EXPECT_GT(visits[0].path.size(), 260u);
  EXPECT_EQ(visits[0].size, 5);
}

// The link fixtures: loc\junk.tmp (4 bytes), loc\sub\junk2.tmp (9),
// loc\link -> target (a folder link), loc\filelink.txt -> target\precious.txt
// (Wine lists a link to a file as the file, 7 bytes), and rootlink -> target.
TEST(WalkTree, NeverFollowsAFolderLinkBelowTheRoot) {
  const std::wstring base = test::linkFixtures() + L"\\scan";
  std::vector<std::wstring> folders;
  auto visits = walkAll(scanUnit{base + L"\\loc"}, nullptr, &folders);
  std::map<std::wstring, int64_t> got;
  for (const Visit& v : visits) got[v.path] = v.size;
  std::map<std::wstring, int64_t> expected = {{base + L"\\loc\\filelink.txt", 7},
                                              {base + L"\\loc\\junk.tmp", 4},
                                              {base + L"\\loc\\link", 0},
                                              {base + L"\\loc\\sub\\junk2.tmp", 9}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(folders, std::vector<std::wstring>{base + L"\\loc\\sub"});  // the link is no folder of the walk
}

TEST(WalkTree, ARootThatIsItselfALinkIsNotEntered) {
  const std::wstring rootLink = test::linkFixtures() + L"\\scan\\rootlink";
  scanUnit unit{rootLink};
  EXPECT_TRUE(unitExists(unit));  // the existence test follows the link
  for (unitKind kind : {unitTree, unitFlat}) {
    unit.kind = kind;
    int64_t skips = -1;
    EXPECT_TRUE(walkAll(unit, &skips).empty()) << kind;
    EXPECT_EQ(skips, 0);
  }
}

TEST(WalkTree, UnreadableFolderCountsOneSkipAndKeepsItsPlaceInTheFolderList) {
  test::TempTree t;
  t.file(L"ok.txt");
  t.file(L"locked\\inner.txt");
  t.file(L"locked\\sub\\inner2.txt");
  t.file(L"unreadable.txt");
  WalkFaults faults;
  faults.listingFails = [&](std::wstring_view folder) { return folder == t.path(L"locked"); };
  faults.metadataFails = [&](std::wstring_view entry) { return entry == t.path(L"unreadable.txt"); };
  setWalkFaults(&faults);
  std::vector<std::wstring> folders;
  int64_t skips = 0;
  auto visits = walkAll(scanUnit{t.root()}, &skips, &folders);
  setWalkFaults(nullptr);
  EXPECT_EQ(skips, 2);
  EXPECT_EQ(pathsOf(visits), std::vector<std::wstring>{t.path(L"ok.txt")});
  EXPECT_EQ(folders, std::vector<std::wstring>{t.path(L"locked")});
}

TEST(WalkTree, UnreadableRootCountsOneSkip) {
  test::TempTree t;
  t.file(L"a.txt");
  WalkFaults faults;
  faults.listingFails = [&](std::wstring_view folder) { return folder == t.root(); };
  setWalkFaults(&faults);
  int64_t treeSkips = -1, flatSkips = -1;
  auto tree = walkAll(scanUnit{t.root()}, &treeSkips);
  auto flat = walkAll(scanUnit{t.root(), unitFlat}, &flatSkips);
  setWalkFaults(nullptr);
  EXPECT_TRUE(tree.empty());
  EXPECT_EQ(treeSkips, 1);
  EXPECT_TRUE(flat.empty());
  EXPECT_EQ(flatSkips, 0);  // a flat unit whose own listing fails counts nothing
}

TEST(WalkFlat, TakesOnlyDirectFilesThatPassTheFilter) {
  test::TempTree t;
  t.file(L"thumbcache_32.db", "123");
  t.file(L"other.db", "1");
  t.file(L"thumbcache_sub\\thumbcache_in_sub.db", "1");
  auto visits = walkAll(scanUnit{t.root(), unitFlat, [](std::wstring_view n) { return n.substr(0, 6) == L"thumbc"; }});
  ASSERT_EQ(visits.size(), 1u);
  EXPECT_EQ(visits[0].path, t.path(L"thumbcache_32.db"));
  EXPECT_EQ(walkAll(scanUnit{t.root(), unitFlat}).size(), 2u);  // no filter: every direct file
}

TEST(WalkFile, TakesOnlyAnExistingFile) {
  test::TempTree t;
  std::wstring file = t.file(L"MEMORY.DMP", "dump");
  std::wstring folder = t.dir(L"folder.dmp");
  auto visits = walkAll(scanUnit{file, unitFile});
  ASSERT_EQ(visits.size(), 1u);
  EXPECT_EQ(visits[0].size, 4);
  EXPECT_TRUE(unitExists(scanUnit{file, unitFile}));
  EXPECT_TRUE(walkAll(scanUnit{folder, unitFile}).empty());
  EXPECT_FALSE(unitExists(scanUnit{folder, unitFile}));
  EXPECT_TRUE(walkAll(scanUnit{t.path(L"missing.dmp"), unitFile}).empty());
  EXPECT_TRUE(unitExists(scanUnit{folder}));  // as a tree it is a folder
}

TEST(RecentGuard, HoldsBackFilesYoungerThan24HoursAndFutureOnes) {
  test::TempTree t;
  t.file(L"day_old.txt", "a", test::hoursAgo(24.01));
  t.file(L"almost_day_old.txt", "a", test::hoursAgo(23.0 + 59.0 / 60.0));
  t.file(L"future.txt", "a", test::hoursAgo(-1));
  t.file(L"fresh.txt", "a", test::hoursAgo(0.1));

  const struct {
    const char* name;
    bool settingsLoaded;
    bool guard;
    bool exempt;
    std::vector<std::wstring> taken;
  } cases[] = {
      {"guard on", true, true, false, {t.path(L"day_old.txt")}},
      {"guard off", true, false, false, {t.path(L"almost_day_old.txt"), t.path(L"day_old.txt"), t.path(L"fresh.txt"), t.path(L"future.txt")}},
      {"exempt unit", true, true, true, {t.path(L"almost_day_old.txt"), t.path(L"day_old.txt"), t.path(L"fresh.txt"), t.path(L"future.txt")}},
      {"no settings loaded", false, true, false, {t.path(L"almost_day_old.txt"), t.path(L"day_old.txt"), t.path(L"fresh.txt"), t.path(L"future.txt")}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<GuardOn> guard;
    if (c.settingsLoaded) guard = std::make_unique<GuardOn>(c.guard);
    scanUnit unit{t.root()};
    unit.exempt = c.exempt;
    EXPECT_EQ(pathsOf(walkAll(unit)), c.taken) << c.name;
  }
}

TEST(RecentGuard, BoundaryIsExactly24Hours) {
  GuardOn guard;
  EXPECT_FALSE(heldBackAsRecent(false, nowFileTime() - kTicksPerDay));
  EXPECT_TRUE(heldBackAsRecent(false, nowFileTime() - kTicksPerDay + 60 * kTicksPerSecond));
  EXPECT_TRUE(heldBackAsRecent(false, nowFileTime() + kTicksPerSecond));
  EXPECT_FALSE(heldBackAsRecent(true, nowFileTime()));
  guard.settings().RecentGuard = false;  // a switch takes effect at the next test
  EXPECT_FALSE(heldBackAsRecent(false, nowFileTime()));
}

}  // namespace
}  // namespace ravel

namespace ravel {
namespace {

// What a preview tells, as "path|action" in walk order.
std::vector<std::wstring> previewOf(const Category& c) {
  static const wchar_t* const kActions[] = {L"stage", L"remove", L"recent", L"unreadable"};
  std::vector<std::wstring> rows;
  previewFiles(c, [&](const PreviewRow& row) {
    rows.push_back(std::wstring(row.path) + L"|" + kActions[static_cast<int>(row.action)] +
                   (row.size < 0 ? L"|?" : L""));
  });
  return rows;
}

// The preview tells every file the clean would take and every entry it
// would pass over, with why; what the location's filter or the user's
// exclusions leave out is never its business, recent or not.
TEST(Preview, TellsTakenFilesAndSkipsWithTheirReasonsButNothingFilteredOut) {
  GuardOn guard;
  test::TempTree t;
  t.file(L"a.tmp");
  t.file(L"fresh.tmp", "new", test::hoursAgo(1));
  t.file(L"keep.log", "new", test::hoursAgo(1));  // refused by the filter below
  t.file(L"locked\\inner.tmp");
  t.file(L"mine\\fresh.tmp", "new", test::hoursAgo(1));  // excluded by the user
  t.file(L"unreadable.tmp");
  WalkFaults faults;
  faults.listingFails = [&](std::wstring_view folder) { return folder == t.path(L"locked"); };
  faults.metadataFails = [&](std::wstring_view entry) { return entry == t.path(L"unreadable.tmp"); };
  setWalkFaults(&faults);
  useExclusions(std::make_shared<ExclusionList>(std::vector<std::wstring>{t.path(L"mine")}));

  for (bool stage : {true, false}) {
    Category c;
    c.Stage = stage;
    c.buildUnits = [&] {
      scanUnit unit{t.root()};
      unit.keep = [](std::wstring_view path) { return !path.ends_with(L".log"); };
      return std::vector<scanUnit>{unit};
    };
    const std::wstring taken = stage ? L"|stage" : L"|remove";
    EXPECT_EQ(previewOf(c), (std::vector<std::wstring>{t.path(L"a.tmp") + taken, t.path(L"fresh.tmp") + L"|recent",
                                                       t.path(L"locked") + L"|unreadable|?",
                                                       t.path(L"unreadable.tmp") + L"|unreadable|?"}));
  }
  useExclusions(nullptr);
  setWalkFaults(nullptr);
}

// Exclusions are kept as typed and read as Windows reads paths: letter
// case and trailing backslashes do not make another exclusion, and a
// variable stands for its value when the list is used.
TEST(Exclusions, CompareAsWindowsAndExpandVariables) {
  const struct {
    const wchar_t *a, *b;
    bool same;
  } pairs[] = {
      {L"C:\\Work", L"c:\\work\\", true},
      {L"C:\\Work\\\\", L"C:\\WORK", true},
      {L"C:\\Work|*.PSD", L"c:\\work\\|*.psd", true},
      {L"C:\\Work|*.psd", L"C:\\Work", false},
      {L"C:\\Work|*.psd", L"C:\\Work|*.tmp", false},
      {L"C:\\Work", L"C:\\Work2", false},
      {L"%LOCALAPPDATA%\\npm-cache", L"%localappdata%\\NPM-CACHE\\", true},
  };
  for (const auto& p : pairs) EXPECT_EQ(sameExclusion(p.a, p.b), p.same) << narrow(p.a) << " / " << narrow(p.b);

  test::TempTree t;
  test::ScopedEnv local(L"LOCALAPPDATA", t.path(L"Local")), tool(L"RAVEL_TEST_TOOL", t.path(L"Tool"));
  test::ScopedEnv unset(L"RAVEL_TEST_UNSET", std::nullopt);
  t.file(L"Local\\npm-cache\\a.tgz", "a");
  t.file(L"Tool\\b.log", "b");
  EXPECT_EQ(expandedExclusionFolder(L"%LocalAppData%\\npm-cache"), t.path(L"Local\\npm-cache"));
  EXPECT_EQ(expandedExclusionFolder(L"C:\\100%\\x"), L"C:\\100%\\x");  // a lone % is a letter
  EXPECT_EQ(expandedExclusionFolder(L"%RAVEL_TEST_UNSET%\\x"), L"");
  EXPECT_EQ(exclusionFault(L"%LOCALAPPDATA%\\npm-cache"), ExclusionFault::none);
  EXPECT_EQ(exclusionFault(L"%RAVEL_TEST_TOOL%|*.log"), ExclusionFault::none);
  EXPECT_EQ(exclusionFault(L"%RAVEL_TEST_UNSET%\\x"), ExclusionFault::folder);
  EXPECT_EQ(exclusionFault(L"%HOMEPATH%x"), ExclusionFault::folder);  // "\\Users\\..." is no full path

  const ExclusionList list({L"%LOCALAPPDATA%\\npm-cache", L"%RAVEL_TEST_TOOL%|*.log", L"%RAVEL_TEST_UNSET%"});
  EXPECT_TRUE(list.excludesFile(t.path(L"Local\\npm-cache\\a.tgz")));
  EXPECT_TRUE(list.excludesFile(t.path(L"Tool\\b.log")));
  EXPECT_FALSE(list.excludesFile(t.path(L"Tool\\b.txt")));
  EXPECT_FALSE(list.excludesFile(t.path(L"Local\\other\\a.tgz")));
}

}  // namespace
}  // namespace ravel
