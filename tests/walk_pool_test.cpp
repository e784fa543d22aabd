// The walk lists folders on several threads; what it reports must be what
// one thread reports, in the same order, and a cancelled walk must leave
// no thread or handle behind.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <memory>
#include <thread>

#include "engine/walk.h"
#include "engine/walk_faults.h"
#include "tests/support/temp_tree.h"
#include "win/unique_handle.h"

namespace ravel {
namespace {

// Everything one walk reports, in the order it reported it.
struct WalkRecord {
  std::vector<std::wstring> paths;
  std::vector<int64_t> sizes;
  std::vector<FileTime> times;
  std::vector<std::wstring> folders;
  int64_t skips = 0;

  bool operator==(const WalkRecord&) const = default;
};

WalkRecord record(const scanUnit& unit, unsigned threads, const std::atomic<bool>* cancel = nullptr) {
  WalkRecord r;
  r.skips = walkUnit(
      unit,
      [&](std::wstring_view path, int64_t size, FileTime modTime) {
        r.paths.emplace_back(path);
        r.sizes.push_back(size);
        r.times.push_back(modTime);
      },
      &r.folders, WalkControl{cancel, threads});
  return r;
}

constexpr unsigned kThreadCounts[] = {2, 3, 8};

// A tree with what a walk must get right: long paths, Chinese names, a
// deep chain, a wide level, an unreadable folder and an unreadable entry
// (through the seam), and empty folders.
class MixedTree {
 public:
  MixedTree() {
    std::wstring longRel;
    while (longRel.size() < 300) longRel += L"long-folder-name-to-pass-the-old-limit\\";
    t.file(longRel + L"beyond.dat", "12345");
    t.file(L"临时文件\\缓存\\图片.jpg", "图片");
    t.file(L"临时文件\\日志.log", "log");
    t.file(L"\U0001F600\\x.txt", "x");
    std::wstring deep;
    for (int i = 0; i < 40; ++i) {
      deep += L"d" + std::to_wstring(i) + L"\\";
      t.file(deep + L"f.txt", std::string(static_cast<size_t>(i % 7), 'a'));
    }
    for (int i = 0; i < 30; ++i)
      for (int j = 0; j < 4; ++j) t.file(L"wide\\w" + std::to_wstring(i) + L"\\f" + std::to_wstring(j) + L".tmp", "wide");
    t.file(L"locked\\inner.txt");
    t.file(L"locked\\sub\\inner2.txt");
    t.file(L"wide\\w7\\unreadable.txt");
    t.dir(L"empty\\empty too");
    faults.listingFails = [this](std::wstring_view folder) { return folder == locked_; };
    faults.metadataFails = [this](std::wstring_view entry) { return entry == unreadable_; };
  }

  test::TempTree t;
  WalkFaults faults;

 private:
  const std::wstring locked_ = t.path(L"locked");
  const std::wstring unreadable_ = t.path(L"wide\\w7\\unreadable.txt");
};

TEST(ParallelWalk, AgreesWithOneThreadOnLinksLongPathsUnreadableFoldersDeepTreesAndChineseNames) {
  MixedTree tree;
  const std::wstring links = test::linkFixtures() + L"\\scan\\loc";
  setWalkFaults(&tree.faults);
  const WalkRecord mixedAlone = record(scanUnit{tree.t.root()}, 1);
  const WalkRecord linksAlone = record(scanUnit{links}, 1);
  // The one-thread walk itself is what the other walk tests pin down; here
  // it only has to have seen the fixture.
  EXPECT_EQ(mixedAlone.skips, 2);
  EXPECT_EQ(mixedAlone.paths.size(), 1u + 2u + 1u + 40u + 120u);
  EXPECT_EQ(linksAlone.paths.size(), 4u);
  for (unsigned threads : kThreadCounts) {
    EXPECT_EQ(record(scanUnit{tree.t.root()}, threads), mixedAlone) << threads << " threads";
    EXPECT_EQ(record(scanUnit{links}, threads), linksAlone) << threads << " threads";
  }
  setWalkFaults(nullptr);
}

// 20,000 files in 400 folders two levels down, shared by the tests below.
class BigTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tree_ = new test::TempTree();
    for (int a = 0; a < 20; ++a)
      for (int b = 0; b < 20; ++b) {
        const std::wstring folder = tree_->dir(L"a" + std::to_wstring(a) + L"\\b" + std::to_wstring(b));
        for (int f = 0; f < 50; ++f) quickFile(folder + L"\\f" + std::to_wstring(f) + L".tmp", (a + b + f) % 5);
      }
  }
  // Twenty thousand files under Wine: one open, one write, one close each,
  // in a folder made beforehand.
  static void quickFile(const std::wstring& path, DWORD size) {
    UniqueFile f(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (f && size) ::WriteFile(f.get(), "zzzzz", size, &written, nullptr);
  }
  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
  }
  static test::TempTree* tree_;
};
test::TempTree* BigTree::tree_ = nullptr;

