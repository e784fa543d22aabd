// The settings file, the process-wide record and start with Windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "data/data_folder.h"
#include "engine/recent_guard.h"
#include "settings/autostart.h"
#include "settings/process_settings.h"
#include "settings/settings.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_tree.h"
#include "win/env.h"
#include "win/unique_handle.h"
#include "win/utf.h"

namespace ravel {
namespace {

class SettingsFile : public ::testing::Test {
 protected:
  test::TempTree tree;
  test::ScopedEnv local{L"LOCALAPPDATA", tree.path(L"appdata")};
};

struct Flags {
  bool autoStart, tray, remember, confirmClean, recentGuard, autoPurge, autoMigrated;
};

Flags flagsOf(const Settings& s) {
  return {s.AutoStart, s.Tray, s.Remember, s.ConfirmClean, s.RecentGuard, s.AutoPurge, s.AutoMigrated};
}

std::string describe(const Flags& f) {
  std::string out;
  for (bool b : {f.autoStart, f.tray, f.remember, f.confirmClean, f.recentGuard, f.autoPurge, f.autoMigrated})
    out += b ? '1' : '0';
  return out;
}

TEST_F(SettingsFile, ReadsPresenceAndTypesAsDocumented) {
  //                               autoStart tray remember confirm recent purge migrated
  const Flags defaults{false, true, true, true, true, true, false};
  const Flags nullFile{false, false, false, true, true, true, false};
  const struct {
    const char* what;
    std::optional<std::string> file;
    Flags flags;
    bool bounds;
  } cases[] = {
      {"no file", std::nullopt, defaults, false},
      {"only tray false", R"({"tray": false})", {false, false, false, true, true, true, false}, false},
      {"empty object", "{}", nullFile, false},
      {"confirmClean false", R"({"confirmClean": false})", {false, false, false, false, true, true, false}, false},
      {"capital ConfirmClean", R"({"ConfirmClean": false})", nullFile, false},
      {"tray as text", R"({"tray": "no", "autoStart": true})", defaults, false},
      {"null", "null", nullFile, false},
      {"array", "[]", defaults, false},
      {"malformed", R"({"tray": false)", defaults, false},
      {"bounds with a fraction", R"({"tray": false, "bounds": {"x": 1.5}})", defaults, false},
      {"bounds as text", R"({"bounds": "0,0,1,1"})", defaults, false},
      {"everything, other case",
       R"({"BOUNDS": {"X": 1, "y": -2, "W": 3, "h": 4}, "AUTOSTART": true, "Tray": true, "remember": true,
           "confirmClean": false, "recentGuard": false, "autoPurge": false, "autoMigrated": true, "unknown": [1]})",
       {true, true, true, false, false, false, true}, true},
  };
  for (const auto& c : cases) {
    if (c.file) test::writeFile(settingsPath(), *c.file);
    else ::DeleteFileW(settingsPath().c_str());
    std::unique_ptr<Settings> s = loadSettings();
    EXPECT_EQ(describe(flagsOf(*s)), describe(c.flags)) << c.what;
    EXPECT_EQ(s->Bounds.has_value(), c.bounds) << c.what;
    if (c.bounds) {
      EXPECT_EQ(*s->Bounds, (winBounds{1, -2, 3, 4}));
    }
  }
}

// Nesting beyond any real settings file, and other damage, gives the
// defaults and sets the file aside, so the next save cannot destroy it.
TEST_F(SettingsFile, ADamagedFileIsSetAsideAndNeverOverwritten) {
  std::string deep = R"({"tray": false, "unknown": )";
  for (int i = 0; i < 200000; ++i) deep += "[";
  const std::string damaged[] = {deep, R"({"tray": false)", R"({"tray": 1})", R"({"bounds": {"x": [[[1]]]}})",
                                 std::string("{\"tray\": \"\xff\"}")};
  for (const std::string& text : damaged) {
    test::removeTree(dataDir());
    test::writeFile(settingsPath(), text);
    std::unique_ptr<Settings> s = loadSettings();
    EXPECT_TRUE(s->Tray) << text.substr(0, 40);
    EXPECT_FALSE(test::pathExists(settingsPath())) << text.substr(0, 40);
    EXPECT_EQ(test::readFile(settingsPath() + L".bad"), text) << text.substr(0, 40);
    saveSettings(*s);
    EXPECT_EQ(test::readFile(settingsPath() + L".bad"), text) << text.substr(0, 40);
  }
}

