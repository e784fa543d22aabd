// The data folder's text formats: times, the JSON layout and reading rules,
// manifests and the paths of the data folder.
#include <gtest/gtest.h>

#include <random>

#include "common/json_stream.h"
#include "common/json_text.h"
#include "common/path_text.h"
#include "data/data_folder.h"
#include "fs/folder_listing.h"
#include "fs/whole_file.h"
#include "staging/batch_paths.h"
#include "staging/manifest.h"
#include "tests/support/temp_tree.h"
#include "win/long_path.h"
#include "win/utf.h"

namespace ravel {
namespace {

LocalTime timeOf(const char* text) {
  std::optional<LocalTime> t = parseRfc3339(text);
  EXPECT_TRUE(t) << text;
  return t.value_or(LocalTime{});
}

TEST(Rfc3339, CanonicalTextsRoundTrip) {
  const struct {
    const char* text;
    int64_t utcNanos;
    int32_t offset;
  } cases[] = {
      {"1970-01-01T00:00:00Z", 0, 0},
      {"1970-01-01T08:00:00+08:00", 0, 480},
      {"2026-12-15T10:20:30.1234567+08:00", 1797301230123456700, 480},
      {"2026-12-15T02:20:30.000000001Z", 1797301230000000001, 0},
      {"2026-12-14T21:50:30.5-04:30", 1797301230500000000, -270},
      {"2024-02-29T23:59:59.999999999+14:00", 1709200799999999999, 840},
      {"1969-12-31T23:59:59.9Z", -100000000, 0},
  };
  for (const auto& c : cases) {
    std::optional<LocalTime> t = parseRfc3339(c.text);
    ASSERT_TRUE(t) << c.text;
    EXPECT_EQ(t->utcNanos, c.utcNanos) << c.text;
    EXPECT_EQ(t->offsetMinutes, c.offset) << c.text;
    EXPECT_EQ(formatRfc3339(*t), c.text);
  }
}

TEST(Rfc3339, NormalisesWhatItAccepts) {
  EXPECT_EQ(formatRfc3339(timeOf("2026-12-15T10:20:30.100+08:00")), "2026-12-15T10:20:30.1+08:00");
  EXPECT_EQ(formatRfc3339(timeOf("2026-12-15T10:20:30.000Z")), "2026-12-15T10:20:30Z");
  EXPECT_EQ(formatRfc3339(timeOf("2026-12-15t10:20:30z")), "2026-12-15T10:20:30Z");
  EXPECT_EQ(formatRfc3339(timeOf("2026-12-15T10:20:30-00:00")), "2026-12-15T10:20:30Z");
}

TEST(Rfc3339, RejectsWhatIsNotRfc3339) {
  for (const char* text : {"", "2026-12-15", "2026-12-15T10:20:30", "2026-12-15 10:20:30Z", "2026-12-15T10:20:30+0800",
                           "2026-02-29T10:20:30Z", "2026-13-01T00:00:00Z", "2026-12-32T00:00:00Z",
                           "2026-12-15T24:00:00Z", "2026-12-15T10:60:00Z", "2026-12-15T10:20:60Z",
                           "2026-12-15T10:20:30.Z", "2026-12-15T10:20:30.1234567890Z", "2026-12-15T10:20:30+24:00",
                           "2026-12-15T10:20:30+08:60", "2026-12-15T10:20:30Z ", " 2026-12-15T10:20:30Z",
                           "2026-1-15T10:20:30Z", "+2026-12-15T10:20:30Z", "9999-12-31T23:59:59Z"})
    EXPECT_FALSE(parseRfc3339(text)) << text;
}

TEST(Rfc3339, KeepsTheClockTo100Nanoseconds) {
  const FileTime now = nowFileTime();
  const LocalTime t = fromFileTime(now);
  std::optional<LocalTime> back = parseRfc3339(formatRfc3339(t));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->utcNanos, t.utcNanos);
  EXPECT_EQ(back->offsetMinutes, t.offsetMinutes);
  EXPECT_EQ(t.utcNanos % 100, 0);
  EXPECT_EQ(t.utcNanos / 100 + 116444736000000000, now);
}

TEST(JsonText, WritesTheExactLayout) {
  Json root = Json::object();
  root["name"] = "a\"b\\c/d <x> & y\n\t\x01\x1f\x7f";
  root["chinese"] = "微信缓存 \xe2\x80\xa8|\xe2\x80\xa9|\xe2\x80\xa6";
  root["n"] = -42;
  root["big"] = 9223372036854775807LL;
  root["flag"] = false;
  root["empty"] = Json::array();
  root["none"] = Json::object();
  root["list"] = Json::array({Json::object({{"k", 1}}), 2});
  EXPECT_EQ(jsonText(root),
            "{\n"
            "  \"name\": \"a\\\"b\\\\c/d \\u003cx\\u003e \\u0026 y\\n\\t\\u0001\\u001f\x7f\",\n"
            "  \"chinese\": \"微信缓存 \\u2028|\\u2029|\xe2\x80\xa6\",\n"
            "  \"n\": -42,\n"
            "  \"big\": 9223372036854775807,\n"
            "  \"flag\": false,\n"
            "  \"empty\": [],\n"
            "  \"none\": {},\n"
            "  \"list\": [\n"
            "    {\n"
            "      \"k\": 1\n"
            "    },\n"
            "    2\n"
            "  ]\n"
            "}");
  EXPECT_EQ(Json::parse(jsonText(root)), root);
}

// Paths are escaped straight from UTF-16: the bytes must be exactly those of
// converting first and escaping the UTF-8.
TEST(JsonText, EscapesUtf16AsItsUtf8) {
  std::wstring everyAscii;
  for (wchar_t c = 0; c < 0x80; ++c) everyAscii += c;
  const std::wstring cases[] = {
      L"",
      L"C:\\Users\\u\\AppData\\Local\\Temp\\a.tmp",
      everyAscii,
      std::wstring(300, L'<'),                                   // escapes across the buffer's end
      std::wstring(253, L'a') + L"\x01" + std::wstring(10, L'b'),  // an escape at the buffer's end
      std::wstring(255, L'a') + L"微信",
      L"C:\\Users\\张三\\日志 <1>.log",
      L"a\u2028b\u2029c\u2026d\u2027",
      L"\U0001F600 & \U0010FFFF",
      std::wstring(L"lone high ") + wchar_t(0xD800) + L" then text",
      std::wstring(L"lone low ") + wchar_t(0xDC00),
      std::wstring(L"high at the end ") + wchar_t(0xDBFF),
      std::wstring(1, wchar_t(0xDFFF)) + wchar_t(0xD800),  // a low surrogate before a high one
      L"é\"\\\n\t\x7f",
      L"C:\\" + std::wstring(400, L'x') + L"\\文件",
  };
  for (const std::wstring& text : cases) {
    std::string fromUtf16 = "prefix", fromUtf8 = "prefix";
    appendJsonString(fromUtf16, std::wstring_view(text));
    appendJsonString(fromUtf8, std::string_view(narrow(text)));
    EXPECT_EQ(fromUtf16, fromUtf8) << fromUtf8;
  }
}

TEST(JsonText, EscapesRandomUtf16AsItsUtf8) {
  const wchar_t alphabet[] = {L'a', L'Z', L'\\', L'\\', L'\\', L'"', L'<', L'&', L'\n', L'\x01', L'\x7f', L' ', L'\u00e9',
                              L'\u4e2d', L'\u2028', L'\u2029', L'\u2026', wchar_t(0xD83D), wchar_t(0xDE00), wchar_t(0x8000)};
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::wstring text(random() % 120, L'a');
    const bool plainMostly = round % 2;
    for (wchar_t& c : text)
      c = alphabet[random() % (plainMostly && random() % 8 ? 4 : std::size(alphabet))];
    std::string fromUtf16, fromUtf8;
    appendJsonString(fromUtf16, std::wstring_view(text));
    appendJsonString(fromUtf8, std::string_view(narrow(text)));
    ASSERT_EQ(fromUtf16, fromUtf8) << round;
  }
}

