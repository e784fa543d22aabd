// The programs' resources as Windows reads them: Ravelmoss.exe's manifest,
// two icon groups, built-in pictures and help text; ravelmoss-cli.exe's
// manifest; and both version resources, which carry the build's version.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "desktop/picture.h"
#include "ravel_version.h"
#include "resources/resource_ids.h"
#include "win/env.h"
#include "win/unique_handle.h"
#include "win/utf.h"

namespace ravel {
namespace {

std::wstring programPath(const wchar_t* name = L"Ravelmoss.exe") {
  std::wstring self = exePath();
  return self.substr(0, self.find_last_of(L'\\') + 1) + name;
}

class ProgramResources : public ::testing::Test {
 protected:
  void SetUp() override { open(L"Ravelmoss.exe"); }
  void open(const wchar_t* name) {
    module.reset(::LoadLibraryExW(programPath(name).c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(module) << "cannot read " << narrow(programPath(name));
  }
  std::string bytes(LPCWSTR type, int id) {
    HRSRC found = ::FindResourceW(module.get(), MAKEINTRESOURCEW(id), type);
    if (!found) return {};
    HGLOBAL loaded = ::LoadResource(module.get(), found);
    return std::string(static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(module.get(), found));
  }
  UniqueModule module;
};

TEST_F(ProgramResources, ManifestAsksForAdministratorCommonControlsAndPerMonitorDpi) {
  std::string manifest = bytes(MAKEINTRESOURCEW(24), 1);
  ASSERT_FALSE(manifest.empty());
  for (const char* part : {R"(name="Ravelmoss" version="1.0.0.0")", R"(level="requireAdministrator")",
                           R"(uiAccess="false")", R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
                           ">true</dpiAware>", ">PerMonitorV2</dpiAwareness>"}) {
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  }
}

// A scheduled task or a console chooses the console program's rights.
TEST_F(ProgramResources, ConsoleProgramManifestRunsAsInvokerAndLongPathAware) {
  open(L"ravelmoss-cli.exe");
  std::string manifest = bytes(MAKEINTRESOURCEW(24), 1);
  ASSERT_FALSE(manifest.empty());
  for (const char* part : {R"(level="asInvoker")", R"(uiAccess="false")", ">true</longPathAware>"})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos);
}

TEST_F(ProgramResources, TwoIconGroupsOfSevenSizes) {
#pragma pack(push, 2)
  struct GroupHeader {
    WORD reserved, type, count;
  };
  struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
  };
#pragma pack(pop)
  for (int group : {RAVEL_ICON_MAIN, RAVEL_ICON_DEFAULT}) {
    std::string data = bytes(MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, group);
    ASSERT_GE(data.size(), sizeof(GroupHeader)) << group;
    const auto* head = reinterpret_cast<const GroupHeader*>(data.data());
    ASSERT_EQ(head->count, 7) << group;
    ASSERT_EQ(data.size(), sizeof(GroupHeader) + 7 * sizeof(GroupEntry));
    const auto* entries = reinterpret_cast<const GroupEntry*>(data.data() + sizeof(GroupHeader));
    std::vector<int> sizes;
    for (int i = 0; i < 7; ++i) {
      sizes.push_back(entries[i].width == 0 ? 256 : entries[i].width);
      EXPECT_EQ(entries[i].width, entries[i].height);
      EXPECT_EQ(entries[i].bitCount, 32) << group << " image " << i;
      EXPECT_FALSE(bytes(MAKEINTRESOURCEW(3) /* RT_ICON */, entries[i].id).empty());
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256})) << group;
  }
}

// Both programs carry the build's version, each under its own names.
TEST(ProgramVersion, NumbersAndStringsOfBothPrograms) {
  const struct {
    const wchar_t* file;
    const wchar_t* internalName;
    const wchar_t* description;
  } kPrograms[] = {
      {L"Ravelmoss.exe", L"Ravelmoss", L"Ravelmoss 电脑清理"},
      {L"ravelmoss-cli.exe", L"ravelmoss-cli", L"Ravelmoss 电脑清理 (command line)"},
  };
  const DWORD high = (RAVEL_VERSION_MAJOR << 16) | RAVEL_VERSION_MINOR, low = RAVEL_VERSION_PATCH << 16;
  for (const auto& program : kPrograms) {
    SCOPED_TRACE(narrow(program.file));
    std::wstring path = programPath(program.file);
    DWORD ignored = 0;
    DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    auto value = [&](const wchar_t* name) {
      wchar_t* text = nullptr;
      UINT chars = 0;
      std::wstring key = std::wstring(L"\\StringFileInfo\\080404B0\\") + name;
      if (!::VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&text), &chars) || !text)
        return std::wstring();
      return std::wstring(text);
    };
    EXPECT_EQ(value(L"FileVersion"), widen(RAVEL_VERSION_TEXT));
    EXPECT_EQ(value(L"ProductVersion"), widen(RAVEL_VERSION_TEXT));
    EXPECT_EQ(value(L"ProductName"), L"Ravelmoss");
    EXPECT_EQ(value(L"InternalName"), program.internalName);
    EXPECT_EQ(value(L"OriginalFilename"), program.file);
    EXPECT_EQ(value(L"FileDescription"), program.description);
  }
}