TEST_F(SettingsFile, WritesTheExactBytesAndReadsThemBack) {
  EXPECT_EQ(settingsPath(), tree.path(L"appdata\\Ravelmoss\\settings.json"));
  Settings s;
  saveSettings(s);  // creates the data folder
  EXPECT_EQ(test::readFile(settingsPath()),
            "{\n  \"autoStart\": false,\n  \"tray\": true,\n  \"remember\": true,\n  \"confirmClean\": true,\n"
            "  \"recentGuard\": true,\n  \"autoPurge\": true,\n  \"autoMigrated\": false,\n  \"oldFileDays\": 30,\n"
            "  \"exclusions\": []\n}");
  s.Bounds = winBounds{-8, 16, 1024, 768};
  s.Tray = false;
  s.AutoMigrated = true;
  s.Exclusions = {L"D:\\照片", L"C:\\Work|*.psd"};
  saveSettings(s);
  EXPECT_EQ(test::readFile(settingsPath()),
            "{\n  \"bounds\": {\n    \"x\": -8,\n    \"y\": 16,\n    \"w\": 1024,\n    \"h\": 768\n  },\n"
            "  \"autoStart\": false,\n  \"tray\": false,\n  \"remember\": true,\n  \"confirmClean\": true,\n"
            "  \"recentGuard\": true,\n  \"autoPurge\": true,\n  \"autoMigrated\": true,\n  \"oldFileDays\": 30,\n"
            "  \"exclusions\": [\n    \"D:\\\\照片\",\n    \"C:\\\\Work|*.psd\"\n  ]\n}");
  std::unique_ptr<Settings> back = loadSettings();
  EXPECT_EQ(describe(flagsOf(*back)), describe(flagsOf(s)));
  EXPECT_EQ(back->Bounds, s.Bounds);
  EXPECT_EQ(back->Exclusions, s.Exclusions);
}

// A file from before the list existed reads as an empty list; a list that
// holds anything but texts refuses the file, as any value of a wrong type.
TEST_F(SettingsFile, ExclusionsReadAsTextsOnly) {
  const struct {
    const char* file;
    std::vector<std::wstring> exclusions;
    bool tray;
  } cases[] = {
      {R"({"tray": false})", {}, false},
      {R"({"tray": false, "exclusions": ["C:\\A", "C:\\B|*.log"]})", {L"C:\\A", L"C:\\B|*.log"}, false},
      {R"({"tray": false, "exclusions": null})", {}, false},
      {R"({"tray": false, "exclusions": "C:\\A"})", {}, true},
      {R"({"tray": false, "exclusions": ["C:\\A", 1]})", {}, true},
      {R"({"tray": false, "exclusions": [["C:\\A"]]})", {}, true},
  };
  for (const auto& c : cases) {
    test::removeTree(dataDir());
    test::writeFile(settingsPath(), c.file);
    std::unique_ptr<Settings> s = loadSettings();
    EXPECT_EQ(s->Exclusions, c.exclusions) << c.file;
    EXPECT_EQ(s->Tray.load(), c.tray) << c.file;
  }
}

