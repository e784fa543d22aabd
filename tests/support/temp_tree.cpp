#include "tests/support/temp_tree.h"

#include <windows.h>

#include <atomic>

#include "common/path_text.h"
#include "win/env.h"
#include "win/long_path.h"
#include "win/unique_handle.h"

namespace ravel::test {

namespace {
std::atomic<int> g_counter{0};
}

void makeDirs(const std::wstring& path) {
  if (path.size() <= 3 || pathExists(path)) return;
  makeDirs(parentPath(path));
  ::CreateDirectoryW(osPath(path).c_str(), nullptr);
}

FileTime longAgo() { return nowFileTime() - 30 * kTicksPerDay; }
FileTime hoursAgo(double hours) { return nowFileTime() - static_cast<FileTime>(hours * 3600.0 * kTicksPerSecond); }

TempTree::TempTree() {
  root_ = L"C:\\ravel-tests\\" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++g_counter);
  removeTree(root_);
  makeDirs(root_);  // a tree that cannot be made fails the test that writes into it
}

TempTree::~TempTree() { removeTree(root_); }

std::wstring TempTree::path(std::wstring_view rel) const { return joinPath(root_, rel); }

std::wstring TempTree::file(std::wstring_view rel, std::string_view content, FileTime modTime) {
  std::wstring p = path(rel);
  writeFile(p, content, modTime);
  return p;
}

std::wstring TempTree::dir(std::wstring_view rel) {
  std::wstring p = path(rel);
  makeDirs(p);
  return p;
}

void writeFile(const std::wstring& path, std::string_view content, FileTime modTime) {
  size_t slash = path.find_last_of(L'\\');
  if (slash != std::wstring::npos) makeDirs(path.substr(0, slash));  // the write below reports a failure
  UniqueFile f(::CreateFileW(osPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             nullptr));
  if (!f) return;
  DWORD written = 0;
  ::WriteFile(f.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  FILETIME ft = toFILETIME(modTime);
  ::SetFileTime(f.get(), nullptr, nullptr, &ft);
}

void setModTime(const std::wstring& path, FileTime modTime) {
  UniqueFile f(::CreateFileW(osPath(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  FILETIME ft = toFILETIME(modTime);
  if (f) ::SetFileTime(f.get(), nullptr, nullptr, &ft);
}

std::optional<std::string> readFile(const std::wstring& path) {
  UniqueFile f(::CreateFileW(osPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr));
  if (!f) return std::nullopt;
  std::string content;
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(f.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) content.append(buffer, got);
  return content;
}

bool pathExists(const std::wstring& path) {
  return ::GetFileAttributesW(osPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Removes a folder and everything in it; links met inside are removed as
// entries, never descended into.
void removeTree(const std::wstring& path) {
  std::wstring os = extendedPath(path);
  DWORD attributes = ::GetFileAttributesW(os.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW data;
    UniqueFind find(::FindFirstFileW((os + L"\\*").c_str(), &data));
    if (find) {
      do {
        std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") removeTree(path + L"\\" + name);
      } while (::FindNextFileW(find.get(), &data));
    }
    ::RemoveDirectoryW(os.c_str());
    return;
  }
  ::SetFileAttributesW(os.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!::DeleteFileW(os.c_str())) ::RemoveDirectoryW(os.c_str());
}

ScopedEnv::ScopedEnv(const wchar_t* name, std::optional<std::wstring> value) : name_(name) {
  wchar_t probe[1];
  if (::GetEnvironmentVariableW(name, probe, 1) > 0 || ::GetLastError() != ERROR_ENVVAR_NOT_FOUND)
    old_ = envVar(name);
  ::SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
}

ScopedEnv::~ScopedEnv() { ::SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr); }

std::wstring linkFixtures() { return L"C:\\ravel-links"; }

}  // namespace ravel::test