// Records the integer at one place (the root, or the root's member "size").
class IntegerAt : public JsonReader {
 public:
  explicit IntegerAt(bool member) : member_(member) {}
  int64_t out = 77;
  bool value(const JsonValue& v) override {
    if (member_ ? at({"size"}) : place().empty()) return readValue(v, out);
    return true;
  }

 private:
  bool member_;
};

TEST(JsonStream, ReadsIntegersStrictly) {
  const struct {
    const char* json;
    bool ok;
    int64_t value;
  } cases[] = {
      {"5", true, 5},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775807", true, INT64_MAX},
      {"9223372036854775808", false, 0},
      {"18446744073709551616", false, 0},
      {"1.0", false, 0},
      {"1e3", false, 0},
      {"\"5\"", false, 0},
      {"true", false, 0},
      {"null", true, 77},  // leaves the field as it was
  };
  for (const auto& c : cases) {
    IntegerAt reader(false);
    EXPECT_EQ(readJsonText(c.json, reader) == ReadStatus::ok, c.ok) << c.json;
    if (c.ok) {
      EXPECT_EQ(reader.out, c.value) << c.json;
    }
  }
}

TEST(JsonStream, MatchesKeysRegardlessOfCaseAndRefusesBadText) {
  IntegerAt reader(true);
  ASSERT_EQ(readJsonText(R"({"Size": 1, "other": 2, "SIZE": 3})", reader), ReadStatus::ok);
  EXPECT_EQ(reader.out, 3);  // the last matching member wins
  for (const char* bad : {"{\"a\": 1,}", "{\"a\": \"\xff\"}", "{\"size\": 1} x", ""}) {
    IntegerAt r(true);
    EXPECT_EQ(readJsonText(bad, r), ReadStatus::corrupt) << bad;
  }
}