// The window keeps its record for hours while the console changes the
// file: each save changes only what its own process changed, and takes in
// the rest. Two records loaded from one file stand for the two programs.
TEST_F(SettingsFile, ASaveKeepsWhatAnotherProcessChanged) {
  using Change = std::function<void(Settings&)>;
  using Bounds = std::optional<winBounds>;
  const struct {
    const char* what;
    Change window, console;
    bool tray, confirmClean;
    std::vector<std::wstring> exclusions;
    Bounds bounds;
  } cases[] = {
      {"different flags", [](Settings& s) { s.Tray = false; }, [](Settings& s) { s.ConfirmClean = false; }, false, false,
       {L"C:\\A", L"C:\\B"}, {}},
      {"an exclusion removed by the console, a flag in the window",
       [](Settings& s) { s.Tray = false; },
       [](Settings& s) { s.Exclusions.erase(s.Exclusions.begin()); }, false, true, {L"C:\\B"}, {}},
      {"exclusions added and removed on both sides",
       [](Settings& s) { s.Exclusions = {L"C:\\A", L"C:\\W"}; },
       [](Settings& s) { s.Exclusions = {L"C:\\C", L"C:\\B", L"C:\\A"}; }, true, true,
       {L"C:\\A", L"C:\\C", L"C:\\W"}, {}},  // the file's order, then what was added
      {"bounds in the window, an exclusion added by the console",
       [](Settings& s) { s.Bounds = winBounds{1, 2, 3, 4}; },
       [](Settings& s) { s.Exclusions.push_back(L"D:\\照片"); }, true, true, {L"C:\\A", L"C:\\B", L"D:\\照片"},
       winBounds{1, 2, 3, 4}},
      {"the same setting: the later save wins", [](Settings& s) { s.Bounds = winBounds{2, 2, 2, 2}; },
       [](Settings& s) { s.Bounds = winBounds{1, 1, 1, 1}; }, true, true, {L"C:\\A", L"C:\\B"},
       winBounds{2, 2, 2, 2}},
  };
  for (const auto& c : cases) {
    test::removeTree(dataDir());
    test::writeFile(settingsPath(), R"({"exclusions": ["C:\\A", "C:\\B"], "tray": true})");
    std::unique_ptr<Settings> window = loadSettings(), console = loadSettings();
    c.console(*console);
    saveSettings(*console);
    c.window(*window);
    saveSettings(*window);
    const std::unique_ptr<Settings> file = loadSettings();
    for (const auto& [who, record] : {std::pair{"file", file.get()}, std::pair{"window", window.get()}}) {
      EXPECT_EQ(record->Tray.load(), c.tray) << c.what << ", " << who;
      EXPECT_EQ(record->ConfirmClean.load(), c.confirmClean) << c.what << ", " << who;
      EXPECT_EQ(record->Exclusions, c.exclusions) << c.what << ", " << who;
      EXPECT_EQ(record->Bounds, c.bounds) << c.what << ", " << who;
    }
  }
}

// The window takes in another program's change when it is next activated,
// keeping its own change that is not saved yet.
TEST_F(SettingsFile, ARefreshTakesInOtherChanges) {
  test::writeFile(settingsPath(), R"({"exclusions": ["C:\\A"]})");
  std::unique_ptr<Settings> window = loadSettings(), console = loadSettings();
  EXPECT_FALSE(refreshSettings(*window));  // nothing changed
  console->Exclusions.clear();
  console->AutoPurge = false;
  saveSettings(*console);
  window->Bounds = winBounds{5, 6, 7, 8};  // not saved yet
  EXPECT_TRUE(refreshSettings(*window));
  EXPECT_TRUE(window->Exclusions.empty());
  EXPECT_FALSE(window->AutoPurge.load());
  EXPECT_EQ(window->Bounds, (winBounds{5, 6, 7, 8}));
  EXPECT_FALSE(refreshSettings(*window));
  saveSettings(*window);
  std::unique_ptr<Settings> file = loadSettings();
  EXPECT_EQ(file->Bounds, (winBounds{5, 6, 7, 8}));
  EXPECT_FALSE(file->AutoPurge.load());
}

// Two processes saving at once, each a different flag and forty
// exclusions of its own, from records loaded once: every change is kept.
// Without the lock a save can read the file just before the other
// process replaces it, and write back a list without the other's latest.
TEST_F(SettingsFile, TwoProcessesSavingAtOnceLoseNothing) {
  test::writeFile(settingsPath(), "{}");
  constexpr int kCount = 40;
  {
    test::StartedProgram a(L"settings_writer.exe", {L"a", L"tray", std::to_wstring(kCount)});
    test::StartedProgram b(L"settings_writer.exe", {L"b", L"confirmClean", std::to_wstring(kCount)});
    ASSERT_EQ(a.wait(), 0);
    ASSERT_EQ(b.wait(), 0);
  }
  std::unique_ptr<Settings> s = loadSettings();
  EXPECT_FALSE(s->Tray.load());
  EXPECT_FALSE(s->ConfirmClean.load());
  std::vector<std::wstring> missing;
  for (const wchar_t* tag : {L"a", L"b"})
    for (int i = 0; i < kCount; ++i) {
      const std::wstring e = std::wstring(L"C:\\race\\") + tag + L"\\" + std::to_wstring(i);
      if (std::find(s->Exclusions.begin(), s->Exclusions.end(), e) == s->Exclusions.end()) missing.push_back(e);
    }
  EXPECT_TRUE(missing.empty()) << missing.size() << " lost, first " << narrow(missing.front());
  EXPECT_EQ(s->Exclusions.size(), 2u * kCount);
}

