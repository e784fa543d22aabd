// The old-file categories: old downloads, old chat files, duplicate copies
// and old recycle bin items, with the days setting, its policy and the
// console's --days. The user's Downloads and Documents are the prefix's
// real known folders (tests/support/real_user_folders.sh makes them real
// folders before the tests run).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "common/path_text.h"
#include "data/data_folder.h"
#include "engine/catalogue.h"
#include "engine/clean_category.h"
#include "engine/duplicates.h"
#include "engine/file_preview.h"
#include "engine/old_files.h"
#include "engine/recycle_records.h"
#include "engine/resolvers.h"
#include "fs/held_folder.h"
#include "fs/known_folders.h"
#include "settings/policy.h"
#include "settings/process_settings.h"
#include "staging/batch_stager.h"
#include "staging/clean_run.h"
#include "staging/staging_ops.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_tree.h"
#include "win/unique_handle.h"
#include "win/utf.h"

namespace ravel {
namespace {

FileTime daysAgo(double days) { return nowFileTime() - static_cast<FileTime>(days * kTicksPerDay); }

// Content of `size` bytes, different for each seed.
std::string content(size_t size, char seed) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + i * 7 + i / 251);
  return s;
}

// Each test gets a data folder of its own, a live settings record, and the
// user's Downloads and Documents emptied before and after.
class OldFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    installProcessSettings(&settings_);
    downloads_ = knownUserFolder(UserFolder::downloads);
    documents_ = knownUserFolder(UserFolder::documents);
    ASSERT_FALSE(downloads_.empty());
    ASSERT_FALSE(documents_.empty());
    for (const std::wstring& folder : {downloads_, documents_})
      ASSERT_EQ(probePath(folder), PathKind::folder) << narrow(folder) << " must be a real folder";
    emptyUserFolders();
    cats_ = buildCategories();
  }
  void TearDown() override {
    emptyUserFolders();
    installProcessSettings(nullptr);
  }

  void emptyUserFolders() {
    test::removeTree(downloads_);
    test::makeDirs(downloads_);
    for (const wchar_t* chat : {L"WeChat Files", L"Tencent Files"}) test::removeTree(joinPath(documents_, chat));
  }

  Category& category(std::string_view id) {
    Category* c = findCategory(cats_, id);
    EXPECT_NE(c, nullptr) << id;
    return *c;
  }

  // What a preview shows the category would take, relative to `base`,
  // each with the copy it duplicates (relative too) when there is one.
  std::map<std::wstring, std::wstring> taken(std::string_view id, const std::wstring& base) {
    std::map<std::wstring, std::wstring> files;
    previewFiles(category(id), [&](const PreviewRow& row) {
      if (isSkip(row.action)) return;
      auto rel = [&](std::wstring_view p) { return std::wstring(relativeBelow(p, base).value_or(p)); };
      files[rel(row.path)] = row.keptCopy.empty() ? L"" : rel(row.keptCopy);
    });
    return files;
  }

  // Cleans the categories as one run and restores its batch: every staged
  // file must come back byte for byte.
  void cleanAndRestore(std::vector<std::string> ids, const std::map<std::wstring, std::string>& expected) {
    CategoryList run = buildCategories();
    std::erase_if(run, [&](const auto& c) { return std::find(ids.begin(), ids.end(), c->ID) == ids.end(); });
    for (const auto& c : run) c->Checked = true;
    CleanRunResult result = runClean(run);
    for (const auto& [path, bytes] : expected) EXPECT_FALSE(test::pathExists(path)) << narrow(path);
    ASSERT_TRUE(result.batch);
    auto listed = loadManifests();
    ASSERT_EQ(listed.size(), 1u);
    RestoreCounts counts = restoreBatch(listed[0]);
    EXPECT_EQ(counts.restored, static_cast<int64_t>(expected.size()));
    EXPECT_EQ(counts.skipped, 0);
    for (const auto& [path, bytes] : expected) EXPECT_EQ(test::readFile(path), bytes) << narrow(path);
  }

  test::TempTree t;
  test::ScopedEnv local_{L"LOCALAPPDATA", t.path(L"AppData")};
  Settings settings_;
  std::wstring downloads_, documents_;
  CategoryList cats_;
};

