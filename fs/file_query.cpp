#include "fs/file_query.h"

#include <windows.h>

#include "win/long_path.h"
#include "win/unique_handle.h"

namespace ravel {

namespace {
// Attributes of what the path finally names, links followed: a handle
// opened without FILE_FLAG_OPEN_REPARSE_POINT lands on the target.
bool followedAttributes(std::wstring_view path, DWORD& attributes) {
  if (path.empty()) return false;
  std::wstring os = osPath(path);
  UniqueFile h(::CreateFileW(os.c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
  if (!h) return false;
  FILE_BASIC_INFO info{};
  if (!::GetFileInformationByHandleEx(h.get(), FileBasicInfo, &info, sizeof info)) return false;
  attributes = info.FileAttributes;
  return true;
}
}  // namespace

bool dirExists(std::wstring_view path) {
  DWORD attributes = 0;
  return followedAttributes(path, attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool fileExists(std::wstring_view path) {
  DWORD attributes = 0;
  return followedAttributes(path, attributes) && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isNetworkPath(std::wstring_view path, uint32_t remoteDrives) {
  if (path.size() >= 2 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/')) return true;
  if (path.size() < 2 || path[1] != L':' || !iswalpha(path[0])) return false;
  return (remoteDrives >> (towupper(path[0]) - L'A')) & 1u;
}

uint32_t remoteDriveLetters() {
  uint32_t remote = 0;
  const DWORD present = ::GetLogicalDrives();
  for (int n = 0; n < 26; ++n) {
    if (!(present & (1u << n))) continue;
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + n), L':', L'\\', L'\0'};
    if (::GetDriveTypeW(root) == DRIVE_REMOTE) remote |= 1u << n;
  }
  return remote;
}

}  // namespace ravel