// Nesting is refused past the limit, however deep the text goes, without
// the reader running out of anything.
TEST(JsonStream, RefusesNestingBeyondTheLimit) {
  for (size_t depth : {kMaxJsonDepth, kMaxJsonDepth + 1, size_t{1000000}}) {
    const std::string text = std::string(depth, '[') + std::string(depth, ']');
    IntegerAt reader(false);
    EXPECT_EQ(readJsonText(text, reader), depth <= kMaxJsonDepth ? ReadStatus::ok : ReadStatus::corrupt) << depth;
    EXPECT_EQ(reader.tooDeep(), depth > kMaxJsonDepth) << depth;
  }
}

class DataFolder : public ::testing::Test {
 protected:
  test::TempTree tree;
  test::ScopedEnv local{L"LOCALAPPDATA", tree.path(L"appdata")};
};

batchManifest sampleBatch(const std::wstring& id, const char* createdAt) {
  batchManifest m;
  m.ID = id;
  m.CreatedAt = timeOf(createdAt);
  m.Entries = {{L"C:\\Users\\张三\\AppData\\Local\\Temp\\日志 <1>.log", stagedPathFor(id, 0), 1536},
               {L"\\\\nas\\share\\cache\\a&b.bin", stagedPathFor(id, 1), 0},
               {L"C:\\Temp\\x.tmp", stagedPathFor(id, 2), 9007199254740993}};
  return m;
}

TEST_F(DataFolder, PathsLieInTheDataFolder) {
  const std::wstring base = tree.path(L"appdata\\Ravelmoss");
  EXPECT_EQ(dataDir(), base);
  EXPECT_EQ(batchesDir(), base + L"\\batches");
  EXPECT_EQ(stagingRoot(), base + L"\\staging");
  EXPECT_EQ(historyPath(), base + L"\\history.json");
  EXPECT_EQ(manifestPath(L"20261215-102030"), base + L"\\batches\\20261215-102030.json");
  EXPECT_EQ(batchStagingDir(L"20261215-102030"), base + L"\\staging\\20261215-102030");
  EXPECT_EQ(stagedPathFor(L"20261215-102030", 42), base + L"\\staging\\20261215-102030\\00000042");
  EXPECT_EQ(stagedPathFor(L"b", 123456789), base + L"\\staging\\b\\123456789");
}

TEST(DataDir, FollowsTheEnvironment) {
  {
    test::ScopedEnv local(L"LOCALAPPDATA", L"C:\\Users\\u\\AppData\\.\\Local\\sub\\..\\\\");
    EXPECT_EQ(dataDir(), L"C:\\Users\\u\\AppData\\Local\\Ravelmoss");
  }
  {
    test::ScopedEnv local(L"LOCALAPPDATA", L"relative\\folder");
    test::ScopedEnv profile(L"USERPROFILE", L"D:\\Profiles\\u");
    EXPECT_EQ(dataDir(), L"D:\\Profiles\\u\\AppData\\Local\\Ravelmoss");
  }
  {
    test::ScopedEnv local(L"LOCALAPPDATA", std::nullopt);
    test::ScopedEnv profile(L"USERPROFILE", std::nullopt);
    const std::wstring fallback = dataDir();  // the system's own Local AppData folder
    ASSERT_GE(fallback.size(), 4u) << narrow(fallback);
    EXPECT_EQ(fallback[1], L':');
    EXPECT_EQ(fallback.substr(fallback.size() - 10), L"\\Ravelmoss");
  }
}

