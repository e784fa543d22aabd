// The real policy keys, read with the program's own 64-bit view.
#include <windows.h>

#include "settings/policy.h"
#include "win/unique_handle.h"

namespace ravel {

namespace {

constexpr wchar_t kPolicyKey[] = L"Software\\Policies\\Ravelmoss";

// REG_MULTI_SZ: strings each ended by a null, the list by an empty one. A
// value written by hand may lack the final nulls; what is there is taken.
std::vector<std::wstring> splitMulti(const std::wstring& data) {
  std::vector<std::wstring> list;
  size_t at = 0;
  while (at < data.size()) {
    size_t end = data.find(L'\0', at);
    if (end == std::wstring::npos) end = data.size();
    if (end == at) break;
    list.push_back(data.substr(at, end - at));
    at = end + 1;
  }
  return list;
}

class SystemPolicyRegistry final : public PolicyRegistry {
 public:
  std::optional<RegValue> read(PolicyScope scope, std::wstring_view name) const override {
    HKEY raw = nullptr;
    HKEY root = scope == PolicyScope::machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    if (::RegOpenKeyExW(root, kPolicyKey, 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS) return std::nullopt;
    UniqueRegKey key(raw);
    const std::wstring valueName(name);
    DWORD type = 0, bytes = 0;
    if (::RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS)
      return std::nullopt;
    std::wstring data(bytes / sizeof(wchar_t) + 2, L'\0');
    bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                           &bytes) != ERROR_SUCCESS)
      return std::nullopt;
    RegValue value;
    value.Type = type;
    if (type == REG_DWORD) {
      if (bytes != sizeof(DWORD)) {
        value.WrongSize = true;  // never read as a number: ignored, and named
        value.Texts.push_back(std::to_wstring(bytes) + L" bytes");
        return value;
      }
      value.Number = *reinterpret_cast<const DWORD*>(data.data());
      return value;
    }
    data.resize(bytes / sizeof(wchar_t));
    if (type == REG_MULTI_SZ) {
      value.Texts = splitMulti(data);
    } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
      while (!data.empty() && data.back() == L'\0') data.pop_back();
      value.Texts.push_back(data);
    }
    return value;
  }
};

}  // namespace

const PolicyRegistry& systemPolicyRegistry() {
  static const SystemPolicyRegistry registry;
  return registry;
}

}  // namespace ravel
