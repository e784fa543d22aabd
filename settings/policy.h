#pragma once
// What an administrator has locked through Group Policy (or Intune, which
// writes the same values): read from HKLM\Software\Policies\Ravelmoss,
// each value falling back to HKCU\Software\Policies\Ravelmoss where the
// machine has none. The registry is reached through PolicyRegistry so that
// every rule here can be tried without touching the real one.
//
// A value of the wrong type or out of its range is never half-applied: it
// is ignored as a whole and named in Policy::Ignored, which start-up writes
// to the event log.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/category.h"
#include "settings/schedule.h"
#include "settings/settings.h"

namespace ravel {

enum class PolicyScope { machine, user };

// One registry value as the policy reader sees it.
struct RegValue {
  unsigned long Type = 0;           // REG_DWORD, REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, ...
  uint32_t Number = 0;              // REG_DWORD
  std::vector<std::wstring> Texts;  // REG_SZ and REG_EXPAND_SZ: one; REG_MULTI_SZ: each string
  bool WrongSize = false;           // a REG_DWORD that is not four bytes long: no number at all
};

class PolicyRegistry {
 public:
  virtual ~PolicyRegistry() = default;
  // The value `name` under the policy key of `scope`, or nothing when the
  // key or the value does not exist.
  virtual std::optional<RegValue> read(PolicyScope scope, std::wstring_view name) const = 0;
};

// The policy keys of this machine and user.
const PolicyRegistry& systemPolicyRegistry();

// The names of the values, as the administrative template writes them.
namespace policyValue {
inline constexpr wchar_t kDisabledCategories[] = L"DisabledCategories";
inline constexpr wchar_t kConfirmClean[] = L"ConfirmClean";
inline constexpr wchar_t kAutoPurge[] = L"AutoPurge";
inline constexpr wchar_t kRecentGuard[] = L"RecentGuard";
inline constexpr wchar_t kTray[] = L"Tray";
inline constexpr wchar_t kStagingDays[] = L"StagingDays";
inline constexpr wchar_t kAllowRules[] = L"AllowRules";
inline constexpr wchar_t kSchedule[] = L"Schedule";
inline constexpr wchar_t kOldFileDays[] = L"OldFileDays";
}  // namespace policyValue

constexpr int kDefaultStagingDays = 7;
constexpr int kMinStagingDays = 1;
constexpr int kMaxStagingDays = 90;

struct Policy {
  // Category ids: the twelve in lower case, rule and handler rows
  // ("winapp2:…", "windows:…") with their prefix in lower case. Written
  // in any letter case, with spaces around, as a REG_MULTI_SZ or a REG_SZ
  // list split on ';'; an id of no kind the program has is named in
  // Ignored.
  std::vector<std::string> DisabledCategories;
  // Forced settings; no value leaves the user's choice.
  std::optional<bool> ConfirmClean;
  std::optional<bool> AutoPurge;
  std::optional<bool> RecentGuard;
  std::optional<bool> Tray;
  int StagingDays = kDefaultStagingDays;
  // 0 turns the winapp2.ini rules off: no rule row, category or import
  // (rules/rules_in_use.h).
  std::optional<bool> AllowRules;
  std::optional<Schedule> ForcedSchedule;
  // The age of the old-file categories, 1 to 3650 days.
  std::optional<int> OldFileDays;
  // "StagingDays: 120 (not 1 to 90)", one per value that was ignored.
  std::vector<std::wstring> Ignored;

  // Ids compare without regard to ASCII letter case.
  bool disables(std::string_view categoryId) const;
};

Policy readPolicy(const PolicyRegistry& registry);

// Forces the settings the policy sets in the record. The record is what
// every reader consults; a later save writes the forced value, which the
// user may change again once the policy is gone.
void applyPolicy(const Policy& policy, Settings& settings);
// Marks the categories the policy disables, and unticks them.
void applyPolicy(const Policy& policy, CategoryList& cats);

}  // namespace ravel
