// The administrator's policy: each value through a registry seam (the
// machine's value winning over the user's, wrong types and ranges ignored
// and named), its effect on the settings and the categories, and once end
// to end with real values under HKCU\Software\Policies\Ravelmoss.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>

#include "engine/catalogue.h"
#include "settings/policy.h"
#include "settings/process_policy.h"
#include "staging/clean_run.h"
#include "tests/support/temp_tree.h"
#include "win/utf.h"

namespace ravel {
namespace {

class FakeRegistry final : public PolicyRegistry {
 public:
  FakeRegistry& dword(PolicyScope scope, const std::wstring& name, uint32_t n) {
    values_[{scope, name}] = RegValue{REG_DWORD, n, {}};
    return *this;
  }
  FakeRegistry& text(PolicyScope scope, const std::wstring& name, std::vector<std::wstring> texts,
                     unsigned long type = REG_SZ) {
    values_[{scope, name}] = RegValue{type, 0, std::move(texts)};
    return *this;
  }
  std::optional<RegValue> read(PolicyScope scope, std::wstring_view name) const override {
    auto it = values_.find({scope, std::wstring(name)});
    return it == values_.end() ? std::nullopt : std::optional<RegValue>(it->second);
  }

 private:
  std::map<std::pair<PolicyScope, std::wstring>, RegValue> values_;
};

constexpr PolicyScope kMachine = PolicyScope::machine;
constexpr PolicyScope kUser = PolicyScope::user;

TEST(Policy, NothingSetForcesNothing) {
  const Policy p = readPolicy(FakeRegistry());
  EXPECT_TRUE(p.DisabledCategories.empty());
  EXPECT_FALSE(p.ConfirmClean || p.AutoPurge || p.RecentGuard || p.Tray || p.AllowRules || p.ForcedSchedule);
  EXPECT_EQ(p.StagingDays, 7);
  EXPECT_TRUE(p.Ignored.empty());
}

TEST(Policy, MachineValueWinsAndUserFillsTheRest) {
  FakeRegistry r;
  r.dword(kMachine, L"ConfirmClean", 0).dword(kUser, L"ConfirmClean", 1);
  r.dword(kUser, L"Tray", 0);
  r.dword(kUser, L"StagingDays", 30).dword(kMachine, L"StagingDays", 14);
  r.text(kUser, L"DisabledCategories", {L"chrome", L"edge"}, REG_MULTI_SZ);
  const Policy p = readPolicy(r);
  EXPECT_EQ(p.ConfirmClean, false);
  EXPECT_EQ(p.Tray, false);
  EXPECT_EQ(p.StagingDays, 14);
  EXPECT_EQ(p.DisabledCategories, (std::vector<std::string>{"chrome", "edge"}));
  EXPECT_TRUE(p.Ignored.empty());
}

// A bad machine value is ignored as a whole; it does not fall through to
// the user's, which would let a user override the machine's intent.
TEST(Policy, BadValuesAreIgnoredAndNamed) {
  struct Case {
    const wchar_t* name;
    RegValue value;
    const wchar_t* named;
  };
  const Case cases[] = {
      {L"StagingDays", {REG_DWORD, 0, {}}, L"StagingDays: 0"},
      {L"StagingDays", {REG_DWORD, 91, {}}, L"StagingDays: 91"},
      {L"StagingDays", {REG_SZ, 0, {L"14"}}, L"StagingDays: 14"},
      {L"ConfirmClean", {REG_DWORD, 2, {}}, L"ConfirmClean: 2"},
      {L"AllowRules", {REG_SZ, 0, {L"1"}}, L"AllowRules: 1"},
      {L"Schedule", {REG_SZ, 0, {L"weekly funday 03:00"}}, L"bad day funday"},
      {L"Schedule", {REG_SZ, 0, {L"daily 25:00"}}, L"bad time 25:00"},
      {L"Schedule", {REG_DWORD, 1, {}}, L"Schedule: 1"},
      {L"DisabledCategories", {REG_DWORD, 1, {}}, L"DisabledCategories: 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    FakeRegistry r;
    r.dword(kUser, L"StagingDays", 30).dword(kUser, L"ConfirmClean", 1);
    r.text(kUser, L"Schedule", {L"daily 01:00"});
    RegValue bad = c.value;
    r.text(kMachine, c.name, bad.Texts, bad.Type);
    if (bad.Type == REG_DWORD) r.dword(kMachine, c.name, bad.Number);
    const Policy p = readPolicy(r);
    ASSERT_EQ(p.Ignored.size(), 1u);
    EXPECT_NE(p.Ignored[0].find(c.named), std::wstring::npos) << p.Ignored[0];
    const std::wstring name = c.name;
    if (name == L"StagingDays") {
      EXPECT_EQ(p.StagingDays, 7);
    } else if (name == L"ConfirmClean") {
      EXPECT_FALSE(p.ConfirmClean);
    } else if (name == L"Schedule") {
      EXPECT_FALSE(p.ForcedSchedule);
    }
  }
}

// An administrator writes ids as they come: any letter case, spaces
// around, one REG_SZ split on ';'. An id of no category is named.
TEST(Policy, DisabledCategoriesAreReadAsAdministratorsWriteThem) {
  const struct {
    unsigned long type;
    std::vector<std::wstring> texts;
    std::vector<std::string> disabled;
    size_t ignored;
  } cases[] = {
      {REG_SZ, {L"usertemp;chrome"}, {"usertemp", "chrome"}, 0},
      {REG_SZ, {L" UserTemp ; ;Edge;"}, {"usertemp", "edge"}, 0},
      {REG_MULTI_SZ, {L"UserTemp", L" usertemp", L"WinApp2:My Tool", L"windows:Temporary Files"},
       {"usertemp", "usertemp", "winapp2:My Tool", "windows:Temporary Files"}, 0},
      {REG_MULTI_SZ, {L"chrome", L"nosuch"}, {"chrome"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(narrow(c.texts[0]));
    FakeRegistry r;
    r.text(kMachine, L"DisabledCategories", c.texts, c.type);
    const Policy p = readPolicy(r);
    EXPECT_EQ(p.DisabledCategories, c.disabled);
    ASSERT_EQ(p.Ignored.size(), c.ignored);
    if (c.ignored) {
      EXPECT_NE(p.Ignored[0].find(L"nosuch"), std::wstring::npos);
    }
  }
  Policy p;
  p.DisabledCategories = {"usertemp", "winapp2:My Tool"};
  EXPECT_TRUE(p.disables("usertemp") && p.disables("WINAPP2:my tool"));
  EXPECT_FALSE(p.disables("chrome"));
}

TEST(Policy, StagingDaysBoundsAreAccepted) {
  for (uint32_t days : {1u, 90u}) {
    FakeRegistry r;
    r.dword(kMachine, L"StagingDays", days);
    EXPECT_EQ(readPolicy(r).StagingDays, static_cast<int>(days));
  }
}

TEST(Policy, ScheduleTextIsRead) {
  FakeRegistry r;
  r.text(kMachine, L"Schedule", {L"weekly sun 03:00"});
  const Policy p = readPolicy(r);
  ASSERT_TRUE(p.ForcedSchedule);
  EXPECT_EQ(*p.ForcedSchedule, (Schedule{ScheduleKind::weekly, 0, 3, 0, false}));
  FakeRegistry off;
  off.text(kMachine, L"Schedule", {L"off"});
  ASSERT_TRUE(readPolicy(off).ForcedSchedule);
  EXPECT_EQ(readPolicy(off).ForcedSchedule->Kind, ScheduleKind::none);
}

TEST(Policy, ForcedFlagsOverrideTheSettings) {
  Settings s;
  s.ConfirmClean = false;
  s.Tray = true;
  Policy p;
  p.ConfirmClean = true;
  p.Tray = false;
  p.RecentGuard = false;
  applyPolicy(p, s);
  EXPECT_TRUE(s.ConfirmClean);
  EXPECT_FALSE(s.Tray);
  EXPECT_FALSE(s.RecentGuard);
  EXPECT_TRUE(s.AutoPurge);  // not forced: the user's own
}

// A disabled category is unticked, a scan never ticks it, and a clean run
// passes it by even when something ticked it.
TEST(Policy, DisabledCategoryIsNeverTickedNorCleaned) {
  test::TempTree t;
  test::ScopedEnv temp(L"TEMP", t.path(L"Temp")), local(L"LOCALAPPDATA", t.path(L"Local")),
      home(L"USERPROFILE", t.path(L"Home"));
  const std::wstring junk = t.file(L"Temp\\junk.tmp", "old junk");
  CategoryList cats = buildCategories();
  Policy p;
  p.DisabledCategories = {"usertemp"};
  applyPolicy(p, cats);
  Category* usertemp = findCategory(cats, "usertemp");
  ASSERT_TRUE(usertemp);
  EXPECT_TRUE(usertemp->Disabled);
  EXPECT_FALSE(usertemp->Checked);
  usertemp->scan();
  EXPECT_GT(usertemp->Size, 0);
  EXPECT_FALSE(usertemp->Checked);

  for (const auto& c : cats) c->Checked = false;
  usertemp->Checked = true;
  const CleanRunResult run = runClean(cats);
  EXPECT_TRUE(run.results.empty());
  EXPECT_TRUE(test::pathExists(junk));
}

// The real keys of the test prefix: the user's value applies, the file of
// values the installer's template writes is read as written.
TEST(Policy, RealRegistryValuesAreRead) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Policies\\Ravelmoss", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const wchar_t multi[] = L"chrome\0wechat\0";
  ::RegSetValueExW(key, L"DisabledCategories", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof multi);
  const DWORD days = 21;
  ::RegSetValueExW(key, L"StagingDays", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&days), sizeof days);
  const wchar_t schedule[] = L"daily 12:30 low-disk";
  ::RegSetValueExW(key, L"Schedule", 0, REG_SZ, reinterpret_cast<const BYTE*>(schedule), sizeof schedule);
  const Policy p = readPolicy(systemPolicyRegistry());
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Policies\\Ravelmoss");
  ::RegCloseKey(key);
  ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Policies\\Ravelmoss");

  EXPECT_EQ(p.DisabledCategories, (std::vector<std::string>{"chrome", "wechat"}));
  EXPECT_EQ(p.StagingDays, 21);
  ASSERT_TRUE(p.ForcedSchedule);
  EXPECT_EQ(*p.ForcedSchedule, (Schedule{ScheduleKind::daily, 0, 12, 30, true}));
  EXPECT_TRUE(p.Ignored.empty());
}

// A REG_DWORD of another length than four bytes holds no number: it is
// ignored and named, never read as 0.
TEST(Policy, ADwordOfTheWrongSizeIsIgnoredAndNamed) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Policies\\Ravelmoss", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const BYTE two[] = {0, 0};
  ::RegSetValueExW(key, L"Tray", 0, REG_DWORD, two, sizeof two);
  const BYTE eight[] = {5, 0, 0, 0, 0, 0, 0, 0};
  ::RegSetValueExW(key, L"StagingDays", 0, REG_DWORD, eight, sizeof eight);
  const Policy p = readPolicy(systemPolicyRegistry());
  ::RegCloseKey(key);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Policies\\Ravelmoss");
  ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Policies\\Ravelmoss");

  EXPECT_FALSE(p.Tray);
  EXPECT_EQ(p.StagingDays, 7);
  ASSERT_EQ(p.Ignored.size(), 2u);
  EXPECT_NE(p.Ignored[0].find(L"Tray: 2 bytes"), std::wstring::npos) << narrow(p.Ignored[0]);
  EXPECT_NE(p.Ignored[1].find(L"StagingDays: 8 bytes"), std::wstring::npos) << narrow(p.Ignored[1]);
}

}  // namespace
}  // namespace ravel
