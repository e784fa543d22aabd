// The link-safe file layer on its own: what counts as a link, path folding
// and containment, and the held folder's relative operations against the
// real file system.
#include <gtest/gtest.h>

#include <windows.h>

#include "fs/canonical_path.h"
#include "fs/file_ops.h"
#include "fs/file_query.h"
#include "fs/folder_chain.h"
#include "fs/held_folder.h"
#include "fs/whole_file.h"
#include "tests/support/temp_tree.h"
#include "win/utf.h"

namespace ravel {
namespace {

TEST(NameRedirect, OnlyLinksJunctionsAndMountPointsRedirect) {
  const struct {
    DWORD attributes;
    DWORD tag;
    bool redirects;
  } cases[] = {
      {FILE_ATTRIBUTE_DIRECTORY, 0, false},
      {FILE_ATTRIBUTE_NORMAL, 0, false},
      {FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_MOUNT_POINT, true},
      {FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK, true},
      {FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, 0, true},  // a Unix link under Wine
      {FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, 0x9000601AL, false},  // a cloud placeholder folder
      {FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_DEDUP, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isNameRedirect(c.attributes, c.tag), c.redirects) << std::hex << c.attributes << " " << c.tag;
}

TEST(FoldedPath, DotsAndDoubledSeparatorsFoldWithoutClimbingAboveTheVolume) {
  const struct {
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {
      {L"C:\\a\\.\\b\\..\\c\\\\d\\", L"C:\\a\\c\\d"}, {L"C:/a/b", L"C:\\a\\b"},
      {L"C:\\..\\..\\x", L"C:\\x"},                  {L"C:\\", L"C:\\"},
      {L"\\\\srv\\share\\a\\..\\b", L"\\\\srv\\share\\b"}, {L"a\\b", L""},
      {L"C:a", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(foldedPath(c.in), c.out) << narrow(c.in);
}

TEST(SameOrBelow, ComparesWholeElementsRegardlessOfCase) {
  EXPECT_TRUE(isSameOrBelow(L"C:\\Windows\\System32", L"c:\\windows"));
  EXPECT_TRUE(isSameOrBelow(L"C:\\Windows", L"C:\\Windows\\"));
  EXPECT_TRUE(isSameOrBelow(L"C:\\x", L"C:\\"));
  EXPECT_FALSE(isSameOrBelow(L"C:\\WindowsApps", L"C:\\Windows"));
  EXPECT_FALSE(isSameOrBelow(L"C:\\Win", L"C:\\Windows"));
}

TEST(HeldFolder, OpensADriveRootAndRefusesWhatIsNoFolder) {
  HeldFolder root;
  EXPECT_FALSE(HeldFolder::open(L"C:\\", root));
  EXPECT_EQ(probePath(L"C:\\"), PathKind::folder);
  test::TempTree t;
  const std::wstring file = t.file(L"f.txt", "f");
  EXPECT_EQ(probePath(file), PathKind::file);
  EXPECT_EQ(probePath(t.path(L"missing\\x")), PathKind::nothing);
  HeldFolder notAFolder;
  EXPECT_TRUE(HeldFolder::open(file, notAFolder));
}

TEST(HeldFolder, ActsOnlyRelativeToTheFolderItHolds) {
  test::TempTree t;
  t.file(L"held\\a.txt", "a");
  t.dir(L"held\\empty");
  t.file(L"held\\full\\x", "x");
  HeldFolder held;
  ASSERT_FALSE(HeldFolder::open(t.path(L"held"), held));

  // Held without delete sharing: it cannot be moved away.
  EXPECT_FALSE(::MoveFileExW(t.path(L"held").c_str(), t.path(L"moved").c_str(), 0));

  // Names that would leave the folder are refused before any open.
  UniqueFile f;
  for (const wchar_t* name : {L"..", L".", L"full\\x", L"", L"..\\held\\a.txt"})
    EXPECT_TRUE(held.openEntry(name, FILE_READ_ATTRIBUTES, f)) << narrow(name);

  // Rename within, create without replacing, remove only an empty folder.
  ASSERT_FALSE(held.openEntry(L"a.txt", DELETE, f));
  ASSERT_FALSE(held.moveHere(f.get(), t.path(L"held\\a.txt"), L"b.txt", /*replace=*/false));
  f.reset();
  EXPECT_EQ(test::readFile(t.path(L"held\\b.txt")), "a");
  EXPECT_TRUE(held.createFile(L"b.txt", /*replace=*/false, f));
  EXPECT_EQ(test::readFile(t.path(L"held\\b.txt")), "a");
  EXPECT_FALSE(held.removeEmptyChild(L"full"));
  EXPECT_TRUE(held.removeEmptyChild(L"empty"));
  EXPECT_FALSE(test::pathExists(t.path(L"held\\empty")));

  // A whole-file write leaves no temporary file behind.
  ASSERT_FALSE(writeWholeFile(held, L"w.json", "{}"));
  EXPECT_EQ(test::readFile(t.path(L"held\\w.json")), "{}");

  // A new child folder is made once; a second caller learns it exists.
  HeldFolder made;
  ASSERT_FALSE(held.createChild(L"new", made));
  const MaybeError twice = held.createChild(L"new", made);
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->code, DWORD(ERROR_ALREADY_EXISTS));

  // By name: rename without replacing, delete as itself (read-only too).
  t.file(L"held\\c.txt", "c");
  EXPECT_TRUE(held.renameEntry(L"c.txt", L"b.txt", /*replace=*/false));
  ASSERT_FALSE(held.renameEntry(L"c.txt", L"c.bad", /*replace=*/false));
  EXPECT_EQ(test::readFile(t.path(L"held\\c.bad")), "c");
  ::SetFileAttributesW(t.path(L"held\\c.bad").c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_FALSE(held.removeEntry(L"c.bad"));
  EXPECT_FALSE(test::pathExists(t.path(L"held\\c.bad")));

  // A file held without sharing is in use for every other open, and one
  // open for reading keeps writers out.
  UniqueFile alone;
  ASSERT_FALSE(held.createFile(L"alone", HeldFolder::NewFile{.deleteOnClose = true}, alone));
  const MaybeError inUse = held.openEntry(L"alone", FILE_READ_DATA, f);
  ASSERT_TRUE(inUse);
  EXPECT_EQ(inUse->code, DWORD(ERROR_SHARING_VIOLATION));
  alone.reset();
  EXPECT_FALSE(test::pathExists(t.path(L"held\\alone")));
  UniqueFile reading;
  ASSERT_FALSE(held.openForReading(L"w.json", reading));
  EXPECT_TRUE(held.openEntry(L"w.json", FILE_WRITE_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, f));
}

TEST(FolderChain, ReachesAndMakesFoldersPast260Characters) {
  test::TempTree t;
  HeldFolder top;
  ASSERT_FALSE(HeldFolder::open(t.root(), top));
  const std::wstring deep = std::wstring(120, L'a') + L"\\" + std::wstring(120, L'b') + L"\\" + std::wstring(120, L'c');
  FolderChain chain(top);
  const HeldFolder* folder = nullptr;
  EXPECT_TRUE(chain.reach(deep, /*create=*/false, folder));
  ASSERT_FALSE(chain.reach(deep, /*create=*/true, folder));
  UniqueFile f;
  ASSERT_FALSE(folder->createFile(L"deep.txt", false, f));
  f.reset();
  EXPECT_TRUE(test::pathExists(t.path(deep + L"\\deep.txt")));
}

TEST(FileQuery, TellsFoldersFromFiles) {
  test::TempTree t;
  std::wstring f = t.file(L"a.txt");
  EXPECT_TRUE(dirExists(t.root()));
  EXPECT_FALSE(fileExists(t.root()));
  EXPECT_TRUE(fileExists(f));
  EXPECT_FALSE(dirExists(f));
  EXPECT_FALSE(fileExists(t.path(L"missing")));
  EXPECT_FALSE(dirExists(L""));
  // A path beyond 260 characters is still seen.
  std::wstring deep = t.root();
  while (deep.size() < 300) deep += L"\\abcdefghijklmnopqrstuvwxyz";
  test::writeFile(deep + L"\\long.txt", "x");
  EXPECT_TRUE(dirExists(deep));
  EXPECT_TRUE(fileExists(deep + L"\\long.txt"));
}

// The deepest folder that exists, resolved, and the rest below it to be
// reached; the volume root when nothing below it exists.
TEST(FolderChain, OpensTheDeepestFolderThatExists) {
  test::TempTree t;
  t.dir(L"a\\b");
  const struct {
    std::wstring path;
    std::wstring base;
    std::wstring rest;
  } cases[] = {
      {t.path(L"a\\b"), t.path(L"a\\b"), L""},
      {t.path(L"a\\b\\c\\d"), t.path(L"a\\b"), L"c\\d"},
      {t.path(L"x"), t.root(), L"x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(narrow(c.path));
    HeldFolder base;
    std::wstring rest;
    ASSERT_FALSE(openDeepestFolder(c.path, /*climbPastUnresolved=*/false, base, rest));
    EXPECT_EQ(base.finalPath(), canonicalPath(c.base));
    EXPECT_EQ(rest, c.rest);
  }
  HeldFolder base;
  std::wstring rest;
  ASSERT_FALSE(openDeepestFolder(L"C:\\ravel-no-such-folder\\x", false, base, rest));
  EXPECT_EQ(rest, L"ravel-no-such-folder\\x");
  EXPECT_EQ(canonicalPath(t.path(L"a\\b\\c\\d")), canonicalPath(t.path(L"a\\b")) + L"\\c\\d");
}

}  // namespace
}  // namespace ravel
