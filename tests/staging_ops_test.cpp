// Staging moves, restore and purge against the real file system, crafted
// manifests included.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/path_text.h"
#include "data/data_folder.h"
#include "engine/err_text.h"
#include "fs/file_ops.h"
#include "fs/folder_listing.h"
#include "staging/batch_paths.h"
#include "staging/recovery.h"
#include "staging/restore_skip.h"
#include "staging/staging_ops.h"
#include "tests/support/move_by_path.h"
#include "tests/support/staged_batch.h"
#include "tests/support/temp_tree.h"
#include "win/long_path.h"
#include "win/unique_handle.h"
#include "win/utf.h"

namespace ravel {
namespace {

constexpr int64_t kNanosPerDay = 86'400LL * 1'000'000'000;

FileTime modTimeOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(osPath(path).c_str(), GetFileExInfoStandard, &data)) return 0;
  return toFileTime(data.ftLastWriteTime);
}

// A folder on drive Q:, which lies on another file system than C:.
class OtherVolume {
 public:
  OtherVolume() : root_(L"Q:\\" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++counter_)) {
    test::removeTree(root_);
    ::CreateDirectoryW(root_.c_str(), nullptr);
  }
  ~OtherVolume() { test::removeTree(root_); }
  std::wstring path(std::wstring_view rel) const { return joinPath(root_, rel); }

 private:
  static inline int counter_ = 0;
  std::wstring root_;
};

TEST(Move, RenamesOnOneVolume) {
  test::TempTree t;
  const std::wstring from = t.file(L"a\\x.tmp", "content", test::longAgo());
  const std::wstring to = t.path(L"new\\chain\\00000000");
  ASSERT_FALSE(test::moveByPath(from, to));
  EXPECT_FALSE(test::pathExists(from));
  EXPECT_EQ(test::readFile(to), "content");
  EXPECT_LT(modTimeOf(to), test::hoursAgo(24));  // a rename keeps the time

  // A leftover of a failed move under the same name is replaced.
  const std::wstring next = t.file(L"a\\y.tmp", "next");
  ASSERT_FALSE(test::moveByPath(next, to));
  EXPECT_EQ(test::readFile(to), "next");

  MaybeError missing = test::moveByPath(t.path(L"a\\none"), t.path(L"b\\00000001"));
  ASSERT_TRUE(missing);
  EXPECT_NE(errorText(*missing).find(t.path(L"a\\none")), std::wstring::npos) << narrow(errorText(*missing));
}

TEST(Move, CopiesAcrossVolumes) {
  test::TempTree t;
  OtherVolume q;
  const std::wstring probe = t.file(L"probe", "p");
  ASSERT_FALSE(::MoveFileExW(probe.c_str(), q.path(L"probe").c_str(), MOVEFILE_REPLACE_EXISTING))
      << "drive Q: is not on another file system: is plant_persist.sh planted?";
  ASSERT_EQ(::GetLastError(), DWORD(ERROR_NOT_SAME_DEVICE));

  std::string big(3 * 1024 * 1024 + 17, 'z');
  const std::wstring from = t.file(L"big.bin", big, test::longAgo());
  const std::wstring to = q.path(L"staging\\b\\00000000");
  ASSERT_FALSE(test::moveByPath(from, to));
  EXPECT_FALSE(test::pathExists(from));
  EXPECT_EQ(test::readFile(to), big);
  EXPECT_GT(modTimeOf(to), test::hoursAgo(1));  // the copy is a new file

  // A read-only source goes too.
  const std::wstring readOnly = t.file(L"ro.txt", "ro");
  ::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_FALSE(test::moveByPath(readOnly, q.path(L"ro.txt")));
  EXPECT_FALSE(test::pathExists(readOnly));
  EXPECT_EQ(test::readFile(q.path(L"ro.txt")), "ro");
}

