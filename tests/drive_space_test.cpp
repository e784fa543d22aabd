// The drives a clean touches: their names, their space before and after a
// run (with the system's answer stood in for through the seam), the
// report's lines for them, and the scan's split of sizes by drive.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "engine/drive_use.h"
#include "fs/drive_space.h"
#include "staging/clean_report.h"
#include "staging/clean_run.h"
#include "tests/support/temp_tree.h"
#include "win/utf.h"

namespace ravel {
namespace {

constexpr int64_t kGiB = 1024LL * 1024 * 1024;

TEST(DriveSpace, TheDriveOfAPathIsItsLetterInUpperCase) {
  const struct {
    const wchar_t* path;
    const wchar_t* drive;
  } cases[] = {
      {L"C:\\Users\\me\\Temp", L"C:"}, {L"d:\\cache", L"D:"}, {L"\\\\?\\E:\\long\\path", L"E:"}, {L"Z:", L"Z:"},
      {L"\\\\server\\share\\x", L""},  {L"relative\\x", L""}, {L"", L""},                          {L"1:\\x", L""},
      {L"\\\\?\\UNC\\server\\share", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(driveOf(c.path), c.drive) << narrow(c.path);
}

TEST(DriveSpace, TheReportsDriveLineGivesFreeSpaceBeforeAfterAndTheChange) {
  const struct {
    DriveChange change;
    const wchar_t* line;
  } cases[] = {
      {{L"C:", 12 * kGiB, 13 * kGiB, 237 * kGiB}, L"C: 可用空间 12.0 GB → 13.0 GB（+1.0 GB）"},
      {{L"D:", 5 * kGiB, 5 * kGiB + 300 * 1024 * 1024, 0}, L"D: 可用空间 5.0 GB → 5.3 GB（+300.0 MB）"},
      // Something else wrote meanwhile: the loss shows as it is.
      {{L"E:", 2048, 1024, 4096}, L"E: 可用空间 2.0 KB → 1.0 KB（-1.0 KB）"},
      {{L"F:", 500, 500, 4096}, L"F: 可用空间 500 B → 500 B（+0 B）"},
  };
  for (const auto& c : cases) EXPECT_EQ(driveLine(c.change), c.line);

  catResult staged{L"用户临时文件", 1000, 0, 1, true, L""};
  catResult direct{L"回收站", 2048, 0, 2, false, L""};
  EXPECT_EQ(reportLine(staged), L"用户临时文件：移入暂存区 1000 B（1 个文件，7 天后或彻底删除后释放）");
  EXPECT_EQ(reportLine(staged, 30), L"用户临时文件：移入暂存区 1000 B（1 个文件，30 天后或彻底删除后释放）");
  EXPECT_EQ(reportLine(direct), L"回收站：释放 2.0 KB（2 个文件，直接删除）");

  // The headline says what was freed and what only moved.
  const std::wstring both = reportText({staged, direct});
  EXPECT_NE(both.find(L"\n\n本次共清理 3.0 KB：已释放 2.0 KB，移入暂存区 1000 B（7 天后或彻底删除后释放）。\n"),
            std::wstring::npos);
  EXPECT_EQ(both.find(L"跳过"), std::wstring::npos);  // nothing skipped, nothing said
  EXPECT_NE(reportText({direct}).find(L"\n\n本次共清理 2.0 KB：已释放 2.0 KB。\n"), std::wstring::npos);
  catResult inUse = direct;
  inUse.Skipped = 2;
  EXPECT_NE(reportText({inUse}).find(L"。\n跳过 2 个文件（多为正被占用的文件）。\n"), std::wstring::npos);

  const std::wstring closing = L"暂存区的文件保留 7 天，可在「暂存区」里恢复或彻底删除。";
  const std::wstring without = reportText({staged});
  EXPECT_EQ(without.substr(without.size() - closing.size()), closing);
  const std::wstring with = reportText({staged}, 7, {cases[0].change, cases[2].change});
  EXPECT_EQ(with, without + L"\n\n" + cases[0].line + L"\n" + cases[2].line);
}

// A run's drives, with the system's figures stood in for: the n-th
// measurement of a drive answers the n-th entry of its script, none when
// the script has run out or says so.
class RunDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = [this](std::wstring_view drive) -> std::optional<DriveSpace> {
      std::vector<std::optional<DriveSpace>>& answers = script[std::wstring(drive)];
      size_t& n = asked[std::wstring(drive)];
      return n < answers.size() ? answers[n++] : std::nullopt;
    };
    setDriveSpaceSource(&source_);
  }
  void TearDown() override { setDriveSpaceSource(nullptr); }

  CleanRunResult cleanOnce() {
    t.file(L"junk\\a.tmp", "alpha");
    CategoryList cats;
    auto c = std::make_unique<Category>();
    c->ID = "junk";
    c->Name = L"junk";
    c->Checked = true;
    c->buildUnits = [folder = t.path(L"junk")] { return std::vector<scanUnit>{scanUnit{folder}}; };
    cats.push_back(std::move(c));
    return runClean(cats);
  }

  test::TempTree t;  // on C:
  std::map<std::wstring, std::vector<std::optional<DriveSpace>>> script;
  std::map<std::wstring, size_t> asked;
  DriveSpaceSource source_;
};

TEST_F(RunDrives, ADriveMeasuredBeforeAndAfterIsReportedAndOneThatCannotBeIsLeftOut) {
  const DriveSpace before{10 * kGiB, 100 * kGiB}, after{11 * kGiB, 100 * kGiB};
  const struct {
    std::vector<std::optional<DriveSpace>> answers;
    bool reported;
  } cases[] = {
      {{before, after}, true},
      {{std::nullopt, after}, false},   // gone before the run
      {{before, std::nullopt}, false},  // gone, or refused, after it
      {{}, false},
  };
  for (const auto& c : cases) {
    script[L"C:"] = c.answers;
    asked.clear();
    CleanRunResult run = cleanOnce();
    ASSERT_EQ(run.results.size(), 1u);
    EXPECT_EQ(asked[L"C:"], std::min<size_t>(2, c.answers.size()));
    ASSERT_EQ(run.drives.size(), c.reported ? 1u : 0u);
    if (!c.reported) continue;
    EXPECT_EQ(run.drives[0].Drive, L"C:");
    EXPECT_EQ(run.drives[0].FreeBefore, before.Free);
    EXPECT_EQ(run.drives[0].FreeAfter, after.Free);
    EXPECT_EQ(run.drives[0].Total, after.Total);
  }
}

TEST(DriveBytes, AScanSplitsItsSizeByTheDriveOfEachLocation) {
  test::TempTree t;  // on C:
  t.file(L"a\\one.tmp", "12345");
  t.file(L"a\\two.tmp", "123");
  Category c;
  c.buildUnits = [&] { return std::vector<scanUnit>{scanUnit{t.path(L"a")}}; };
  c.DriveBytes[3] = 99;  // left over from an earlier scan: a scan starts afresh
  c.scan();
  EXPECT_EQ(c.Size.load(), 8);
  EXPECT_EQ(c.DriveBytes[L'C' - L'A'].load(), 8);
  EXPECT_EQ(c.DriveBytes[3].load(), 0);
}

}  // namespace
}  // namespace ravel