TEST_F(SettingsFile, RecentGuardFollowsTheInstalledRecord) {
  test::writeFile(settingsPath(), R"({"recentGuard": false})");
  std::unique_ptr<Settings> s = loadSettings();
  EXPECT_FALSE(heldBackAsRecent(false, nowFileTime()));  // nothing installed: nothing held back
  installProcessSettings(s.get());
  EXPECT_EQ(processSettings(), s.get());
  EXPECT_FALSE(heldBackAsRecent(false, nowFileTime()));
  s->RecentGuard = true;  // as the menu flips it
  EXPECT_TRUE(heldBackAsRecent(false, nowFileTime()));
  EXPECT_FALSE(heldBackAsRecent(true, nowFileTime()));
  EXPECT_FALSE(heldBackAsRecent(false, test::longAgo()));
  installProcessSettings(nullptr);
  EXPECT_FALSE(heldBackAsRecent(false, nowFileTime()));
}

// The Run value of the current user, restored after each test.
class RunValue : public ::testing::Test {
 protected:
  static constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  UniqueRegKey key;
  void SetUp() override {
    HKEY raw = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    key.reset(raw);
    ::RegDeleteValueW(key.get(), L"Ravelmoss");
  }
  void TearDown() override { ::RegDeleteValueW(key.get(), L"Ravelmoss"); }
  void set(DWORD type, const std::wstring& text) {
    ::RegSetValueExW(key.get(), L"Ravelmoss", 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  std::optional<std::pair<DWORD, std::wstring>> get() {
    wchar_t data[2048];
    DWORD type = 0, bytes = sizeof data;
    if (::RegQueryValueExW(key.get(), L"Ravelmoss", nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes) !=
        ERROR_SUCCESS)
      return std::nullopt;
    return std::make_pair(type, std::wstring(data, bytes / sizeof(wchar_t) - 1));
  }
};

TEST_F(RunValue, IsOnOnlyForThisExecutableAsAString) {
  const std::wstring expected = L"\"" + exePath() + L"\" --tray";
  std::wstring otherCase = expected;
  for (wchar_t& c : otherCase) c = static_cast<wchar_t>(iswupper(c) ? towlower(c) : towupper(c));
  const DWORD dword = 1;
  EXPECT_FALSE(autoStartEnabled());
  const struct {
    const char* what;
    DWORD type;
    std::wstring text;
    bool on;
  } cases[] = {
      {"REG_SZ", REG_SZ, expected, true},
      {"REG_EXPAND_SZ", REG_EXPAND_SZ, expected, true},
      {"another path", REG_SZ, L"\"C:\\Other\\Ravelmoss.exe\" --tray", false},
      {"another letter case", REG_SZ, otherCase, false},
      {"without --tray", REG_SZ, L"\"" + exePath() + L"\"", false},
  };
  for (const auto& c : cases) {
    set(c.type, c.text);
    EXPECT_EQ(autoStartEnabled(), c.on) << c.what;
  }
  ::RegSetValueExW(key.get(), L"Ravelmoss", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword), sizeof dword);
  EXPECT_FALSE(autoStartEnabled()) << "REG_DWORD";
}

TEST_F(RunValue, SwitchingWritesAndDeletesTheValue) {
  applyAutoStart(false);  // nothing there: nothing happens
  EXPECT_FALSE(get());
  set(REG_SZ, L"\"C:\\Old\\Ravelmoss.exe\" --tray");
  applyAutoStart(true);
  auto value = get();
  ASSERT_TRUE(value);
  EXPECT_EQ(value->first, DWORD(REG_SZ));
  EXPECT_EQ(value->second, L"\"" + exePath() + L"\" --tray");
  EXPECT_TRUE(autoStartEnabled());
  applyAutoStart(false);
  EXPECT_FALSE(get());
  EXPECT_FALSE(autoStartEnabled());
}

}  // namespace
}  // namespace ravel