TEST(BuiltinPictures, SizesAndColours) {
  const uint32_t blue = 0xFF2F7BFF, white = 0xFFFFFFFF;
  const struct {
    int id;
    int side;
  } pictures[] = {{RAVEL_PNG_APP, 256}, {RAVEL_PNG_TILE, 256}, {RAVEL_PNG_MENU_FILE, 16},
                  {RAVEL_PNG_MENU_SETTINGS, 16}, {RAVEL_PNG_MENU_HELP, 16}};
  for (auto [id, side] : pictures) {
    auto data = builtinData(id);
    ASSERT_FALSE(data.empty()) << id;
    // 8-bit RGBA (colour type 6), not interlaced.
    ASSERT_GT(data.size(), 29u);
    EXPECT_EQ(data[24], 8) << id;
    EXPECT_EQ(data[25], 6) << id;
    EXPECT_EQ(data[28], 0) << id;
    auto picture = decodePng(data);
    ASSERT_TRUE(picture) << id;
    EXPECT_EQ(picture->Width, side);
    EXPECT_EQ(picture->Height, side);
    EXPECT_EQ(picture->Pixels.front() >> 24, 0u) << id << ": transparent outside the drawing";
  }
  auto app = decodePng(builtinData(RAVEL_PNG_APP));
  auto tile = decodePng(builtinData(RAVEL_PNG_TILE));
  // Just inside the rounded square's top edge: the ground colour.
  EXPECT_EQ(app->Pixels[20 * 256 + 128], blue);
  EXPECT_EQ(tile->Pixels[20 * 256 + 128], white);
  EXPECT_FALSE(decodePng({}));
  const uint8_t truncated[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  EXPECT_FALSE(decodePng(truncated));
}

TEST(BuiltinPictures, ResizeAveragesByCoverageAndAlpha) {
  // Left half opaque red, right half transparent green: a 2:1 reduction
  // gives a half-transparent red, not a red-green mixture.
  Picture p{4, 2, {0xFFFF0000, 0x0000FF00, 0xFFFF0000, 0x0000FF00, 0xFFFF0000, 0x0000FF00, 0xFFFF0000, 0x0000FF00}};
  Picture half = resizePicture(p, 2, 1);
  ASSERT_EQ(half.Pixels.size(), 2u);
  EXPECT_EQ(half.Pixels[0], 0x80FF0000u);
  EXPECT_EQ(half.Pixels[1], 0x80FF0000u);
  Picture opaque{2, 2, {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0}};
  EXPECT_EQ(resizePicture(opaque, 2, 2).Pixels, opaque.Pixels);
  EXPECT_EQ(resizePicture(opaque, 1, 1).Pixels, std::vector<uint32_t>{0xFF586878});
}

TEST(HelpText, Utf8WithLineFeedsOnly) {
  auto data = builtinData(RAVEL_HELP_TEXT);
  std::string text(reinterpret_cast<const char*>(data.data()), data.size());
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 94);
  EXPECT_EQ(text.back(), '\n');
  const std::string title = "Ravelmoss 电脑清理 v" RAVEL_VERSION_TEXT " 使用说明\n";
  EXPECT_EQ(text.rfind(title + "================================\n官网：", 0), 0u);
  EXPECT_TRUE(isWellFormedUtf16(widen(text)));
  EXPECT_EQ(narrow(widen(text)), text);  // valid UTF-8 throughout
  size_t headings = 0;
  for (size_t at = text.find("\n== "); at != std::string::npos; at = text.find("\n== ", at + 1)) ++headings;
  EXPECT_EQ(headings, 10u);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    EXPECT_LE(widen(text.substr(start, end - start)).size(), 49u) << text.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace ravel
