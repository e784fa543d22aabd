#include <gtest/gtest.h>

#include "common/file_query.h"
#include "common/fmt_size.h"
#include "tests/support/temp_tree.h"
#include "win/error.h"
#include "win/long_path.h"
#include "win/utf.h"

namespace ravel {
namespace {

TEST(FmtSize, FollowsTheUnitSteps) {
  const struct {
    int64_t bytes;
    const wchar_t* text;
  } cases[] = {
      {-5, L"0 B"},          {0, L"0 B"},          {1, L"1 B"},
      {1023, L"1023 B"},     {1024, L"1.0 KB"},    {1536, L"1.5 KB"},
      {1048575, L"1024.0 KB"}, {1048576, L"1.0 MB"}, {1073741824, L"1.0 GB"},
      {1099511627776LL, L"1.0 TB"}, {1024LL * 1099511627776LL, L"1024.0 TB"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmtSize(c.bytes), c.text) << c.bytes;
}

TEST(Utf, RoundTripsAndOrdersByUtf8Bytes) {
  std::wstring chinese = L"微信缓存 \U0001F600";
  EXPECT_EQ(widen(narrow(chinese)), chinese);
  EXPECT_TRUE(isWellFormedUtf16(chinese));
  EXPECT_FALSE(isWellFormedUtf16(std::wstring(1, wchar_t(0xD800))));
  EXPECT_FALSE(isWellFormedUtf16(std::wstring(1, wchar_t(0xDC00)) + L"a"));
  // U+FF01 sorts before U+1F600 in UTF-8 although its UTF-16 unit is larger.
  EXPECT_TRUE(utf8Less(L"\uFF01", L"\U0001F600"));
  EXPECT_FALSE(utf8Less(L"\U0001F600", L"\uFF01"));
  EXPECT_TRUE(utf8Less(L"B", L"a"));  // byte order: upper case first
}

TEST(Error, KeepsOperationPathAndSystemCode) {
  SetLastError(ERROR_SHARING_VIOLATION);
  Error e = lastFileError(L"remove", L"C:\\x\\y.tmp");
  EXPECT_EQ(e.op, L"remove");
  EXPECT_EQ(e.path, L"C:\\x\\y.tmp");
  EXPECT_EQ(e.code, DWORD(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(e.kind, ErrorKind::system);
  const std::wstring reason = systemMessage(ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(reason.empty());
  EXPECT_NE(reason.back(), L'\n');
}

TEST(LongPath, ConvertsBothWays) {
  EXPECT_EQ(extendedPath(L"C:\\a\\b"), L"\\\\?\\C:\\a\\b");
  EXPECT_EQ(extendedPath(L"\\\\srv\\share\\x"), L"\\\\?\\UNC\\srv\\share\\x");
  EXPECT_EQ(plainPath(L"\\\\?\\C:\\a"), L"C:\\a");
  EXPECT_EQ(plainPath(L"\\\\?\\UNC\\srv\\share\\x"), L"\\\\srv\\share\\x");
  EXPECT_EQ(osPath(L"C:\\short"), L"C:\\short");
  EXPECT_EQ(joinPath(L"C:\\", L"x"), L"C:\\x");
  EXPECT_EQ(joinPath(L"C:\\a\\", L"\\b"), L"C:\\a\\b");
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

}  // namespace
}  // namespace ravel