TEST_F(OldFiles, DownloadsAreTakenByAgeButNeverUnfinished) {
  const struct {
    const wchar_t* name;
    double days;
    bool takenAt30, takenAt14;
  } cases[] = {
      {L"setup.exe", 31, true, true},
      {L"sub\\deep\\archive.zip", 400, true, true},
      {L"notes.txt", 29, false, true},
      {L"yesterday.pdf", 1.5, false, false},
      {L"movie.mkv.crdownload", 100, false, false},
      {L"big.iso.PART", 100, false, false},
      {L"song.partial", 100, false, false},
      {L"film.!ut", 100, false, false},
      {L"tool.opdownload", 100, false, false},
  };
  std::map<std::wstring, std::string> at30;
  for (const auto& c : cases) {
    const std::wstring path = joinPath(downloads_, c.name);
    test::writeFile(path, narrow(c.name), daysAgo(c.days));
    if (c.takenAt30) at30[path] = narrow(c.name);
  }
  for (int days : {30, 14}) {
    settings_.OldFileDays = days;
    retitleOldFileCategories(cats_);
    EXPECT_EQ(category("olddownloads").Name, L"下载文件夹中超过 " + std::to_wstring(days) + L" 天的文件");
    const auto files = taken("olddownloads", downloads_);
    for (const auto& c : cases)
      EXPECT_EQ(files.count(c.name) == 1, days == 30 ? c.takenAt30 : c.takenAt14) << narrow(c.name) << " at " << days;
    Category& downloads = category("olddownloads");
    downloads.scan();
    EXPECT_EQ(downloads.Count.load(), static_cast<int64_t>(files.size()));
    EXPECT_FALSE(downloads.Checked.load());  // never recommended
  }
  settings_.OldFileDays = 30;
  cleanAndRestore({"olddownloads"}, at30);
  EXPECT_TRUE(test::pathExists(joinPath(downloads_, L"movie.mkv.crdownload")));
}

TEST_F(OldFiles, ChatFilesAreTheReceivedOnesOfEachAccountNeverTheHistory) {
  const std::wstring wechat = joinPath(documents_, L"WeChat Files\\wxid_abc");
  const std::wstring qq = joinPath(documents_, L"Tencent Files\\12345");
  const struct {
    std::wstring path;
    double days;
    bool taken;
  } cases[] = {
      {wechat + L"\\FileStorage\\File\\2023-01\\report.pdf", 90, true},
      {wechat + L"\\FileStorage\\Image\\2023-01\\a.dat", 90, true},
      {wechat + L"\\FileStorage\\Video\\2023-01\\v.mp4", 90, true},
      {wechat + L"\\FileStorage\\MsgAttach\\9f2c\\Image\\2023-01\\b.dat", 90, true},
      {wechat + L"\\FileStorage\\File\\2025-12\\new.docx", 3, false},
      {wechat + L"\\Msg\\Multi\\MSG0.db", 400, false},
      {wechat + L"\\Msg\\MicroMsg.db", 400, false},
      {wechat + L"\\FileStorage\\Cache\\2023-01\\c.dat", 400, false},
      {qq + L"\\FileRecv\\plan.xlsx", 60, true},
      {qq + L"\\Msg3.0.db", 400, false},
  };
  std::map<std::wstring, std::string> expected;
  for (const auto& c : cases) {
    test::writeFile(c.path, narrow(c.path), daysAgo(c.days));
    if (c.taken) expected[c.path] = narrow(c.path);
  }
  const auto files = taken("oldchatfiles", documents_);
  std::set<std::wstring> accounts;
  for (const auto& c : cases) {
    const std::wstring rel(*relativeBelow(c.path, documents_));
    EXPECT_EQ(files.count(rel) == 1, c.taken) << narrow(rel);
    if (c.taken) accounts.insert(chatAccountOf(c.path));
  }
  EXPECT_EQ(accounts, (std::set<std::wstring>{L"微信 wxid_abc", L"QQ 12345"}));
  EXPECT_EQ(chatAccountOf(joinPath(downloads_, L"report.pdf")), L"");
  cleanAndRestore({"oldchatfiles"}, expected);
  EXPECT_TRUE(test::pathExists(wechat + L"\\Msg\\MicroMsg.db"));
}

