#include "win/long_path.h"

#include <windows.h>

namespace ravel {

namespace {
// Leaves room for the 8.3 name and terminator that some calls add.
constexpr size_t kShortLimit = MAX_PATH - 12;

bool hasExtendedPrefix(std::wstring_view p) {
  return p.size() >= 4 && p[0] == L'\\' && p[1] == L'\\' && (p[2] == L'?' || p[2] == L'.') && p[3] == L'\\';
}

}  // namespace

std::wstring fullPath(std::wstring_view plain) {
  std::wstring in(plain);
  DWORD n = ::GetFullPathNameW(in.c_str(), 0, nullptr, nullptr);
  if (n == 0) return in;
  std::wstring out(n, L'\0');
  n = ::GetFullPathNameW(in.c_str(), n, out.data(), nullptr);
  if (n == 0 || n >= out.size()) return in;
  out.resize(n);
  return out;
}
std::wstring extendedPath(std::wstring_view plain) {
  if (hasExtendedPrefix(plain)) return std::wstring(plain);
  std::wstring full = fullPath(plain);
  if (full.size() >= 2 && full[0] == L'\\' && full[1] == L'\\') return L"\\\\?\\UNC\\" + full.substr(2);
  if (full.size() >= 2 && full[1] == L':') return L"\\\\?\\" + full;
  return full;  // relative or odd: leave it for the system to judge
}

std::wstring osPath(std::wstring_view plain) {
  if (plain.size() < kShortLimit || hasExtendedPrefix(plain)) return std::wstring(plain);
  return extendedPath(plain);
}

std::wstring plainPath(std::wstring_view path) {
  if (!hasExtendedPrefix(path)) return std::wstring(path);
  std::wstring_view rest = path.substr(4);
  if (rest.size() >= 4 && (rest.substr(0, 4) == L"UNC\\" || rest.substr(0, 4) == L"unc\\"))
    return L"\\\\" + std::wstring(rest.substr(4));
  return std::wstring(rest);
}

}  // namespace ravel
