// ravelmoss-cli's rules and exclusions end to end: import, list, scan,
// preview and clean of rule ids, and the exclusion list, checked against
// what the console prints and what the disk holds afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/run_program.h"
#include "tests/support/temp_tree.h"
#include "win/utf.h"

namespace ravel {
namespace {

constexpr char kRules[] =
    "; Version: test\r\n; # of entries: 3\r\n\r\n"
    "[Demo App *]\r\nLangSecRef=3021\r\nDetectFile=%LocalAppData%\\Demo\r\nWarning=Closes Demo.\r\n"
    "FileKey1=%LocalAppData%\\Demo\\Cache|*.*|RECURSE\r\nFileKey2=%WinDir%\\Demo|*.log\r\n\r\n"
    "[Absent App *]\r\nLangSecRef=3022\r\nDetectFile=%LocalAppData%\\NoSuchApp\r\nFileKey1=%LocalAppData%\\NoSuchApp|*.*\r\n\r\n"
    "[Registry Only *]\r\nRegKey1=HKCU\\Software\\Demo\r\n";

class CliRules : public ::testing::Test {
 protected:
  test::TempTree t;
  test::ScopedEnv profile{L"USERPROFILE", t.path(L"profile")};
  test::ScopedEnv local{L"LOCALAPPDATA", t.path(L"profile\\AppData\\Local")};
  test::ScopedEnv temp{L"TEMP", t.path(L"tmp")};

  std::wstring rulesFile() const { return t.path(L"profile\\AppData\\Local\\Ravelmoss\\winapp2.ini"); }
  test::ProgramResult cli(const std::vector<std::wstring>& args) { return test::runProgram(L"ravelmoss-cli.exe", args); }
  void SetUp() override {
    t.file(L"profile\\AppData\\Local\\Demo\\Cache\\a.bin", "aaaa");
    t.file(L"profile\\AppData\\Local\\Demo\\Cache\\sub\\b.psd", "bb");
    t.file(L"profile\\AppData\\Local\\Demo\\keep.txt", "keep");
  }
};

TEST_F(CliRules, ImportRefusesAFileWithoutEntriesAndKeepsTheOldOne) {
  const std::wstring good = t.file(L"good.ini", kRules), empty = t.file(L"empty.ini", "; only a comment\r\n");
  test::ProgramResult r = cli({L"rules", L"import", good});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "imported 3 rules; 1 programs detected on this machine.\n");
  EXPECT_EQ(test::readFile(rulesFile()), kRules);

  r = cli({L"rules", L"import", empty});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("holds no rules entry"), std::string::npos) << r.err;
  EXPECT_EQ(test::readFile(rulesFile()), kRules);
  EXPECT_EQ(cli({L"rules", L"import", t.path(L"missing.ini")}).exitCode, 7);

