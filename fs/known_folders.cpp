#include "fs/known_folders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <userenv.h>

#include "common/path_text.h"
#include "fs/canonical_path.h"
#include "win/env.h"
#include "win/unique_handle.h"

namespace ravel {

namespace {

std::wstring knownFolder(const KNOWNFOLDERID& id) {
  wchar_t* path = nullptr;
  std::wstring result;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path) result = path;
  ::CoTaskMemFree(path);
  return volumeLength(result) > 0 ? result : std::wstring();
}

}  // namespace

std::wstring absoluteEnv(const wchar_t* name) {
  std::wstring value = envVar(name);
  return isAbsolutePath(value) ? value : std::wstring();
}

std::wstring systemWindowsFolder() {
  wchar_t windows[MAX_PATH + 1] = {};
  const UINT n = ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
  std::wstring folder = n > 0 && n <= MAX_PATH ? std::wstring(windows, n) : std::wstring();
  return volumeLength(folder) > 0 ? folder : std::wstring();
}

std::wstring knownSystemFolder(SystemFolder folder) {
  switch (folder) {
    case SystemFolder::programData: return knownFolder(FOLDERID_ProgramData);
    case SystemFolder::programFiles: return knownFolder(FOLDERID_ProgramFiles);
    case SystemFolder::programFilesX86: return knownFolder(FOLDERID_ProgramFilesX86);
    case SystemFolder::commonProgramFiles: return knownFolder(FOLDERID_ProgramFilesCommon);
    case SystemFolder::commonProgramFilesX86: return knownFolder(FOLDERID_ProgramFilesCommonX86);
    case SystemFolder::publicProfile: return knownFolder(FOLDERID_Public);
  }
  return {};
}

std::wstring profilesFolder() { return knownFolder(FOLDERID_UserProfiles); }

std::wstring tokenProfileFolder() {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return {};
  UniqueKernelHandle token(raw);
  DWORD size = 0;
  ::GetUserProfileDirectoryW(token.get(), nullptr, &size);
  if (size == 0) return {};
  std::wstring folder(size, L'\0');
  if (!::GetUserProfileDirectoryW(token.get(), folder.data(), &size)) return {};
  folder.resize(wcsnlen(folder.c_str(), folder.size()));
  return volumeLength(folder) > 0 ? folder : std::wstring();
}

std::wstring knownLocalAppData() { return knownFolder(FOLDERID_LocalAppData); }

std::wstring localAppData() {
  std::wstring value = absoluteEnv(L"LOCALAPPDATA");
  if (!value.empty()) return value;
  const std::wstring home = homeDir();
  return home.empty() ? std::wstring() : joinPath(home, L"AppData\\Local");
}

std::wstring homeDir() { return absoluteEnv(L"USERPROFILE"); }

std::wstring knownUserFolder(UserFolder folder) {
  switch (folder) {
    case UserFolder::localLow: return knownFolder(FOLDERID_LocalAppDataLow);
    case UserFolder::documents: return knownFolder(FOLDERID_Documents);
    case UserFolder::pictures: return knownFolder(FOLDERID_Pictures);
    case UserFolder::music: return knownFolder(FOLDERID_Music);
    case UserFolder::videos: return knownFolder(FOLDERID_Videos);
    case UserFolder::downloads: return knownFolder(FOLDERID_Downloads);
    case UserFolder::profile: return knownFolder(FOLDERID_Profile);
    case UserFolder::profiles: return knownFolder(FOLDERID_UserProfiles);
  }
  return {};
}

std::vector<std::wstring> systemFolders() {
  std::vector<std::wstring> folders;
  std::vector<std::wstring> raw{systemWindowsFolder()};
  for (const KNOWNFOLDERID* id : {&FOLDERID_Windows, &FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86,
                                  &FOLDERID_ProgramFilesX64, &FOLDERID_ProgramData})
    raw.push_back(knownFolder(*id));
  for (const std::wstring& folder : raw) {
    if (folder.empty()) continue;
    std::wstring canonical = canonicalPath(folder);
    if (canonical.empty()) canonical = foldedPath(folder);
    if (!canonical.empty()) folders.push_back(std::move(canonical));
  }
  return folders;
}

}  // namespace ravel
