// The manifest layout reader against the general JSON reader: on the
// writer's own text both give the same manifest, and everything else is
// left to the general reader, so that a manifest file reads exactly as the
// general reader alone would read it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "staging/manifest.h"
#include "staging/manifest_fast_read.h"
#include "tests/support/temp_tree.h"
#include "win/long_path.h"
#include "win/unique_handle.h"
#include "win/utf.h"

namespace ravel {
namespace {

// Block sizes that split lines, escapes and UTF-8 sequences at every place,
// and the reader's own.
constexpr size_t kBlocks[] = {1, 2, 3, 7, 64, kManifestReadBlock};

LocalTime timeOf(const char* text) {
  std::optional<LocalTime> t = parseRfc3339(text);
  EXPECT_TRUE(t) << text;
  return t.value_or(LocalTime{});
}

std::string describe(const batchManifest& m) {
  std::string s = narrow(m.ID);
  s.append(" ").append(std::to_string(m.CreatedAt.utcNanos)).append(" ").append(std::to_string(m.CreatedAt.offsetMinutes));
  for (const batchEntry& e : m.Entries)
    s.append(" {").append(narrow(e.Orig)).append("|").append(narrow(e.Staged)).append("|").append(std::to_string(e.Size)).append("}");
  return s;
}

bool same(const batchManifest& a, const batchManifest& b) {
  if (a.ID != b.ID || a.CreatedAt.utcNanos != b.CreatedAt.utcNanos ||
      a.CreatedAt.offsetMinutes != b.CreatedAt.offsetMinutes || a.Entries.size() != b.Entries.size())
    return false;
  for (size_t i = 0; i < a.Entries.size(); ++i) {
    const batchEntry &x = a.Entries[i], &y = b.Entries[i];
    if (x.Orig != y.Orig || x.Staged != y.Staged || x.Size != y.Size) return false;
  }
  return true;
}

void expectSameRead(const ManifestRead& got, const ManifestRead& general, const std::string& label) {
  EXPECT_EQ(got.status, general.status) << label;
  EXPECT_TRUE(same(got.manifest, general.manifest)) << label << "\n" << describe(got.manifest) << "\n"
                                                    << describe(general.manifest);
  EXPECT_EQ(got.badSizes, general.badSizes) << label;
}

std::optional<batchManifest> readLayoutOfFile(const std::wstring& path) {
  UniqueFile file(::CreateFileW(osPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(file) << narrow(path);
  return readManifestLayout(file.get());
}

batchEntry entry(std::wstring orig, std::wstring staged, int64_t size) {
  return batchEntry{std::move(orig), std::move(staged), size};
}

batchManifest batch(std::vector<batchEntry> entries, const char* createdAt = "2026-12-15T10:20:30.1234567+08:00") {
  batchManifest m;
  m.ID = L"20261215-102030";
  m.CreatedAt = timeOf(createdAt);
  m.Entries = std::move(entries);
  return m;
}

// Manifests as the program writes them.
std::vector<std::pair<std::string, batchManifest>> writtenManifests() {
  const std::wstring staged = L"C:\\Users\\u\\AppData\\Local\\Ravelmoss\\staging\\20261215-102030\\";
  const std::wstring longPath = L"C:\\" + std::wstring(300, L'd') + L"\\" + std::wstring(5000, L'f') + L".tmp";
  std::wstring everyAscii;
  for (wchar_t c = 1; c < 0x80; ++c) everyAscii += c;
  return {
      {"plain ASCII",
       batch({entry(L"C:\\Users\\u\\AppData\\Local\\Temp\\a.tmp", staged + L"00000000", 1536),
              entry(L"\\\\nas\\share\\cache\\b.bin", staged + L"00000001", 7),
              entry(L"D:\\x", staged + L"00000002", 12)})},
      {"Chinese paths",
       batch({entry(L"C:\\Users\\张三\\AppData\\Local\\Temp\\微信缓存\\日志.log", staged + L"00000000", 1),
              entry(L"C:\\用户\\文件", staged + L"00000001", 2)})},
      {"every escape the writer emits",
       batch({entry(L"C:\\a\"b\\c <x> & y\n\t\r\x01\x1f\x7f|\u2028|\u2029|\u2026", staged + L"00000000", 3),
              entry(everyAscii, staged + L"00000001", 4),
              entry(L"\\\\\\\\\\", L"\"\"", 5)})},
      {"characters of every UTF-8 length",
       batch({entry(L"C:\\é\\߿\\ࠀ\\\uffff\\\U0001F600\\\U0010FFFF", staged + L"00000000", 6)})},
      {"unpaired surrogates (written as U+FFFD)",
       batch({entry(std::wstring(L"C:\\a") + wchar_t(0xD800) + L"b" + wchar_t(0xDC00), staged + L"00000000", 7)})},
      {"no entries", batch({})},
      {"empty texts", batch({entry(L"", L"", 0)})},
      {"sizes 0 and the largest", batch({entry(L"C:\\a", staged + L"00000000", 0),
                                         entry(L"C:\\b", staged + L"00000001", std::numeric_limits<int64_t>::max()),
                                         entry(L"C:\\c", staged + L"00000002", 1000000000000000000)})},
      {"paths longer than 260 and than a block",
       batch({entry(longPath, staged + L"00000000", 8), entry(L"C:\\short", staged + L"00000001", 9)})},
      {"a time in UTC", batch({entry(L"C:\\a", staged + L"00000000", 1)}, "2026-12-15T02:20:30Z")},
      {"a time west of UTC", batch({entry(L"C:\\a", staged + L"00000000", 1)}, "2026-12-15T02:20:30.5-05:30")},
      {"an empty id", [] {
         batchManifest m = batch({});
         m.ID.clear();
         return m;
       }()},
  };
}

class ManifestLayout : public ::testing::Test {
 protected:
  test::TempTree tree;
};

TEST_F(ManifestLayout, ReadsTheWritersTextAsTheGeneralReaderDoes) {
  int n = 0;
  for (const auto& [label, written] : writtenManifests()) {
    const std::string text = manifestJson(written);
    const ManifestRead general = readManifestJsonText(text);
    ASSERT_EQ(general.status, ReadStatus::ok) << label;
    for (size_t block : kBlocks) {
      const std::optional<batchManifest> fast = readManifestLayout(text, block);
      ASSERT_TRUE(fast) << label << ", blocks of " << block;
      EXPECT_TRUE(same(*fast, general.manifest)) << label << ", blocks of " << block << "\n"
                                                 << describe(*fast) << "\n" << describe(general.manifest);
    }
    // And from a file, through the program's own reading.
    const std::wstring path = tree.file(L"m" + std::to_wstring(n++) + L".json", text);
    const std::optional<batchManifest> fromFile = readLayoutOfFile(path);
    ASSERT_TRUE(fromFile) << label;
    EXPECT_TRUE(same(*fromFile, general.manifest)) << label;
    expectSameRead(readManifestFile(path), readManifestJson(path), label);
  }
}

TEST_F(ManifestLayout, WellFormedTextsComeBackAsWritten) {
  for (const auto& [label, written] : writtenManifests()) {
    bool wellFormed = isWellFormedUtf16(written.ID);
    for (const batchEntry& e : written.Entries) wellFormed = wellFormed && isWellFormedUtf16(e.Orig);
    if (!wellFormed) continue;
    const std::optional<batchManifest> fast = readManifestLayout(manifestJson(written));
    ASSERT_TRUE(fast) << label;
    EXPECT_TRUE(same(*fast, written)) << label << "\n" << describe(*fast) << "\n" << describe(written);
  }
}

// One change to the writer's text: `from` replaced by `to` (the first
// occurrence, or every one with `all`).
struct Deviation {
  const char* label;
  std::string from;
  std::string to;
  bool all = false;
};

std::string applied(std::string text, const Deviation& d) {
  size_t at = text.find(d.from);
  EXPECT_NE(at, std::string::npos) << d.label;
  while (at != std::string::npos) {
    text = text.substr(0, at) + d.to + text.substr(at + d.from.size());
    if (!d.all) break;
    at = text.find(d.from, at + d.to.size());
  }
  return text;
}

TEST_F(ManifestLayout, LeavesEveryOtherTextToTheGeneralReader) {
  const batchManifest base = batch({entry(L"C:\\Temp\\a.tmp", L"C:\\s\\00000000", 15), entry(L"C:\\Temp\\日志", L"C:\\s\\00000001", 7)});
  const std::string text = manifestJson(base);
  const Deviation deviations[] = {
      {"key in other case", "\"orig\"", "\"Orig\""},
      {"top key in other case", "\"createdAt\"", "\"createdat\""},
      {"keys in other order", "      \"orig\": \"C:\\\\Temp\\\\a.tmp\",\n      \"staged\": \"C:\\\\s\\\\00000000\",",
       "      \"staged\": \"C:\\\\s\\\\00000000\",\n      \"orig\": \"C:\\\\Temp\\\\a.tmp\","},
      {"tabs for spaces", "      \"size\"", "\t\t\t\"size\""},
      {"one space less", "    {\n", "   {\n"},
      {"a space before the colon", "\"id\":", "\"id\" :"},
      {"no space after the colon", "\"size\": 15", "\"size\":15"},
      {"an unknown key", "      \"size\": 15\n", "      \"size\": 15,\n      \"extra\": 1\n"},
      {"an unknown top key", "  \"entries\"", "  \"note\": \"x\",\n  \"entries\""},
      {"a repeated key", "  \"createdAt\"", "  \"id\": \"20261215-102031\",\n  \"createdAt\""},
      {"a repeated entry key", "      \"size\": 15", "      \"size\": 15,\n      \"size\": 16"},
      {"entries null", std::string("  \"entries\": [\n") + text.substr(text.find("    {")), "  \"entries\": null\n}"},
      {"entries an object", std::string("  \"entries\": [\n") + text.substr(text.find("    {")), "  \"entries\": {}\n}"},
      {"a null entry", "    {\n      \"orig\": \"C:\\\\Temp\\\\a.tmp\",\n      \"staged\": \"C:\\\\s\\\\00000000\",\n      \"size\": 15\n    }",
       "    null"},
      {"a null text", "\"C:\\\\Temp\\\\a.tmp\"", "null"},
      {"a null size", "\"size\": 15", "\"size\": null"},
      {"a negative size", "\"size\": 15", "\"size\": -15"},
      {"minus zero", "\"size\": 15", "\"size\": -0"},
      {"a size beyond 64 bits", "\"size\": 15", "\"size\": 9223372036854775808"},
      {"a size of twenty digits", "\"size\": 15", "\"size\": 10000000000000000000"},
      {"a leading zero", "\"size\": 15", "\"size\": 015"},
      {"two zeros", "\"size\": 15", "\"size\": 00"},
      {"a fraction", "\"size\": 15", "\"size\": 15.0"},
      {"an exponent", "\"size\": 15", "\"size\": 15e0"},
      {"a size as text", "\"size\": 15", "\"size\": \"15\""},
      {"no size", "\"size\": 15", "\"size\": "},
      {"a text as a number", "\"C:\\\\Temp\\\\a.tmp\"", "5"},
      {"an escaped solidus", "Temp\\\\a", "Temp\\/a"},
      {"a backspace escape", "a.tmp", "a\\b.tmp"},
      {"a form feed escape", "a.tmp", "a\\f.tmp"},
      {"a letter escaped", "a.tmp", "\\u0061.tmp"},
      {"upper-case hex", "a.tmp", "\\u003C.tmp"},
      {"a newline as \\u000a", "a.tmp", "\\u000a.tmp"},
      {"a lone surrogate escape", "a.tmp", "\\ud800.tmp"},
      {"a surrogate pair escape", "a.tmp", "\\ud83d\\ude00.tmp"},
      {"an unknown escape", "a.tmp", "\\x.tmp"},
      {"a cut escape", "a.tmp\"", "a.tmp\\u00\""},
      {"a raw <", "a.tmp", "<.tmp"},
      {"a raw &", "a.tmp", "&.tmp"},
      {"a raw U+2028", "a.tmp", "\xE2\x80\xA8.tmp"},
      {"a raw U+2029", "a.tmp", "\xE2\x80\xA9.tmp"},
      {"a raw tab", "a.tmp", "\t.tmp"},
      {"a raw control character", "a.tmp", "\x01.tmp"},
      {"a lone continuation byte", "a.tmp", "\x80.tmp"},
      {"a byte never in UTF-8", "a.tmp", "\xFF.tmp"},
      {"a lead byte cut short", "a.tmp", "\xE6\x97.tmp"},
      {"a lead byte at the end", "a.tmp\"", "a.tmp\xC3\""},
      {"an overlong slash", "a.tmp", "\xC0\xAF.tmp"},
      {"an overlong three-byte form", "a.tmp", "\xE0\x80\xAF.tmp"},
      {"an overlong four-byte form", "a.tmp", "\xF0\x80\x80\xAF.tmp"},
      {"a surrogate in UTF-8", "a.tmp", "\xED\xA0\x80.tmp"},
      {"beyond U+10FFFF", "a.tmp", "\xF4\x90\x80\x80.tmp"},
      {"a five-byte lead", "a.tmp", "\xF8\x88\x80\x80\x80.tmp"},
      {"invalid UTF-8 in the id", "\"20261215-102030\"", "\"20261215\xC3-102030\""},
      {"a time that is not RFC 3339", "2026-12-15T10:20:30.1234567+08:00", "2026-12-15 10:20:30"},
      {"a time as a number", "\"2026-12-15T10:20:30.1234567+08:00\"", "5"},
      {"CRLF line ends", "\n", "\r\n", true},
      {"a newline at the end", "\n  ]\n}", "\n  ]\n}\n"},
      {"a space at the end", "\n  ]\n}", "\n  ]\n} "},
      {"text after the end", "\n  ]\n}", "\n  ]\n}{}"},
      {"a byte-order mark", "{\n  \"id\"", "\xEF\xBB\xBF{\n  \"id\""},
      {"a missing comma", "    },\n", "    }\n"},
      {"a comma after the last entry", "    }\n  ]", "    },\n  ]"},
      {"an unclosed string", "\"C:\\\\Temp\\\\a.tmp\",", "\"C:\\\\Temp\\\\a.tmp,"},
      {"a string ending in a backslash escape", "a.tmp\",", "a.tmp\\\","},
  };
  std::vector<std::pair<std::string, std::string>> cases;
  for (const Deviation& d : deviations) cases.emplace_back(d.label, applied(text, d));
  // Truncated at several places: inside the header, a key, a string, an
  // escape, a UTF-8 sequence, a size, and just before the last brace.
  for (size_t keep : {size_t{0}, size_t{1}, size_t{9}, size_t{40}, text.find("a.tmp") + 1, text.find("\\\\Temp") + 1,
                      text.find("日") + 1, text.find("\"size\": 15") + 9, text.size() - 1})
    cases.emplace_back("cut to " + std::to_string(keep) + " bytes", text.substr(0, keep));

  int n = 0;
  for (const auto& [label, deviant] : cases) {
    for (size_t block : kBlocks) EXPECT_FALSE(readManifestLayout(deviant, block)) << label << ", blocks of " << block;
    const std::wstring path = tree.file(L"d" + std::to_wstring(n++) + L".json", deviant);
    EXPECT_FALSE(readLayoutOfFile(path)) << label;
    expectSameRead(readManifestFile(path), readManifestJson(path), label);
  }
}

// The general reader's recoveries reach a damaged manifest as before: its
// sound entries, and the positions of those whose only fault is the size.
TEST_F(ManifestLayout, DamagedManifestsReadAsTheGeneralReaderReadsThem) {
  const std::string text = manifestJson(batch({entry(L"C:\\a", L"C:\\s\\00000000", 1), entry(L"C:\\b", L"C:\\s\\00000001", 2),
                                               entry(L"C:\\c", L"C:\\s\\00000002", 3)}));
  const std::string damaged = applied(applied(text, {"", "\"size\": 2", "\"size\": -2"}), {"", "\"C:\\\\c\"", "7"});
  const ManifestRead read = readManifestFile(tree.file(L"damaged.json", damaged));
  EXPECT_EQ(read.status, ReadStatus::corrupt);
  ASSERT_EQ(read.manifest.Entries.size(), 2u);
  EXPECT_EQ(read.manifest.Entries[1].Orig, L"C:\\b");
  EXPECT_EQ(read.badSizes, std::vector<size_t>{1});
  EXPECT_EQ(readManifestFile(tree.path(L"missing.json")).status, ReadStatus::missing);
}

// Random damage to the writer's text: whatever the layout reader still
// accepts, the general reader must read the same.
TEST(ManifestLayoutFuzz, AcceptsNothingTheGeneralReaderReadsOtherwise) {
  const std::string text = manifestJson(batch({entry(L"C:\\a<b>\\日志\u2028.tmp", L"C:\\s\\00000000", 120),
                                               entry(L"D:\\\"x\"\t", L"C:\\s\\00000001", 0)}));
  const char alphabet[] = "\\\"u0123456789abcdefABCDEF:,{}[] \n\r\t-.+eE\x80\xBF\xC3\xE2\xED\xF0\xF4\xFF";
  std::mt19937 random(20261215);
  int accepted = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string t = text;
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int c = 0; c < changes && !t.empty(); ++c) {
      const size_t at = random() % t.size();
      const char byte = alphabet[random() % (sizeof alphabet - 1)];
      switch (random() % 3) {
        case 0: t[at] = byte; break;
        case 1: t = t.substr(0, at) + byte + t.substr(at); break;
        default: t = t.substr(0, at) + t.substr(std::min(t.size(), at + 1 + random() % 4));
      }
    }
    const std::optional<batchManifest> fast = readManifestLayout(t, 1 + random() % 40);
    if (!fast) continue;
    ++accepted;
    const ManifestRead general = readManifestJsonText(t);
    EXPECT_EQ(general.status, ReadStatus::ok) << t;
    EXPECT_TRUE(same(*fast, general.manifest)) << t;
  }
  EXPECT_GT(accepted, 0);  // some changes (a size's digit, a path's letter) keep the layout
}

// Random paths as the writer writes them read back as the general reader
// reads them, whatever falls at a block's edge.
TEST(ManifestLayoutFuzz, ReadsRandomPathsAsTheGeneralReader) {
  const wchar_t alphabet[] = {L'a', L'7', L'.', L'\\', L'\\', L'\\', L'"', L'<', L'&', L'\n', L'\x01', L'\x7f',
                              L'\u00e9', L'\u4e2d', L'\u2028', L'\u2029', wchar_t(0xD83D), wchar_t(0xDE00)};
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    std::vector<batchEntry> entries(random() % 6);
    for (batchEntry& e : entries) {
      for (std::wstring* path : {&e.Orig, &e.Staged}) {
        path->resize(random() % 90);
        const size_t kinds = round % 3 ? 6 : std::size(alphabet);
        for (wchar_t& c : *path) c = alphabet[random() % kinds];
      }
      e.Size = static_cast<int64_t>(random());
    }
    const std::string text = manifestJson(batch(std::move(entries)));
    const ManifestRead general = readManifestJsonText(text);
    ASSERT_EQ(general.status, ReadStatus::ok) << text;
    const std::optional<batchManifest> fast = readManifestLayout(text, 1 + random() % 300);
    ASSERT_TRUE(fast) << text;
    EXPECT_TRUE(same(*fast, general.manifest)) << text;
  }
}

}  // namespace
}  // namespace ravel