TEST(CopyVerified, FailsWhenTheSourceChangesSizeMidway) {
  const struct {
    const char* what;
    int64_t newSize;
  } cases[] = {{"grows", 5 * 1024 * 1024}, {"shrinks", 1024}};
  for (const auto& c : cases) {
    test::TempTree t;
    const std::wstring from = t.file(L"src.bin", std::string(2 * 1024 * 1024, 's'));
    const std::wstring to = t.path(L"dst\\00000000");
    ::CreateDirectoryW(t.path(L"dst").c_str(), nullptr);
    UniqueFile source(::CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(source);
    auto resize = [&] {
      UniqueFile writer(::CreateFileW(from.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
      LARGE_INTEGER at{};
      at.QuadPart = c.newSize;
      ::SetFilePointerEx(writer.get(), at, nullptr, FILE_BEGIN);
      ::SetEndOfFile(writer.get());
    };
    HeldFolder dst;
    ASSERT_FALSE(HeldFolder::open(t.path(L"dst"), dst));
    UniqueFile copy;
    ASSERT_FALSE(dst.createFile(L"00000000", /*replace=*/true, copy));
    MaybeError e = copyVerified(source.get(), from, copy, to, resize);
    copy.reset();
    ASSERT_TRUE(e) << c.what;
    EXPECT_EQ(e->kind, ErrorKind::sizeMismatch) << c.what;
    EXPECT_EQ(errorText(*e), L"copy " + from + L": 复制的大小与原文件不符") << c.what;
    EXPECT_FALSE(test::pathExists(to)) << c.what;
    EXPECT_TRUE(test::pathExists(from)) << c.what;
  }
}

TEST(CopyVerified, NeverReplacesWhenAskedNotTo) {
  test::TempTree t;
  const std::wstring from = t.file(L"src", "new");
  const std::wstring to = t.file(L"dst", "occupant");
  UniqueFile source(::CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  HeldFolder folder;
  ASSERT_FALSE(HeldFolder::open(t.root(), folder));
  UniqueFile copy;
  EXPECT_TRUE(folder.createFile(L"dst", /*replace=*/false, copy));
  EXPECT_EQ(test::readFile(to), "occupant");
  ASSERT_FALSE(folder.createFile(L"dst", /*replace=*/true, copy));
  EXPECT_FALSE(copyVerified(source.get(), from, copy, to));
  copy.reset();
  EXPECT_EQ(test::readFile(to), "new");
  EXPECT_EQ(test::readFile(from), "new");
}

// A saved batch of one entry whose staged file holds `content`, as if it
// had been taken from `orig`.
batchManifest oneStagedFile(const std::wstring& id, const std::wstring& orig, std::string_view content) {
  batchManifest m;
  m.ID = id;
  m.CreatedAt = nowLocal();
  test::writeFile(stagedPathFor(id, 0), content);
  m.Entries.push_back({orig, stagedPathFor(id, 0), static_cast<int64_t>(content.size())});
  EXPECT_FALSE(saveManifest(m));
  return m;
}

// A data folder in a temporary tree, and batches staged into it.
class Staging : public ::testing::Test {
 protected:
  test::TempTree tree;      // the originals, in the user's temporary folder
  test::TempTree dataTree;  // the data folder, beside it
  test::ScopedEnv local{L"LOCALAPPDATA", dataTree.path(L"appdata")};
  test::ScopedEnv temp{L"TEMP", tree.root()};

  // Stages each original (creating it with the content given) into batch id.
  batchManifest stage(const std::wstring& id, const std::vector<std::pair<std::wstring, std::string>>& files,
                      const char* createdAt = "2026-12-15T10:20:30+08:00") {
    return test::stageBatch(id, createdAt, files);
  }
};

TEST_F(Staging, RestoreNeverOverwritesAndRetriesOnlyWhatItKept) {
  batchManifest m = stage(L"b1", {{tree.path(L"orig\\plain.txt"), "plain"},
                                  {tree.path(L"orig\\taken.txt"), "staged copy"},
                                  {tree.path(L"orig\\gone\\deeper\\chain.txt"), "chain"},
                                  {tree.path(L"orig\\lost\\lost.txt"), "lost"}});
  test::writeFile(tree.path(L"orig\\taken.txt"), "newcomer");
  test::removeTree(tree.path(L"orig\\gone"));
  test::removeTree(tree.path(L"orig\\lost"));
  ASSERT_TRUE(::DeleteFileW(m.Entries[3].Staged.c_str()));

  const std::vector<batchEntry> entries = m.Entries;
  RestoreCounts counts = restoreBatch(m);
  EXPECT_EQ(counts.restored, 2);
  EXPECT_EQ(counts.skipped, 2);
  EXPECT_EQ(test::readFile(tree.path(L"orig\\plain.txt")), "plain");
  EXPECT_EQ(test::readFile(tree.path(L"orig\\gone\\deeper\\chain.txt")), "chain");
  EXPECT_EQ(test::readFile(tree.path(L"orig\\taken.txt")), "newcomer");
  EXPECT_EQ(test::readFile(entries[1].Staged), "staged copy");
  EXPECT_FALSE(test::pathExists(tree.path(L"orig\\lost")));  // no folder is made for a staged file that is gone
  ASSERT_EQ(m.Entries.size(), 2u);
  EXPECT_EQ(m.Entries[0].Orig, entries[1].Orig);
  EXPECT_EQ(m.Entries[1].Orig, entries[3].Orig);
  EXPECT_EQ(test::readFile(manifestPath(L"b1")), manifestJson(m));

  // Again: only the kept entries are tried; the lost one stays lost.
  ASSERT_TRUE(::DeleteFileW(tree.path(L"orig\\taken.txt").c_str()));
  std::vector<batchManifest> listed = loadManifests();
  ASSERT_EQ(listed.size(), 1u);
  counts = restoreBatch(listed[0]);
  EXPECT_EQ(counts.restored, 1);
  EXPECT_EQ(counts.skipped, 1);
  EXPECT_EQ(test::readFile(tree.path(L"orig\\taken.txt")), "staged copy");
  ASSERT_EQ(listed[0].Entries.size(), 1u);
  EXPECT_EQ(listed[0].Entries[0].Orig, entries[3].Orig);
  EXPECT_TRUE(test::pathExists(batchStagingDir(L"b1")));
}

TEST_F(Staging, FullRestoreLeavesNothingBehind) {
  batchManifest m = stage(L"b2", {{tree.path(L"o\\a.txt"), "a"}, {tree.path(L"o\\b.txt"), "b"}});
  RestoreCounts counts = restoreBatch(m);
  EXPECT_EQ(counts.restored, 2);
  EXPECT_EQ(counts.skipped, 0);
  EXPECT_TRUE(m.Entries.empty());
  EXPECT_FALSE(test::pathExists(batchStagingDir(L"b2")));
  EXPECT_FALSE(test::pathExists(manifestPath(L"b2")));
  EXPECT_TRUE(loadManifests().empty());
}

// Some of a batch's files put back: only those move, the batch keeps the
// rest in its manifest, and a later restore or purge finds them there.
TEST_F(Staging, APartialRestoreMovesOnlyTheChosenFilesAndKeepsTheRest) {
  batchManifest m = stage(L"b5", {{tree.path(L"o\\a.txt"), "a"},
                                  {tree.path(L"o\\b.txt"), "bb"},
                                  {tree.path(L"o\\c.txt"), "ccc"}});
  const std::vector<batchEntry> entries = m.Entries;
  const std::wstring wanted[] = {entries[0].Staged, entries[2].Staged};
  RestoreCounts counts = restoreBatch(m, [&](const batchEntry& e) {
    return std::find(std::begin(wanted), std::end(wanted), e.Staged) != std::end(wanted);
  });
  EXPECT_EQ(counts.restored, 2);
  EXPECT_EQ(counts.skipped, 0);
  EXPECT_EQ(test::readFile(tree.path(L"o\\a.txt")), "a");
  EXPECT_EQ(test::readFile(tree.path(L"o\\c.txt")), "ccc");
  EXPECT_FALSE(test::pathExists(tree.path(L"o\\b.txt")));
  EXPECT_EQ(test::readFile(entries[1].Staged), "bb");

  std::vector<batchManifest> listed = loadManifests();
  ASSERT_EQ(listed.size(), 1u);
  ASSERT_EQ(listed[0].Entries.size(), 1u);
  EXPECT_EQ(listed[0].Entries[0].Orig, entries[1].Orig);
  EXPECT_EQ(listed[0].totalSize(), 2);

  // A chosen file that cannot go back is counted as skipped and stays.
  test::writeFile(tree.path(L"o\\b.txt"), "newcomer");
  counts = restoreBatch(listed[0], [](const batchEntry&) { return true; });
  EXPECT_EQ(counts.restored, 0);
  EXPECT_EQ(counts.skippedBecause(RestoreSkip::occupied), 1);
  EXPECT_EQ(loadManifests().at(0).Entries.size(), 1u);
  EXPECT_EQ(restoreBatch(listed[0], [](const batchEntry&) { return false; }).skipped, 0);
  EXPECT_EQ(purgeBatch(listed[0]).removed, 1);
  EXPECT_FALSE(test::pathExists(batchStagingDir(L"b5")));
}

// A file in the staging folder that the manifest does not list (a copy a
// crash left, a file of an older version) survives a restore and a purge
// of its batch, and the next load offers it as a batch of its own whose
// restore puts it into the data folder's "recovered" folder.
TEST_F(Staging, UnlistedStagedFilesAreKeptAndOffered) {
  batchManifest restored = stage(L"b2", {{tree.path(L"o\\a.txt"), "a"}});
  batchManifest purged = stage(L"b4", {{tree.path(L"o\\b.txt"), "b"}});
  const std::wstring leftovers[] = {joinPath(batchStagingDir(L"b2"), L"00000007"),
                                    joinPath(batchStagingDir(L"b4"), L"00000003")};
  for (const std::wstring& l : leftovers) test::writeFile(l, "leftover");
  EXPECT_EQ(restoreBatch(restored).restored, 1);
  EXPECT_EQ(purgeBatch(purged).removed, 1);
  for (const std::wstring& l : leftovers) EXPECT_EQ(test::readFile(l), "leftover") << narrow(l);
  EXPECT_FALSE(test::pathExists(manifestPath(L"b2")));

  std::vector<batchManifest> listed = loadManifests();
  ASSERT_EQ(listed.size(), 2u);
  for (batchManifest& b : listed) {
    ASSERT_EQ(b.Entries.size(), 1u) << narrow(b.ID);
    EXPECT_EQ(b.Entries[0].Orig, recoveredOrigFor(b.ID, b.Entries[0].Staged.substr(b.Entries[0].Staged.size() - 8)));
    EXPECT_EQ(b.Entries[0].Size, 8);
    EXPECT_TRUE(b.hasTime());
  }
  batchManifest& first = listed[0];
  const std::wstring name = first.Entries[0].Staged.substr(first.Entries[0].Staged.size() - 8);
  EXPECT_EQ(restoreBatch(first).restored, 1);
  EXPECT_EQ(test::readFile(recoveredOrigFor(first.ID, name)), "leftover");
}

TEST_F(Staging, RestoresAcrossVolumes) {
  OtherVolume q;
  test::ScopedEnv farTemp(L"TEMP", q.path(L""));
  batchManifest m = stage(L"b3", {{q.path(L"far\\file.bin"), std::string(100000, 'f')}});
  EXPECT_FALSE(test::pathExists(q.path(L"far\\file.bin")));
  test::removeTree(q.path(L"far"));
  RestoreCounts counts = restoreBatch(m);
  EXPECT_EQ(counts.restored, 1);
  EXPECT_EQ(test::readFile(q.path(L"far\\file.bin")), std::string(100000, 'f'));
  EXPECT_FALSE(test::pathExists(batchStagingDir(L"b3")));
}

TEST_F(Staging, PurgeRemovesWhatIsLeftAndToleratesWhatIsGone) {
  batchManifest m = stage(L"b4", {{tree.path(L"o\\a.txt"), "a"}, {tree.path(L"o\\b.txt"), "b"}});
  ASSERT_TRUE(::DeleteFileW(m.Entries[0].Staged.c_str()));
  ::SetFileAttributesW(m.Entries[1].Staged.c_str(), FILE_ATTRIBUTE_READONLY);
  PurgeResult result = purgeBatch(m);
  EXPECT_EQ(result.removed, 2);
  EXPECT_TRUE(result.stayed.empty());
  EXPECT_FALSE(test::pathExists(batchStagingDir(L"b4")));
  EXPECT_FALSE(test::pathExists(manifestPath(L"b4")));
  purgeBatch(m);  // a second purge finds nothing and does no harm
  EXPECT_TRUE(test::pathExists(stagingRoot()));
}

TEST_F(Staging, PurgesBatchesOlderThanSevenDaysExactly) {
  const LocalTime now = *parseRfc3339("2026-12-22T10:20:30.5+08:00");
  const LocalTime cutoff{now.utcNanos - 7 * kNanosPerDay, 480};
  struct Case {
    const wchar_t* id;
    int64_t createdAt;
    bool purged;
  } cases[] = {
      {L"at-cutoff", cutoff.utcNanos, false},
      {L"one-ns-older", cutoff.utcNanos - 1, true},
      {L"month-old", cutoff.utcNanos - 30 * kNanosPerDay, true},
      {L"in-future", now.utcNanos + kNanosPerDay, false},
  };
  for (const Case& c : cases) {
    batchManifest m = stage(c.id, {{tree.path(std::wstring(L"o\\") + c.id), "x"}});
    m.CreatedAt = LocalTime{c.createdAt, 0};
    ASSERT_FALSE(saveManifest(m));
  }
  EXPECT_EQ(purgeOldBatches(now), 2);
  for (const Case& c : cases) {
    EXPECT_EQ(test::pathExists(manifestPath(c.id)), !c.purged) << narrow(c.id);
    EXPECT_EQ(test::pathExists(batchStagingDir(c.id)), !c.purged) << narrow(c.id);
  }
  // The future batch goes once 7 days have passed since its own time.
  EXPECT_EQ(purgeOldBatches(LocalTime{now.utcNanos + 8 * kNanosPerDay, 0}), 1);
  EXPECT_EQ(purgeOldBatches(LocalTime{now.utcNanos + 9 * kNanosPerDay, 0}), 1);
}

TEST_F(Staging, CraftedStagedPathsAreNeverTouched) {
  const std::wstring victim = tree.file(L"victim\\system.dll", "victim");
  batchManifest other = stage(L"other", {{tree.path(L"o\\other.txt"), "other batch"}});
  const std::wstring ownFolder = batchStagingDir(L"evil");
  const std::wstring strays[] = {joinPath(ownFolder, L"00000001.txt"), joinPath(ownFolder, L"0000002"),
                                 joinPath(ownFolder, L"sub\\00000003")};
  for (const std::wstring& s : strays) test::writeFile(s, "stray");

  batchManifest evil;
  evil.ID = L"evil";
  evil.CreatedAt = nowLocal();
  const std::wstring stagedPaths[] = {victim, other.Entries[0].Staged, strays[0], strays[1], strays[2],
                                      joinPath(ownFolder, L"..\\other\\00000000"), L"relative\\00000000"};
  int n = 0;
  for (const std::wstring& s : stagedPaths)
    evil.Entries.push_back({tree.path(L"restored\\" + std::to_wstring(n++)), s, 1});
  ASSERT_FALSE(saveManifest(evil));

  batchManifest copy = evil;
  RestoreCounts counts = restoreBatch(copy);
  EXPECT_EQ(counts.restored, 0);
  EXPECT_EQ(counts.skipped, static_cast<int64_t>(std::size(stagedPaths)));
  EXPECT_EQ(copy.Entries.size(), std::size(stagedPaths));
  EXPECT_FALSE(test::pathExists(tree.path(L"restored")));

  purgeBatch(evil);
  EXPECT_EQ(test::readFile(victim), "victim");
  EXPECT_EQ(test::readFile(other.Entries[0].Staged), "other batch");
  for (const std::wstring& s : strays) EXPECT_TRUE(test::pathExists(s)) << narrow(s);  // listed by no one: kept
  EXPECT_FALSE(test::pathExists(manifestPath(L"evil")));
}

TEST_F(Staging, CraftedOriginalsAreKeptAsSkipped) {
  const std::wstring origs[] = {L"relative\\x.txt", tree.path(L"a\\..\\..\\escape.txt"), tree.path(L"a\\.\\dot.txt"),
                                L"\\\\?\\" + tree.path(L"device.txt"), tree.path(L"ads.txt:stream"), L"C:"};
  batchManifest m;
  m.ID = L"b5";
  m.CreatedAt = nowLocal();
  for (const std::wstring& o : origs) {
    const std::wstring staged = stagedPathFor(L"b5", static_cast<int64_t>(m.Entries.size()));
    test::writeFile(staged, "staged");
    m.Entries.push_back({o, staged, 6});
  }
  ASSERT_FALSE(saveManifest(m));
  RestoreCounts counts = restoreBatch(m);
  EXPECT_EQ(counts.restored, 0);
  EXPECT_EQ(counts.skipped, static_cast<int64_t>(std::size(origs)));
  for (const batchEntry& e : m.Entries) EXPECT_EQ(test::readFile(e.Staged), "staged") << narrow(e.Orig);
  EXPECT_FALSE(test::pathExists(tree.path(L"..\\escape.txt")));
}

TEST_F(Staging, BatchesWithoutAPlainIdAreLeftAlone) {
  const std::wstring victim = tree.file(L"appdata\\victim\\00000000", "victim");
  batchManifest m;
  m.ID = L"..\\..\\victim";
  m.CreatedAt = nowLocal();
  m.Entries.push_back({tree.path(L"o\\x"), victim, 6});
  EXPECT_TRUE(saveManifest(m));
  purgeBatch(m);
  RestoreCounts counts = restoreBatch(m);
  EXPECT_EQ(counts.skipped, 1);
  EXPECT_EQ(test::readFile(victim), "victim");
  EXPECT_FALSE(test::pathExists(tree.path(L"o\\x")));
}

// Where a restore may write beyond the locations cleaned now: anywhere in
// the user's profile folder (a removed browser profile, a TEMP since
// changed), and never anywhere else.
TEST_F(Staging, RestoresIntoTheProfileButNowhereOutsideIt) {
  struct Case {
    const char* name;
    std::wstring profile;  // USERPROFILE for the restore
    std::wstring orig;
    bool restored;
  };
  test::ScopedEnv temp(L"TEMP", tree.path(L"Temp"));  // not the tree that holds the profile
  const std::wstring home = tree.path(L"home");
  test::makeDirs(home);
  const Case cases[] = {
      {"a removed profile subfolder is made again", home, home + L"\\AppData\\Local\\Removed\\Profile 3\\Cache\\f_0001", true},
      {"outside the profile and every location", home, dataTree.path(L"elsewhere\\deep\\x.txt"), false},
      {"the data folder inside the profile", dataTree.root(), dataTree.path(L"appdata\\Ravelmoss\\new\\planted.json"), false},
      {"a profile that is a drive root bounds nothing", L"C:\\", dataTree.path(L"elsewhere\\root.txt"), false},
      {"a profile in the Windows folder bounds nothing", L"C:\\windows", L"C:\\windows\\ravel-planted\\x.dll", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScopedEnv profile(L"USERPROFILE", c.profile);
    batchManifest m = oneStagedFile(L"profile", c.orig, "payload");
    const RestoreCounts counts = restoreBatch(m);
    if (c.restored) {
      EXPECT_EQ(counts.restored, 1) << narrow(restoreSkipsText(counts));
      EXPECT_EQ(test::readFile(c.orig), "payload");
    } else {
      EXPECT_EQ(counts.skippedBecause(RestoreSkip::notRestorable), 1) << narrow(restoreSkipsText(counts));
      EXPECT_FALSE(test::pathExists(c.orig));
      EXPECT_FALSE(test::pathExists(parentPath(c.orig))) << "no folder is made where nothing may go";
      purgeBatch(m);
    }
  }
}

// Links planted by plant_persist.sh below C:\ravel-persist.
class PlantedLinks : public ::testing::Test {
 protected:
  const std::wstring base = L"C:\\ravel-persist";
  test::ScopedEnv local{L"LOCALAPPDATA", base + L"\\appdata"};
  std::wstring outside(std::wstring_view rel) const { return joinPath(base + L"\\outside", rel); }
  void expectOutsideIntact() const {
    EXPECT_EQ(test::readFile(outside(L"precious.txt")), "precious");
    EXPECT_EQ(test::readFile(outside(L"00000000")), "precious too");
    EXPECT_EQ(test::readFile(outside(L"deep\\keep.txt")), "deep");
  }
};

TEST_F(PlantedLinks, ABatchFolderThatIsALinkIsNotFollowed) {
  test::ScopedEnv temp(L"TEMP", base + L"\\restored");
  ASSERT_TRUE(test::pathExists(outside(L"00000000"))) << "plant_persist.sh has not run";
  batchManifest m;
  m.ID = L"dirlink";
  m.CreatedAt = nowLocal();
  m.Entries.push_back({base + L"\\restored\\a.txt", stagedPathFor(L"dirlink", 0), 12});
  RestoreCounts counts = restoreBatch(m);
  EXPECT_EQ(counts.skipped, 1);
  EXPECT_FALSE(test::pathExists(base + L"\\restored\\a.txt"));
  purgeBatch(m);
  expectOutsideIntact();
}

TEST_F(PlantedLinks, AStagedFileThatIsALinkIsNotFollowed) {
  batchManifest m;
  m.ID = L"filelink";
  m.CreatedAt = nowLocal();
  OtherVolume q;  // a copy would read the link's target
  test::ScopedEnv temp(L"TEMP", q.path(L""));
  m.Entries.push_back({q.path(L"copied.txt"), stagedPathFor(L"filelink", 0), 8});
  RestoreCounts counts = restoreBatch(m);
  EXPECT_EQ(counts.skipped, 1);
  EXPECT_FALSE(test::pathExists(q.path(L"copied.txt")));
  purgeBatch(m);
  expectOutsideIntact();
}

TEST_F(PlantedLinks, RestoreDoesNotWriteThroughALinkedFolder) {
  test::TempTree t;
  test::ScopedEnv data(L"LOCALAPPDATA", t.path(L"appdata"));
  test::ScopedEnv temp(L"TEMP", base + L"\\restore-target");
  batchManifest m;
  m.ID = L"b6";
  m.CreatedAt = nowLocal();
  const std::wstring staged = stagedPathFor(L"b6", 0);
  test::writeFile(staged, "payload");
  m.Entries.push_back({base + L"\\restore-target\\linked\\planted.dll", staged, 7});
  m.Entries.push_back({base + L"\\restore-target\\linked\\new\\planted.dll", staged, 7});
  RestoreCounts counts = restoreBatch(m);
  EXPECT_EQ(counts.skipped, 2);
  EXPECT_FALSE(test::pathExists(outside(L"planted.dll")));
  EXPECT_FALSE(test::pathExists(outside(L"new")));
  EXPECT_EQ(test::readFile(staged), "payload");
}

// A refusal the file system here cannot be made to give (running as root,
// Wine grants every access) is counted by the failure's kind and code.
TEST(RestoreSkips, FailuresCountUnderTheReasonTheyStandFor) {
  const std::pair<Error, RestoreSkip> cases[] = {
      {fileError(L"move", L"C:\\x", ERROR_ACCESS_DENIED), RestoreSkip::denied},
      {fileError(L"move", L"C:\\x", ERROR_SHARING_VIOLATION), RestoreSkip::inUse},
      {fileError(L"move", L"C:\\x", ERROR_FILE_EXISTS), RestoreSkip::occupied},
      {programError(L"open", L"C:\\x", ErrorKind::leadsElsewhere, ERROR_CANT_ACCESS_FILE), RestoreSkip::redirected},
      {programError(L"open", L"C:\\x", ErrorKind::isLink, ERROR_CANT_ACCESS_FILE), RestoreSkip::redirected},
      {fileError(L"write", L"C:\\x", ERROR_DISK_FULL), RestoreSkip::other},
      {programError(L"copy", L"C:\\x", ErrorKind::sizeMismatch, ERROR_INVALID_DATA), RestoreSkip::other},
  };
  for (const auto& [error, why] : cases) EXPECT_EQ(restoreSkipFor(error), why) << narrow(errorText(error));
}

// Each reason a restore skips an entry for is counted on its own.
TEST_F(PlantedLinks, EverySkippedEntryIsCountedUnderItsReason) {
  test::TempTree t;
  test::ScopedEnv data(L"LOCALAPPDATA", t.path(L"appdata"));
  test::ScopedEnv temp(L"TEMP", t.path(L"Temp"));
  test::ScopedEnv profile(L"USERPROFILE", t.path(L"home"));
  struct Case {
    std::wstring orig;
    RestoreSkip why;
  };
  const Case cases[] = {
      {t.path(L"Temp\\taken1.txt"), RestoreSkip::occupied},
      {t.path(L"Temp\\sub\\taken2.txt"), RestoreSkip::occupied},
      {t.path(L"Temp\\lost.txt"), RestoreSkip::stagedMissing},
      {base + L"\\nowhere\\x.txt", RestoreSkip::notRestorable},
      {base + L"\\restore-target\\linked\\planted.dll", RestoreSkip::redirected},
      {t.path(L"Temp\\held.txt"), RestoreSkip::inUse},
  };
  batchManifest m;
  m.ID = L"skips";
  m.CreatedAt = nowLocal();
  for (const Case& c : cases) {
    const std::wstring staged = stagedPathFor(m.ID, static_cast<int64_t>(m.Entries.size()));
    if (c.why != RestoreSkip::stagedMissing) test::writeFile(staged, "staged");
    m.Entries.push_back({c.orig, staged, 6});
  }
  ASSERT_FALSE(saveManifest(m));
  test::writeFile(cases[0].orig, "newcomer");
  test::writeFile(cases[1].orig, "newcomer");
  UniqueFile held(::CreateFileW(m.Entries[5].Staged.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held);

  const RestoreCounts counts = restoreBatch(m);
  EXPECT_EQ(counts.restored, 0);
  EXPECT_EQ(counts.skipped, static_cast<int64_t>(std::size(cases)));
  for (size_t why = 0; why < kRestoreSkipKinds; ++why) {
    int64_t expected = 0;
    for (const Case& c : cases) expected += static_cast<size_t>(c.why) == why;
    EXPECT_EQ(counts.skippedFor[why], expected) << narrow(restoreSkipText(static_cast<RestoreSkip>(why)));
  }
  EXPECT_EQ(m.Entries.size(), std::size(cases));
  EXPECT_EQ(test::readFile(cases[0].orig), "newcomer");
  EXPECT_FALSE(test::pathExists(base + L"\\nowhere"));
  EXPECT_FALSE(test::pathExists(outside(L"planted.dll")));
  held.reset();
  purgeBatch(m);
  expectOutsideIntact();
}

// A cleaned TEMP that the user moved elsewhere, leaving a link at its old
// place, takes its files back where it is now; a link into the Windows
// folder leads nowhere a restore may write.
TEST_F(PlantedLinks, AFolderMovedBehindALinkTakesItsFilesBack) {
  test::TempTree t;
  test::ScopedEnv data(L"LOCALAPPDATA", t.path(L"appdata"));
  const std::wstring moved = base + L"\\relocated\\moved\\Temp";
  ASSERT_TRUE(test::pathExists(moved)) << "plant_persist.sh has not run";
  test::removeTree(moved + L"\\sub");
  ::DeleteFileW((moved + L"\\a.txt").c_str());
  const struct {
    std::wstring temp, orig, landsAt;
  } cases[] = {
      {base + L"\\relocated\\Temp", base + L"\\relocated\\Temp\\a.txt", moved + L"\\a.txt"},
      {base + L"\\relocated\\Temp", base + L"\\relocated\\Temp\\sub\\deeper\\b.txt", moved + L"\\sub\\deeper\\b.txt"},
      {base + L"\\temp-to-windows", base + L"\\temp-to-windows\\ravel-planted.dll", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(narrow(c.orig));
    test::ScopedEnv temp(L"TEMP", c.temp);
    batchManifest m = oneStagedFile(L"moved", c.orig, "came back");
    const RestoreCounts counts = restoreBatch(m);
    if (!c.landsAt.empty()) {
      EXPECT_EQ(counts.restored, 1) << narrow(restoreSkipsText(counts));
      EXPECT_EQ(test::readFile(c.landsAt), "came back");
    } else {
      EXPECT_EQ(counts.skippedBecause(RestoreSkip::redirected), 1) << narrow(restoreSkipsText(counts));
      EXPECT_FALSE(test::pathExists(L"C:\\windows\\ravel-planted.dll"));
      purgeBatch(m);
    }
  }
}

// Files a recovery found with no record of their place go back to the
// data folder's "recovered" folder, also when the data folder is reached
// through a link.
TEST_F(PlantedLinks, RecoveredFilesComeBackThroughALinkedDataFolder) {
  const std::wstring real = base + L"\\real-appdata";
  ASSERT_TRUE(test::pathExists(real)) << "plant_persist.sh has not run";
  test::ScopedEnv local(L"LOCALAPPDATA", base + L"\\linked-appdata");
  batchManifest m = oneStagedFile(L"20261215-102030", recoveredOrigFor(L"20261215-102030", L"00000000"), "found");
  const RestoreCounts counts = restoreBatch(m);
  EXPECT_EQ(counts.restored, 1) << narrow(restoreSkipsText(counts));
  EXPECT_EQ(test::readFile(real + L"\\Ravelmoss\\recovered\\20261215-102030\\00000000"), "found");
  test::removeTree(real + L"\\Ravelmoss");
}

}  // namespace
}  // namespace ravel
