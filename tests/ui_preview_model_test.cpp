// The file list's rows without a window: counts, cells written into a
// buffer, and sorting by a column, also while batches still come in; the
// texts of its summary and of the drive band.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/controls/drive_band.h"
#include "ui/models/preview_model.h"
#include "ui/texts/glance_texts.h"

namespace ravel {
namespace {

struct Row {
  const wchar_t* path;
  int64_t size;
  FileTime time;
  PreviewAction action;
};

std::shared_ptr<const PreviewBatch> batchOf(const std::vector<Row>& rows) {
  auto batch = std::make_shared<PreviewBatch>();
  for (const Row& r : rows) batch->add(PreviewRow{r.path, r.size, r.time, r.action});
  return batch;
}

std::wstring cell(const PreviewModel& model, size_t row, int column, size_t room = 260) {
  std::vector<wchar_t> buffer(room, L'#');
  model.cellText(row, column, buffer.data(), room);
  return buffer.data();
}

std::vector<std::wstring> paths(const PreviewModel& model) {
  std::vector<std::wstring> out;
  for (size_t i = 0; i < model.rowCount(); ++i) out.push_back(model.path(i));
  return out;
}

constexpr PreviewAction kStage = PreviewAction::stage, kRecent = PreviewAction::recent,
                        kUnreadable = PreviewAction::unreadable;

TEST(PreviewModel, CountsTakenFilesAndSkipsAndWritesEachCell) {
  PreviewModel model;
  model.append(batchOf({{L"C:\\t\\a.tmp", 2048, 0, kStage}, {L"C:\\t\\new.tmp", 10, 0, kRecent}}));
  model.append(batchOf({{L"C:\\t\\locked", -1, 0, kUnreadable}, {L"C:\\t\\b.tmp", 1000, 0, kStage}}));
  ASSERT_EQ(model.rowCount(), 4u);
  EXPECT_EQ(model.counts().files, 2);
  EXPECT_EQ(model.counts().bytes, 3048);
  EXPECT_EQ(model.counts().recent, 1);
  EXPECT_EQ(model.counts().unreadable, 1);

  EXPECT_EQ(cell(model, 0, PreviewModel::pathColumn), L"C:\\t\\a.tmp");
  EXPECT_EQ(cell(model, 0, PreviewModel::sizeColumn), L"2.0 KB");
  EXPECT_EQ(cell(model, 0, PreviewModel::actionColumn), L"移入暂存区");
  EXPECT_EQ(cell(model, 1, PreviewModel::actionColumn), L"跳过：24 小时内修改过");
  // Size and time of an entry that could not be read are unknown: blank.
  EXPECT_EQ(cell(model, 2, PreviewModel::sizeColumn), L"");
  EXPECT_EQ(cell(model, 2, PreviewModel::timeColumn), L"");
  EXPECT_EQ(cell(model, 2, PreviewModel::actionColumn), L"跳过：无法读取");
  // A cell too long for the list's buffer is cut short, never overrun.
  EXPECT_EQ(cell(model, 3, PreviewModel::pathColumn, 6), L"C:\\t\\");
  EXPECT_EQ(cell(model, 9, PreviewModel::pathColumn), L"");
}

TEST(PreviewModel, SortsByAColumnKeepsTiesInWalkOrderAndPlacesLaterBatches) {
  PreviewModel model;
  model.append(batchOf({{L"C:\\t\\sub\\c.tmp", 300, 3, kStage},
                        {L"C:\\t\\b.tmp", 100, 2, kStage},
                        {L"C:\\t\\a.tmp", 300, 1, kRecent}}));
  const struct {
    int column;
    std::vector<std::wstring> expected;
  } clicks[] = {
      // A path orders by its folder, then its name.
      {PreviewModel::pathColumn, {L"C:\\t\\a.tmp", L"C:\\t\\b.tmp", L"C:\\t\\sub\\c.tmp"}},
      {PreviewModel::pathColumn, {L"C:\\t\\sub\\c.tmp", L"C:\\t\\b.tmp", L"C:\\t\\a.tmp"}},
      // The first click on a size or a time puts the largest or newest
      // first; rows that compare equal keep the order they had.
      {PreviewModel::sizeColumn, {L"C:\\t\\sub\\c.tmp", L"C:\\t\\a.tmp", L"C:\\t\\b.tmp"}},
      {PreviewModel::sizeColumn, {L"C:\\t\\b.tmp", L"C:\\t\\sub\\c.tmp", L"C:\\t\\a.tmp"}},
      {PreviewModel::timeColumn, {L"C:\\t\\sub\\c.tmp", L"C:\\t\\b.tmp", L"C:\\t\\a.tmp"}},
      {PreviewModel::actionColumn, {L"C:\\t\\sub\\c.tmp", L"C:\\t\\b.tmp", L"C:\\t\\a.tmp"}},
  };
  for (const auto& click : clicks) {
    model.sortBy(click.column);
    EXPECT_EQ(paths(model), click.expected) << "column " << click.column;
  }
  EXPECT_EQ(model.sortColumn(), PreviewModel::actionColumn);
  EXPECT_FALSE(model.descending());

  model.sortBy(PreviewModel::sizeColumn);
  model.append(batchOf({{L"C:\\t\\d.tmp", 200, 4, kStage}, {L"C:\\t\\e.tmp", 50, 5, kStage}}));
  EXPECT_EQ(paths(model), (std::vector<std::wstring>{L"C:\\t\\sub\\c.tmp", L"C:\\t\\a.tmp", L"C:\\t\\d.tmp",
                                                     L"C:\\t\\b.tmp", L"C:\\t\\e.tmp"}));
  EXPECT_EQ(cell(model, 0, PreviewModel::sizeColumn), L"300 B");
}

// Paths order as Explorer orders names: numbers as numbers, letter case
// aside.
TEST(PreviewModel, PathsSortAsExplorerSortsNames) {
  PreviewModel model;
  model.append(batchOf({{L"C:\\t\\file10.tmp", 1, 1, kStage},
                        {L"C:\\t\\file9.tmp", 1, 1, kStage},
                        {L"C:\\t\\File1.tmp", 1, 1, kStage},
                        {L"C:\\t\\dir10\\a.tmp", 1, 1, kStage},
                        {L"C:\\t\\dir2\\a.tmp", 1, 1, kStage}}));
  model.sortBy(PreviewModel::pathColumn);
  EXPECT_EQ(paths(model), (std::vector<std::wstring>{L"C:\\t\\File1.tmp", L"C:\\t\\file9.tmp", L"C:\\t\\file10.tmp",
                                                     L"C:\\t\\dir2\\a.tmp", L"C:\\t\\dir10\\a.tmp"}));
}

TEST(GlanceTexts, SummaryNamesOnlyTheSkipReasonsThatOccur) {
  const struct {
    PreviewCounts counts;
    bool complete;
    const wchar_t* text;
  } cases[] = {
      {{3, 3072, 0, 0}, true, L"共 3 个文件 · 3.0 KB"},
      {{3, 3072, 2, 0}, true, L"共 3 个文件 · 3.0 KB（跳过 2 个：24 小时内修改过 2 个）"},
      {{0, 0, 0, 1}, true, L"共 0 个文件 · 0 B（跳过 1 个：无法读取 1 个）"},
      {{1, 10, 2, 1}, true, L"共 1 个文件 · 10 B（跳过 3 个：24 小时内修改过 2 个，无法读取 1 个）"},
      {{1, 10, 0, 0}, false, L"正在列出文件… 共 1 个文件 · 10 B"},
  };
  for (const auto& c : cases) EXPECT_EQ(previewSummaryText(c.counts, c.complete), c.text);
  EXPECT_EQ(driveBarText(L"C:", 13207024435, 255443165184), L"C: 可用 12.3 GB / 共 237.9 GB");
}

TEST(DriveBand, ABarTakesWhatTheScanFoundOnItsDriveFromEveryCategory) {
  CategoryList cats;
  for (int64_t bytes : {100, 23}) {
    cats.push_back(std::make_unique<Category>());
    cats.back()->DriveBytes[L'C' - L'A'] = bytes;
    cats.back()->DriveBytes[L'D' - L'A'] = 1;
  }
  std::vector<DriveBar> bars = driveBars({{L"C:", {500, 1000}}, {L"E:", {7, 9}}}, cats);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].Drive, L"C:");
  EXPECT_EQ(bars[0].Free, 500);
  EXPECT_EQ(bars[0].Total, 1000);
  EXPECT_EQ(bars[0].Cleanable, 123);
  EXPECT_EQ(bars[1].Cleanable, 0);
}

}  // namespace
}  // namespace ravel
