#include "win/named_mutex.h"

#include <cstdint>
#include <cwchar>

namespace ravel {

NamedMutexLock::NamedMutexLock(const std::wstring& name, DWORD timeoutMs)
    : mutex_(::CreateMutexW(nullptr, FALSE, name.c_str())) {
  if (!mutex_) return;
  const DWORD wait = ::WaitForSingleObject(mutex_.get(), timeoutMs);
  held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

NamedMutexLock::~NamedMutexLock() {
  if (held_) ::ReleaseMutex(mutex_.get());
}

std::wstring pathLockName(const std::wstring& purpose, const std::wstring& path) {
  std::wstring folded = path;
  if (!folded.empty())
    ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, path.data(), static_cast<int>(path.size()), folded.data(),
                    static_cast<int>(folded.size()), nullptr, nullptr, 0);
  while (!folded.empty() && folded.back() == L'\\') folded.pop_back();
  uint64_t hash = 14695981039346656037ull;  // FNV-1a over the UTF-16 units
  for (wchar_t c : folded) {
    hash ^= static_cast<uint16_t>(c);
    hash *= 1099511628211ull;
  }
  wchar_t hex[17];
  std::swprintf(hex, 17, L"%016llx", static_cast<unsigned long long>(hash));
  return L"Local\\" + purpose + L"-" + hex;
}

}  // namespace ravel