// A set of duplicates in Downloads and a chat account's received files.
class Duplicates : public OldFiles {
 protected:
  void SetUp() override {
    OldFiles::SetUp();
    chatFile_ = joinPath(documents_, L"WeChat Files\\wxid_abc\\FileStorage\\File\\2024-01");
    const std::string installer = content(10'000, 'a');
    std::string big = content(200'000, 'b');
    std::string bigOther = big;
    bigOther[100'000] ^= 1;  // same size and edges, other middle
    const FileTime tenDays = daysAgo(10);  // one moment for the files of the same age
    const struct {
      std::wstring path;
      std::string bytes;
      FileTime time;
    } files[] = {
        {dl(L"setup.exe"), installer, daysAgo(300)},
        {dl(L"setup(1).exe"), installer, daysAgo(200)},
        {dl(L"setup(2).exe"), installer, daysAgo(100)},
        {chatFile_ + L"\\setup.exe", installer, daysAgo(250)},
        {dl(L"video.mp4"), big, daysAgo(50)},
        {dl(L"video(1).mp4"), big, daysAgo(40)},
        {dl(L"other.mp4"), bigOther, daysAgo(60)},
        {dl(L"report(1).pdf"), content(5'000, 'c'), tenDays},
        {dl(L"report.pdf"), content(5'000, 'c'), tenDays},
        {dl(L"tiny.txt"), content(4'095, 'd'), tenDays},
        {dl(L"tiny(1).txt"), content(4'095, 'd'), tenDays},
        {dl(L"unique.bin"), content(123'457, 'e'), tenDays},
    };
    for (const auto& f : files) {
      test::writeFile(f.path, f.bytes, f.time);
      bytes_[f.path] = f.bytes;
    }
  }
  std::wstring dl(const wchar_t* name) const { return joinPath(downloads_, name); }

  std::wstring chatFile_;
  std::map<std::wstring, std::string> bytes_;
};

TEST_F(Duplicates, TheOldestCopyStaysAndEveryOtherIsTakenWithTheCopyItDuplicates) {
  const std::wstring home = parentPath(downloads_);
  ASSERT_EQ(parentPath(documents_), home);
  const auto files = taken("duplicates", home);
  auto rel = [&](const std::wstring& p) { return std::wstring(*relativeBelow(p, home)); };
  const std::map<std::wstring, std::wstring> expected = {
      {rel(dl(L"setup(1).exe")), rel(dl(L"setup.exe"))},
      {rel(dl(L"setup(2).exe")), rel(dl(L"setup.exe"))},
      {rel(chatFile_ + L"\\setup.exe"), rel(dl(L"setup.exe"))},
      {rel(dl(L"video(1).mp4")), rel(dl(L"video.mp4"))},
      {rel(dl(L"report(1).pdf")), rel(dl(L"report.pdf"))},  // same age: the shorter name stays
  };
  EXPECT_EQ(files, expected);
  Category& dups = category("duplicates");
  dups.scan();
  EXPECT_EQ(dups.Count.load(), 5);
  EXPECT_EQ(dups.Size.load(), 3 * 10'000 + 200'000 + 5'000);
  std::map<std::wstring, std::string> staged;
  for (const auto& [path, copyOf] : expected) staged[joinPath(home, path)] = bytes_[joinPath(home, path)];
  cleanAndRestore({"duplicates"}, staged);
  for (const auto& [path, bytes] : bytes_) EXPECT_EQ(test::readFile(path), bytes) << narrow(path);
}

TEST_F(Duplicates, OnlyFilesThatShareASizeAreReadAndEachByteOnce) {
  Collection all = collectFiles(category("duplicates"));
  DuplicateSearchStats stats;
  const FileChoice choice = findDuplicateCopies(all, {}, &stats);
  EXPECT_EQ(choice.taken.size(), 5u);
  // The four installers, the three videos and the two reports; never the
  // unique size nor the files under 4 KB.
  EXPECT_EQ(stats.filesOpened, 9);
  EXPECT_EQ(stats.bytesRead, 4 * 10'000 + 3 * 200'000 + 2 * 5'000);
}

// Two names of one file hold its bytes once: taking one frees nothing.
TEST_F(Duplicates, TwoNamesOfOneFileAreNoCopies) {
  const std::wstring second = dl(L"unique-second-name.bin");
  ASSERT_TRUE(::CreateHardLinkW(second.c_str(), dl(L"unique.bin").c_str(), nullptr)) << ::GetLastError();
  Collection all = collectFiles(category("duplicates"));
  const FileChoice choice = findDuplicateCopies(all, {}, nullptr);
  for (size_t i : choice.taken) {
    std::wstring path;
    all.files.fullPath(i, path);
    EXPECT_NE(path, second);
    EXPECT_NE(path, dl(L"unique.bin"));
  }
  EXPECT_EQ(choice.taken.size(), 5u);
}

TEST_F(Duplicates, ACopyChangedAfterTheComparisonStaysWhereItIs) {
  const std::wstring changed = dl(L"setup(2).exe");
  batchManifest batch;
  batch.ID = newBatchId();
  batch.CreatedAt = nowLocal();
  CleanControl control;
  control.afterWalk = [&](Collection&) { test::writeFile(changed, "now something else entirely", daysAgo(1)); };
  catResult r = cleanCategory(category("duplicates"), batch, {}, control);
  EXPECT_EQ(r.Files, 4);
  EXPECT_EQ(r.Skipped, 1);
  EXPECT_NE(r.Err.find(L"文件在比较内容之后已改变"), std::wstring::npos) << narrow(r.Err);
  EXPECT_EQ(test::readFile(changed), std::optional<std::string>("now something else entirely"));
  EXPECT_EQ(batch.Entries.size(), 4u);
}

// A "$I" record: version, original size, deletion time, then the path
// (version 1: 520 bytes; version 2: its length, then the characters).
std::string recycleRecord(int64_t version, FileTime deleted) {
  std::string bytes;
  auto le64 = [&](int64_t v) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF));
  };
  le64(version);
  le64(1234);
  le64(deleted);
  const std::u16string original = u"C:\\Users\\me\\old.txt";
  if (version == 2) {
    const uint32_t n = static_cast<uint32_t>(original.size() + 1);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  }
  std::string path(version == 1 ? 520 : (original.size() + 1) * 2, '\0');
  for (size_t i = 0; i < original.size(); ++i) path[2 * i] = static_cast<char>(original[i]);
  return bytes + path;
}

TEST(RecycleRecord, TheDeletionTimeIsReadOnlyFromAWellFormedRecord) {
  const FileTime now = nowFileTime();
  const FileTime then = now - 40 * kTicksPerDay;
  const struct {
    const char* what;
    std::string record;
    std::optional<FileTime> time;
  } cases[] = {
      {"version 2", recycleRecord(2, then), then},
      {"version 1", recycleRecord(1, then), then},
      {"unknown version", recycleRecord(3, then), std::nullopt},
      {"no time", recycleRecord(2, 0), std::nullopt},
      {"negative time", recycleRecord(2, -5), std::nullopt},
      {"in the future", recycleRecord(2, now + 3 * kTicksPerDay), std::nullopt},
      {"cut short", recycleRecord(2, then).substr(0, 20), std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(recycleRecordTime(c.record, now), c.time) << c.what;
}

class OldRecycle : public OldFiles {
 protected:
  void SetUp() override {
    OldFiles::SetUp();
    test::removeTree(root_);
    bin_ = root_ + L"\\" + currentUserSID();
  }
  void TearDown() override {
    test::removeTree(root_);
    OldFiles::TearDown();
  }
  const std::wstring root_ = L"C:\\$Recycle.Bin";
  std::wstring bin_;
};

TEST_F(OldRecycle, ItemsGoWithTheirRecordOnlyWhenTheRecordSaysTheyAreOld) {
  const struct {
    const wchar_t* id;
    std::optional<std::string> record;  // none: no $I at all
    bool folder;
    bool goes;
  } cases[] = {
      {L"A1.txt", recycleRecord(2, daysAgo(40)), false, true},
      {L"B2", recycleRecord(1, daysAgo(400)), true, true},
      {L"C3.doc", recycleRecord(2, daysAgo(5)), false, false},
      {L"D4.txt", std::nullopt, false, false},
      {L"E5.txt", recycleRecord(7, daysAgo(40)), false, false},
      {L"F6.txt", recycleRecord(2, 0), false, false},
      {L"G7.txt", recycleRecord(2, daysAgo(40)).substr(0, 12), false, false},
  };
  for (const auto& c : cases) {
    const std::wstring item = bin_ + L"\\$R" + c.id;
    // The items themselves are old by their own times: only the record counts.
    if (c.folder) {
      test::writeFile(item + L"\\sub\\inner.txt", "inner", daysAgo(500));
      test::writeFile(item + L"\\top.txt", "top", daysAgo(500));
    } else {
      test::writeFile(item, "item", daysAgo(500));
    }
    if (c.record) test::writeFile(bin_ + L"\\$I" + c.id, *c.record, daysAgo(500));
  }
  Category& old = category("oldrecycle");
  EXPECT_EQ(old.Name, L"回收站中超过 30 天的项目");
  old.scan();
  EXPECT_EQ(old.Count.load(), 1 + 1 + 2 + 1);  // A1 and its record, B2's two files and its record
  batchManifest batch;
  catResult r = cleanCategory(old, batch);
  EXPECT_EQ(r.Files, 5);
  EXPECT_EQ(r.Skipped, 0);
  EXPECT_TRUE(batch.Entries.empty());  // deleted, not staged
  for (const auto& c : cases) {
    EXPECT_EQ(test::pathExists(bin_ + L"\\$R" + c.id), !c.goes) << narrow(c.id);
    if (c.record) {
      EXPECT_EQ(test::pathExists(bin_ + L"\\$I" + c.id), !c.goes) << narrow(c.id);
    }
  }
}

TEST_F(OldRecycle, AnItemThatCannotGoWholeKeepsItsRecord) {
  const std::wstring item = bin_ + L"\\$RH8";
  test::writeFile(item + L"\\free.txt", "free", daysAgo(500));
  const std::wstring held = item + L"\\held.txt";
  test::writeFile(held, "held", daysAgo(500));
  test::writeFile(bin_ + L"\\$IH8", recycleRecord(2, daysAgo(40)), daysAgo(500));
  UniqueFile hold(::CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(hold);
  batchManifest batch;
  catResult r = cleanCategory(category("oldrecycle"), batch);
  EXPECT_EQ(r.Files, 1);
  EXPECT_EQ(r.Skipped, 1);
  EXPECT_TRUE(test::pathExists(held));
  EXPECT_TRUE(test::pathExists(bin_ + L"\\$IH8"));
}

// A fake policy registry holding machine values only.
class MachinePolicy final : public PolicyRegistry {
 public:
  explicit MachinePolicy(RegValue value) : value_(std::move(value)) {}
  std::optional<RegValue> read(PolicyScope scope, std::wstring_view name) const override {
    if (scope == PolicyScope::machine && name == policyValue::kOldFileDays) return value_;
    return std::nullopt;
  }

 private:
  RegValue value_;
};

TEST(OldFileDays, TheSettingAndThePolicyKeepToOneToThreeThousandSixHundredFiftyDays) {
  test::TempTree tree;
  test::ScopedEnv local(L"LOCALAPPDATA", tree.path(L"appdata"));
  const struct {
    const char* file;
    int days;
  } files[] = {{"{}", 30}, {R"({"oldFileDays": 60})", 60}, {R"({"oldFileDays": 0})", 30},
               {R"({"oldFileDays": 3651})", 30}, {R"({"oldFileDays": 3650})", 3650}};
  for (const auto& f : files) {
    test::writeFile(settingsPath(), f.file);
    EXPECT_EQ(loadSettings()->OldFileDays.load(), f.days) << f.file;
  }
  test::writeFile(settingsPath(), R"({"oldFileDays": "60", "tray": false})");
  EXPECT_TRUE(loadSettings()->Tray.load()) << "a text refuses the whole file";
  Settings saved;
  saved.OldFileDays = 90;
  EXPECT_NE(settingsJson(saved).find("\"oldFileDays\": 90"), std::string::npos);

  const struct {
    RegValue value;
    std::optional<int> forced;
  } values[] = {{RegValue{REG_DWORD, 14, {}}, 14},     {RegValue{REG_DWORD, 3650, {}}, 3650},
                {RegValue{REG_DWORD, 0, {}}, std::nullopt}, {RegValue{REG_DWORD, 3651, {}}, std::nullopt},
                {RegValue{REG_SZ, 0, {L"30"}}, std::nullopt}};
  for (const auto& v : values) {
    const Policy p = readPolicy(MachinePolicy(v.value));
    EXPECT_EQ(p.OldFileDays, v.forced) << v.value.Number;
    EXPECT_EQ(p.Ignored.size(), v.forced ? 0u : 1u);
    Settings s;
    applyPolicy(p, s);
    EXPECT_EQ(s.OldFileDays.load(), v.forced.value_or(30));
  }
}

// The console's --days: the preview takes the younger file with 14 days,
// and a wrong number is named.
TEST_F(OldFiles, TheConsoleTakesDaysForOneRun) {
  test::writeFile(joinPath(downloads_, L"twenty.zip"), "20", daysAgo(20));
  test::writeFile(joinPath(downloads_, L"forty.zip"), "40", daysAgo(40));
  auto previewed = [](std::vector<std::wstring> args) {
    test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::set<std::string> names;
    for (const auto& entry : nlohmann::json::parse(run.out)) names.insert(narrow(leafName(widen(entry["path"].get<std::string>()))));
    return names;
  };
  EXPECT_EQ(previewed({L"preview", L"olddownloads", L"--json"}), (std::set<std::string>{"forty.zip"}));
  EXPECT_EQ(previewed({L"preview", L"olddownloads", L"--days", L"14", L"--json"}),
            (std::set<std::string>{"forty.zip", "twenty.zip"}));
  for (const std::vector<std::wstring>& bad : {std::vector<std::wstring>{L"scan", L"--days", L"0"},
                                               {L"scan", L"--days"},
                                               {L"scan", L"--days", L"3651"},
                                               {L"scan", L"--days", L"7", L"--days", L"8"},
                                               {L"preview", L"olddownloads", L"--days", L"x"}}) {
    test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", bad);
    EXPECT_EQ(run.exitCode, 2) << narrow(bad.back());
    EXPECT_NE(run.err.find("--days"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace ravel