TEST_F(DataFolder, ManifestHasTheExactBytes) {
  batchManifest m = sampleBatch(L"20261215-102030", "2026-12-15T10:20:30.1234567+08:00");
  const std::string staged = narrow(batchStagingDir(m.ID));
  std::string escaped;
  for (char c : staged) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_EQ(manifestJson(m),
            "{\n"
            "  \"id\": \"20261215-102030\",\n"
            "  \"createdAt\": \"2026-12-15T10:20:30.1234567+08:00\",\n"
            "  \"entries\": [\n"
            "    {\n"
            "      \"orig\": \"C:\\\\Users\\\\张三\\\\AppData\\\\Local\\\\Temp\\\\日志 \\u003c1\\u003e.log\",\n"
            "      \"staged\": \"" + escaped + "\\\\00000000\",\n"
            "      \"size\": 1536\n"
            "    },\n"
            "    {\n"
            "      \"orig\": \"\\\\\\\\nas\\\\share\\\\cache\\\\a\\u0026b.bin\",\n"
            "      \"staged\": \"" + escaped + "\\\\00000001\",\n"
            "      \"size\": 0\n"
            "    },\n"
            "    {\n"
            "      \"orig\": \"C:\\\\Temp\\\\x.tmp\",\n"
            "      \"staged\": \"" + escaped + "\\\\00000002\",\n"
            "      \"size\": 9007199254740993\n"
            "    }\n"
            "  ]\n"
            "}");
  m.Entries.clear();
  m.CreatedAt = timeOf("2026-12-15T02:20:30Z");
  EXPECT_EQ(manifestJson(m), "{\n  \"id\": \"20261215-102030\",\n  \"createdAt\": \"2026-12-15T02:20:30Z\",\n  \"entries\": []\n}");
}

TEST_F(DataFolder, ManifestRoundTripsAndLeavesNoTemporaryFile) {
  const batchManifest written = sampleBatch(L"20261215-102030", "2026-12-15T10:20:30.123456789+08:00");
  ASSERT_FALSE(saveManifest(written));
  ASSERT_FALSE(saveManifest(written));  // replacing the file works too
  std::vector<batchManifest> read = loadManifests();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].ID, written.ID);
  EXPECT_EQ(read[0].CreatedAt.utcNanos, written.CreatedAt.utcNanos);
  EXPECT_EQ(read[0].CreatedAt.offsetMinutes, 480);
  ASSERT_EQ(read[0].Entries.size(), written.Entries.size());
  for (size_t i = 0; i < read[0].Entries.size(); ++i) {
    EXPECT_EQ(read[0].Entries[i].Orig, written.Entries[i].Orig);
    EXPECT_EQ(read[0].Entries[i].Staged, written.Entries[i].Staged);
    EXPECT_EQ(read[0].Entries[i].Size, written.Entries[i].Size);
  }
  EXPECT_EQ(manifestJson(read[0]), manifestJson(written));
  FolderListing listing;
  ASSERT_TRUE(listFolder(batchesDir(), listing));
  ASSERT_EQ(listing.entries.size(), 1u);
  EXPECT_EQ(listing.name(listing.entries[0]), L"20261215-102030.json");
}

TEST_F(DataFolder, NoBatchesFolderListsNothingAndCreatesNothing) {
  EXPECT_TRUE(loadManifests().empty());
  EXPECT_FALSE(test::pathExists(tree.path(L"appdata")));
}

TEST_F(DataFolder, LoaderSkipsWhatItCannotTrust) {
  const std::wstring dir = tree.dir(L"appdata\\Ravelmoss\\batches");
  auto manifest = [](const std::string& id, const std::string& createdAt, const std::string& size = "1") {
    return "{\"id\": \"" + id + "\", \"createdAt\": \"" + createdAt +
           "\", \"entries\": [{\"orig\": \"C:\\\\a\", \"staged\": \"C:\\\\b\", \"size\": " + size + "}]}";
  };
  const std::string good = "2026-12-15T10:20:30+08:00";
  const struct {
    const wchar_t* name;
    std::string content;
  } skipped[] = {
      {L"upper.JSON", manifest("upper", good)},
      {L"bak.json.bak", manifest("bak", good)},
      {L"a.js", manifest("short", good)},
      {L"~old.json.12-1.tmp", manifest("temp", good)},
      {L"emptyid.json", manifest("", good)},
      {L"noid.json", "{\"createdAt\": \"" + good + "\"}"},
      {L"malformed.json", "{\"id\": \"x\","},
      {L"textsize.json", manifest("textsize", good, "\"1\"")},
      {L"fraction.json", manifest("fraction", good, "1.5")},
      {L"badtime.json", manifest("badtime", "2026-12-15 10:20:30")},
      {L"numberid.json", "{\"id\": 5}"},
      {L"array.json", "[]"},
      {L"entries.json", "{\"id\": \"entries\", \"entries\": {}}"},
      {L"escape.json", manifest("..\\\\..\\\\x", good)},
      {L"drive.json", manifest("C:x", good)},
      {L"device.json", manifest("NUL", good)},
  };
  for (const auto& s : skipped) test::writeFile(joinPath(dir, s.name), s.content);
  tree.dir(L"appdata\\Ravelmoss\\batches\\folder.json");
  test::writeFile(joinPath(dir, L"older.json"), manifest("older", "2026-12-15T10:20:30+08:00"));
  test::writeFile(joinPath(dir, L"newer.json"), manifest("newer", "2026-12-15T03:20:31Z"));
  test::writeFile(joinPath(dir, L"other-name.json"),
                  "{\"ID\": \"renamed\", \"CREATEDAT\": \"2026-12-15T01:00:00+01:00\", \"extra\": [1, 2]}");

  std::vector<batchManifest> listed = loadManifests();
  ASSERT_EQ(listed.size(), 2u);  // a file whose name is not its id is no batch
  EXPECT_EQ(listed[0].ID, L"newer");
  EXPECT_EQ(listed[1].ID, L"older");
  for (const auto& s : skipped) EXPECT_TRUE(test::pathExists(joinPath(dir, s.name))) << narrow(s.name);
  EXPECT_TRUE(test::pathExists(joinPath(dir, L"other-name.json")));
}