  r = cli({L"rules", L"--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json list = nlohmann::json::parse(r.out);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], nlohmann::json::parse(R"({"id": "winapp2:Demo App", "name": "Demo App", "group": "应用程序",
      "detected": true, "warning": "Closes Demo.", "fileKeys": 1,
      "unusable": [{"key": "FileKey2", "reason": "不在当前用户的文件夹内"}]})"));
  EXPECT_EQ(list[1]["detected"], false);
  EXPECT_EQ(list[2]["fileKeys"], 0);
  EXPECT_EQ(list[2]["unusable"][0]["reason"], "不清理注册表");
}

// The administrator's AllowRules=0 (a real value of the test prefix's
// user): no rule is shown, imported or acted on.
TEST_F(CliRules, APolicyThatTurnsRulesOffRefusesThemEverywhere) {
  test::writeFile(rulesFile(), kRules);
  const wchar_t* key = L"Software\\Policies\\Ravelmoss";
  HKEY policy = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &policy, nullptr), 0);
  const DWORD off = 0;
  ::RegSetValueExW(policy, L"AllowRules", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
  ::RegCloseKey(policy);

  test::ProgramResult scan = cli({L"scan", L"--json"});
  test::ProgramResult clean = cli({L"clean", L"winapp2:Demo App", L"--yes"});
  test::ProgramResult import = cli({L"rules", L"import", t.file(L"other.ini", kRules)});
  ::RegDeleteKeyW(HKEY_CURRENT_USER, key);

  ASSERT_EQ(scan.exitCode, 0) << scan.err;
  EXPECT_EQ(nlohmann::json::parse(scan.out).size(), 16u);
  EXPECT_EQ(clean.exitCode, 2);
  EXPECT_NE(clean.err.find("policy AllowRules"), std::string::npos) << clean.err;
  EXPECT_EQ(import.exitCode, 2);
  EXPECT_NE(import.err.find("policy AllowRules"), std::string::npos) << import.err;
  EXPECT_TRUE(test::pathExists(t.path(L"profile\\AppData\\Local\\Demo\\Cache\\a.bin")));
}

TEST_F(CliRules, DetectedRulesScanPreviewAndCleanByTheirIds) {
  test::writeFile(rulesFile(), kRules);
  test::ProgramResult r = cli({L"scan", L"--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json scan = nlohmann::json::parse(r.out);
  ASSERT_EQ(scan.size(), 17u);  // the sixteen categories, then the one detected rule
  EXPECT_FALSE(scan[15].contains("rule"));
  EXPECT_EQ(scan[16]["id"], "winapp2:Demo App");
  EXPECT_EQ(scan[16]["rule"], true);
  EXPECT_EQ(scan[16]["size"], 6);
  EXPECT_EQ(scan[16]["checked"], false);

  r = cli({L"preview", L"winapp2:Absent App"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("winapp2:Absent App"), std::string::npos) << r.err;
  EXPECT_EQ(cli({L"clean", L"winapp2:No Such", L"--yes"}).exitCode, 2);
  // A slip of an id names the ids it may have meant, rule ids included.
  for (const auto& [id, text] : {std::pair{L"winapp2:Demo Ap", "no rule winapp2:Demo Ap in the rules file (did you mean winapp2:Demo App?)\n"},
                                 std::pair{L"demo app", "unknown category demo app (did you mean winapp2:Demo App?)\n"}}) {
    r = cli({L"preview", id});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
  }

  r = cli({L"clean", L"--recommended", L"--yes", L"--json"});
  EXPECT_EQ(test::readFile(t.path(L"profile\\AppData\\Local\\Demo\\Cache\\a.bin")), "aaaa") << r.out;

  r = cli({L"clean", L"winapp2:Demo App", L"--yes", L"--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json run = nlohmann::json::parse(r.out);
  EXPECT_EQ(run["results"][0]["id"], "winapp2:Demo App");
  EXPECT_EQ(run["results"][0]["files"], 2);
  EXPECT_EQ(run["results"][0]["staged"], true);
  EXPECT_FALSE(test::pathExists(t.path(L"profile\\AppData\\Local\\Demo\\Cache\\a.bin")));
  EXPECT_EQ(test::readFile(t.path(L"profile\\AppData\\Local\\Demo\\keep.txt")), "keep");
  r = cli({L"restore", widen(run["batch"].get<std::string>())});
  EXPECT_EQ(r.out, "restored 2, skipped 0\n");
  EXPECT_EQ(test::readFile(t.path(L"profile\\AppData\\Local\\Demo\\Cache\\sub\\b.psd")), "bb");
}

TEST_F(CliRules, ExclusionsAreKeptAsGivenAndHoldForPreview) {
  test::writeFile(rulesFile(), kRules);
  const std::wstring pattern = t.path(L"profile\\AppData\\Local\\Demo\\Cache") + L"|*.PSD";
  EXPECT_EQ(cli({L"exclude", L"add", pattern}).out, "excluded: " + narrow(pattern) + "\n");
  EXPECT_EQ(cli({L"exclude", L"add", pattern}).out, "already excluded: " + narrow(pattern) + "\n");
  EXPECT_EQ(cli({L"exclude", L"add", L"relative\\folder"}).exitCode, 2);
  EXPECT_EQ(cli({L"exclude", L"add", L"C:\\x|sub\\*.psd"}).exitCode, 2);
  test::ProgramResult r = cli({L"exclude", L"--json"});
  EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json::array({narrow(pattern)}));

  r = cli({L"preview", L"winapp2:Demo App"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("a.bin"), std::string::npos);
  EXPECT_EQ(r.out.find("b.psd"), std::string::npos) << r.out;

  // Removed as Windows compares paths: another letter case, a trailing
  // backslash; the entry is named as it was kept.
  std::wstring otherSpelling = t.path(L"PROFILE\\AppData\\Local\\Demo\\Cache\\") + L"|*.psd";
  r = cli({L"exclude", L"remove", otherSpelling});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "no longer excluded: " + narrow(pattern) + "\n");
  EXPECT_EQ(cli({L"exclude", L"remove", pattern}).exitCode, 2);
  EXPECT_EQ(cli({L"exclude"}).out, "nothing is excluded\n");
  EXPECT_NE(cli({L"preview", L"winapp2:Demo App"}).out.find("b.psd"), std::string::npos);

  // A variable is kept as typed and stands for its value when used.
  EXPECT_EQ(cli({L"exclude", L"add", L"%LOCALAPPDATA%\\Demo\\Cache"}).exitCode, 0);
  EXPECT_EQ(nlohmann::json::parse(cli({L"exclude", L"--json"}).out), nlohmann::json::array({"%LOCALAPPDATA%\\Demo\\Cache"}));
  r = cli({L"preview", L"winapp2:Demo App"});
  EXPECT_EQ(r.out.find("a.bin"), std::string::npos) << r.out;
  EXPECT_EQ(cli({L"exclude", L"add", L"%RAVEL_NO_SUCH_VARIABLE%\\x"}).exitCode, 2);
}

}  // namespace
}  // namespace ravel
