#include "settings/policy.h"

#include <windows.h>

#include <algorithm>

#include "engine/catalogue.h"
#include "engine/old_files.h"
#include "win/utf.h"

namespace ravel {

namespace {

// The machine's value wins; the user's applies where the machine has none.
std::optional<RegValue> policyValueOf(const PolicyRegistry& registry, std::wstring_view name) {
  if (auto machine = registry.read(PolicyScope::machine, name)) return machine;
  return registry.read(PolicyScope::user, name);
}

bool isNumber(const RegValue& value) { return value.Type == REG_DWORD && !value.WrongSize; }

std::wstring describe(const RegValue& value) {
  if (isNumber(value)) return std::to_wstring(value.Number);
  std::wstring text;
  for (const std::wstring& t : value.Texts) text += (text.empty() ? L"" : L", ") + t;
  return text;
}

void ignore(Policy& policy, std::wstring_view name, const RegValue& value, std::wstring_view why) {
  policy.Ignored.push_back(std::wstring(name) + L": " + describe(value) + L" (" + std::wstring(why) + L")");
}

void readFlag(const PolicyRegistry& registry, Policy& policy, const wchar_t* name, std::optional<bool>& flag) {
  const auto value = policyValueOf(registry, name);
  if (!value) return;
  if (!isNumber(*value) || value->Number > 1) return ignore(policy, name, *value, L"not a DWORD of 0 or 1");
  flag = value->Number == 1;
}

std::string asciiLowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The id as the program spells it; empty when it names no category the
// program could have.
std::string knownCategoryId(std::string id) {
  for (const char* prefix : {"winapp2:", "windows:"}) {
    const size_t n = std::string_view(prefix).size();
    if (id.size() > n && asciiLowered(id.substr(0, n)) == prefix) return prefix + id.substr(n);
  }
  id = asciiLowered(std::move(id));
  for (const auto& c : buildCategories())
    if (c->ID == id) return id;
  return {};
}

std::wstring trimmedText(std::wstring_view text) {
  const size_t first = text.find_first_not_of(L" \t");
  if (first == std::wstring_view::npos) return {};
  return std::wstring(text.substr(first, text.find_last_not_of(L" \t") - first + 1));
}

void readDisabled(const PolicyRegistry& registry, Policy& policy) {
  const auto value = policyValueOf(registry, policyValue::kDisabledCategories);
  if (!value) return;
  if (value->Type != REG_MULTI_SZ && value->Type != REG_SZ && value->Type != REG_EXPAND_SZ)
    return ignore(policy, policyValue::kDisabledCategories, *value, L"not a list of category ids");
  std::vector<std::wstring> items;
  for (const std::wstring& text : value->Texts) {
    if (value->Type == REG_MULTI_SZ) {
      items.push_back(text);
      continue;
    }
    for (size_t at = 0; at <= text.size();) {
      const size_t end = std::min(text.find(L';', at), text.size());
      items.push_back(text.substr(at, end - at));
      at = end + 1;
    }
  }
  for (const std::wstring& item : items) {
    const std::wstring id = trimmedText(item);
    if (id.empty()) continue;
    const std::string known = knownCategoryId(narrow(id));
    if (known.empty()) ignore(policy, policyValue::kDisabledCategories, RegValue{REG_SZ, 0, {id}}, L"no such category");
    else policy.DisabledCategories.push_back(known);
  }
}

void readStagingDays(const PolicyRegistry& registry, Policy& policy) {
  const auto value = policyValueOf(registry, policyValue::kStagingDays);
  if (!value) return;
  if (!isNumber(*value) || value->Number < kMinStagingDays || value->Number > kMaxStagingDays)
    return ignore(policy, policyValue::kStagingDays, *value, L"not a DWORD from 1 to 90");
  policy.StagingDays = static_cast<int>(value->Number);
}

void readOldFileDays(const PolicyRegistry& registry, Policy& policy) {
  const auto value = policyValueOf(registry, policyValue::kOldFileDays);
  if (!value) return;
  if (value->Type != REG_DWORD || !isOldFileDays(value->Number))
    return ignore(policy, policyValue::kOldFileDays, *value, L"not a DWORD from 1 to 3650");
  policy.OldFileDays = static_cast<int>(value->Number);
}

void readSchedule(const PolicyRegistry& registry, Policy& policy) {
  const auto value = policyValueOf(registry, policyValue::kSchedule);
  if (!value) return;
  if ((value->Type != REG_SZ && value->Type != REG_EXPAND_SZ) || value->Texts.size() != 1)
    return ignore(policy, policyValue::kSchedule, *value, L"not a text");
  ScheduleParse parsed = parseScheduleText(value->Texts[0]);
  if (!parsed.fault.empty()) return ignore(policy, policyValue::kSchedule, *value, widen(parsed.fault));
  policy.ForcedSchedule = parsed.schedule.value_or(Schedule{});
}

}  // namespace

bool Policy::disables(std::string_view categoryId) const {
  const std::string wanted = asciiLowered(std::string(categoryId));
  return std::any_of(DisabledCategories.begin(), DisabledCategories.end(),
                     [&](const std::string& id) { return asciiLowered(id) == wanted; });
}

Policy readPolicy(const PolicyRegistry& registry) {
  Policy policy;
  readDisabled(registry, policy);
  readFlag(registry, policy, policyValue::kConfirmClean, policy.ConfirmClean);
  readFlag(registry, policy, policyValue::kAutoPurge, policy.AutoPurge);
  readFlag(registry, policy, policyValue::kRecentGuard, policy.RecentGuard);
  readFlag(registry, policy, policyValue::kTray, policy.Tray);
  readStagingDays(registry, policy);
  readFlag(registry, policy, policyValue::kAllowRules, policy.AllowRules);
  readSchedule(registry, policy);
  readOldFileDays(registry, policy);
  return policy;
}

void applyPolicy(const Policy& policy, Settings& settings) {
  if (policy.ConfirmClean) settings.ConfirmClean = *policy.ConfirmClean;
  if (policy.AutoPurge) settings.AutoPurge = *policy.AutoPurge;
  if (policy.RecentGuard) settings.RecentGuard = *policy.RecentGuard;
  if (policy.Tray) settings.Tray = *policy.Tray;
  if (policy.OldFileDays) settings.OldFileDays = *policy.OldFileDays;
}

void applyPolicy(const Policy& policy, CategoryList& cats) {
  for (const auto& c : cats) {
    const bool disabled = policy.disables(c->ID);
    c->Disabled = disabled;
    if (disabled) c->Checked = false;
  }
}

}  // namespace ravel