TEST(BatchManifest, DrivesAndTotalSize) {
  batchManifest m;
  EXPECT_TRUE(m.drives().empty());
  EXPECT_EQ(m.totalSize(), 0);
  m.Entries = {{L"C:\\a", L"", 5},         {L"\\\\srv\\share\\x", L"", 7}, {L"D:\\x", L"", 1},
               {L"D:\\y", L"", 1},         {L"c:\\b", L"", 0},             {L"relative", L"", 0},
               {L"\\\\srv\\share\\y", L"", 0}};
  EXPECT_EQ(m.drives(), (std::vector<std::wstring>{L"C:", L"\\\\srv\\share", L"D:", L"c:"}));
  EXPECT_EQ(m.totalSize(), 14);
}

TEST(BatchPaths, TellPlainIdsAndOwnPaths) {
  for (const wchar_t* id : {L"20261215-102030", L"20261215-102030-2", L"批次", L"a.b"}) EXPECT_TRUE(isPlainBatchId(id));
  for (const wchar_t* id : {L"", L".", L"..", L"..\\x", L"a\\b", L"a/b", L"C:x", L"x:stream", L"a..b", L"x.", L"x ",
                            L"a*b", L"a\tb", L"NUL", L"con.txt", L"COM1", L"lpt9.json"})
    EXPECT_FALSE(isPlainBatchId(id)) << narrow(id);

  test::ScopedEnv local(L"LOCALAPPDATA", L"C:\\data");
  EXPECT_TRUE(isOwnStagedPath(L"b1", L"C:\\data\\Ravelmoss\\staging\\b1\\00000000"));
  EXPECT_TRUE(isOwnStagedPath(L"b1", L"c:\\DATA\\ravelmoss\\Staging\\B1\\00000042"));
  EXPECT_TRUE(isOwnStagedPath(L"b1", L"C:\\data\\Ravelmoss\\staging\\b1\\123456789"));
  for (const wchar_t* p : {L"C:\\data\\Ravelmoss\\staging\\b2\\00000000", L"C:\\data\\Ravelmoss\\staging\\b1\\0000001",
                           L"C:\\data\\Ravelmoss\\staging\\b1\\000000001", L"C:\\data\\Ravelmoss\\staging\\b1\\00000001.txt",
                           L"C:\\data\\Ravelmoss\\staging\\b1\\sub\\00000001", L"C:\\data\\Ravelmoss\\staging\\b1\\..\\b1\\00000001",
                           L"C:\\data\\Ravelmoss\\staging\\b1\\", L"C:\\Windows\\00000000", L""})
    EXPECT_FALSE(isOwnStagedPath(L"b1", p)) << narrow(p);

  for (const wchar_t* p : {L"C:\\a\\b.txt", L"d:/x/y", L"\\\\srv\\share\\f"}) EXPECT_TRUE(isRestorablePath(p)) << narrow(p);
  for (const wchar_t* p : {L"", L"a\\b", L"\\a\\b", L"C:a", L"C:\\", L"C:\\a\\..\\b", L"C:\\a\\.\\b", L"C:\\a\\\\b",
                           L"C:\\a\\", L"\\\\?\\C:\\a", L"\\\\.\\pipe\\x", L"\\\\srv\\share", L"\\\\srv\\share\\",
                           L"C:\\a\\b.txt:stream", L"\\\\srv\\..\\x"})
    EXPECT_FALSE(isRestorablePath(p)) << narrow(p);
}

}  // namespace
}  // namespace ravel