TEST_F(BigTree, FiftyRunsAtTwoThreeAndEightThreadsGiveIdenticalResults) {
  // One unreadable folder, so that skips are part of what must agree.
  WalkFaults faults;
  const std::wstring locked = tree_->path(L"a11\\b3");
  faults.listingFails = [&](std::wstring_view folder) { return folder == locked; };
  setWalkFaults(&faults);
  const WalkRecord alone = record(scanUnit{tree_->root()}, 1);
  ASSERT_EQ(alone.paths.size(), 20000u - 50u);
  ASSERT_EQ(alone.skips, 1);
  for (int run = 0; run < 50; ++run) {
    const unsigned threads = kThreadCounts[run % 3];
    ASSERT_EQ(record(scanUnit{tree_->root()}, threads), alone) << "run " << run << ", " << threads << " threads";
  }
  setWalkFaults(nullptr);
}

DWORD handleCount() {
  DWORD n = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &n);
  return n;
}

size_t threadCount() {
  UniqueHandle<KernelHandleTraits> snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  size_t n = 0;
  for (BOOL more = ::Thread32First(snapshot.get(), &entry); more; more = ::Thread32Next(snapshot.get(), &entry))
    if (entry.th32OwnerProcessID == ::GetCurrentProcessId()) ++n;
  return n;
}

TEST_F(BigTree, CancellingMidWalkStopsThePoolAndLeavesNoThreadOrHandle) {
  // Warm up whatever the runtime keeps for good after its first thread.
  (void)record(scanUnit{tree_->path(L"a0")}, 8);
  const DWORD handlesBefore = handleCount();
  const size_t threadsBefore = threadCount();

  // Cancelled from a worker's listing, in the middle of the tree, while
  // the other workers are busy; and, separately, from the walking thread.
  struct Case {
    const char* what;
    bool fromListing;
  };
  for (const Case& c : {Case{"from a listing", true}, Case{"from a visit", false}}) {
    std::atomic<bool> cancel{false};
    WalkFaults faults;
    const std::wstring trigger = tree_->path(L"a9\\b9");
    faults.listingFails = [&](std::wstring_view folder) {
      if (c.fromListing && folder == trigger) cancel = true;
      return false;
    };
    setWalkFaults(&faults);
    size_t visited = 0, visitedAfterCancel = 0;
    const int64_t skips = walkUnit(
        scanUnit{tree_->root()},
        [&](std::wstring_view, int64_t, FileTime) {
          if (cancel) ++visitedAfterCancel;
          if (++visited == 3000 && !c.fromListing) cancel = true;
        },
        nullptr, WalkControl{&cancel, 8});
    setWalkFaults(nullptr);
    EXPECT_TRUE(cancel) << c.what;
    EXPECT_LT(visited, 20000u) << c.what;
    // A worker may set the flag while a visit is under way; the walk then
    // stops before the next.
    EXPECT_LE(visitedAfterCancel, c.fromListing ? 1u : 0u) << c.what;
    EXPECT_EQ(skips, 0) << c.what;  // what a cancel cut short is no unreadable folder
  }
  EXPECT_EQ(handleCount(), handlesBefore);
  EXPECT_EQ(threadCount(), threadsBefore);
}

}  // namespace
}  // namespace ravel
