#include "engine/resolvers.h"

#include <windows.h>
#include <sddl.h>

#include <mutex>

#include "fs/file_query.h"
#include "common/path_text.h"
#include "fs/canonical_path.h"
#include "fs/known_folders.h"
#include "fs/folder_listing.h"
#include "win/long_path.h"
#include "win/unique_handle.h"

namespace ravel {

namespace {

// Joins only onto a known root: an unknown root yields no path at all.
std::wstring under(const std::wstring& root, std::wstring_view rest) {
  return root.empty() ? std::wstring() : joinPath(root, rest);
}

void addTreeUnit(std::vector<scanUnit>& units, std::wstring path) {
  if (!path.empty()) units.push_back(scanUnit{std::move(path)});
}

bool startsWith(std::wstring_view s, std::wstring_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool isBrowserProfile(std::wstring_view name) {
  return name == L"Default" || name == L"Guest Profile" || name == L"System Profile" || startsWith(name, L"Profile ");
}

std::mutex g_sidMutex;
std::wstring g_sid;

std::wstring lookUpSid() {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return {};
  UniqueKernelHandle token(raw);
  std::vector<BYTE> buffer(50);
  DWORD needed = 0;
  while (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size()) return {};
    buffer.resize(needed);
  }
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return {};
  UniqueLocalMem owner(text);
  return text;
}

}  // namespace

std::wstring windowsDir() { return systemWindowsFolder(); }

std::wstring systemDrive() {
  const std::wstring windows = windowsDir();
  const bool driveLetter = windows.size() >= 2 && windows[1] == L':' && iswalpha(windows[0]);
  return driveLetter ? windows.substr(0, 2) : std::wstring();
}

std::wstring programDataDir() { return knownSystemFolder(SystemFolder::programData); }

std::wstring currentUserSID() {
  std::lock_guard lock(g_sidMutex);
  if (g_sid.empty()) g_sid = lookUpSid();
  return g_sid;
}

std::vector<std::wstring> recycleRoots() {
  // No "insert a disk" box for an empty removable drive while probing.
  DWORD oldMode = 0;
  ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &oldMode);
  std::vector<std::wstring> roots;
  for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
    std::wstring root{letter, L':', L'\\'};
    root += L"$Recycle.Bin";
    if (dirExists(root)) roots.push_back(std::move(root));
  }
  ::SetThreadErrorMode(oldMode, nullptr);
  return roots;
}

std::vector<std::wstring> recycleBinDirs() {
  std::wstring sid = currentUserSID();
  std::vector<std::wstring> dirs;
  for (std::wstring& root : recycleRoots()) {
    std::wstring own = sid.empty() ? std::wstring() : joinPath(root, sid);
    dirs.push_back(!own.empty() && dirExists(own) ? std::move(own) : std::move(root));
  }
  return dirs;
}

std::vector<scanUnit> browserCacheUnits(const std::wstring& userDataDir) {
  std::vector<scanUnit> units;
  FolderListing listing;
  if (userDataDir.empty() || !listFolder(userDataDir, listing)) return units;
  for (const ListedEntry& entry : listing.entries) {
    std::wstring_view name = listing.name(entry);
    if (!entry.isRealFolder() || !isBrowserProfile(name)) continue;
    std::wstring profile = joinPath(userDataDir, name);
    units.push_back(scanUnit{joinPath(profile, L"Cache")});
    units.push_back(scanUnit{joinPath(profile, L"Code Cache")});
  }
  return units;
}

std::vector<scanUnit> devCacheUnits() {
  std::wstring local = localAppData();
  std::wstring home = homeDir();
  std::vector<scanUnit> units;
  addTreeUnit(units, under(local, L"go-build"));
  addTreeUnit(units, under(home, L"go\\pkg\\mod\\cache\\download"));
  addTreeUnit(units, under(local, L"npm-cache"));
  addTreeUnit(units, under(local, L"pip\\Cache"));
  return units;
}

std::vector<scanUnit> wechatUnits() {
  std::wstring home = homeDir();
  std::vector<scanUnit> units;
  if (home.empty()) return units;
  for (const std::wstring& root : {joinPath(home, L"Documents\\WeChat Files"), joinPath(home, L"xwechat_files")}) {
    FolderListing listing;
    if (!listFolder(root, listing)) continue;
    for (const ListedEntry& entry : listing.entries) {
      if (!entry.isRealFolder()) continue;
      units.push_back(scanUnit{joinPath(joinPath(root, listing.name(entry)), L"FileStorage\\Cache")});
    }
  }
  return units;
}

}  // namespace ravel
