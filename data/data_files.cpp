#include "data/data_files.h"

#include "common/path_text.h"
#include "data/data_folder.h"
#include "fs/folder_chain.h"
#include "fs/read_whole_file.h"
#include "fs/whole_file.h"

namespace ravel {

namespace {

bool isSharingFailure(DWORD code) { return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION; }
bool isGone(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// The data folder itself, made with its missing parents on request. Its
// parents may be links; the data folder never is.
MaybeError openDataDir(const std::wstring& base, bool create, HeldFolder& out) {
  if (!create) return HeldFolder::open(base, out);
  HeldFolder above;
  std::wstring missing;
  if (MaybeError e = openDeepestFolder(parentPath(base), /*climbPastUnresolved=*/true, above, missing)) return e;
  FolderChain chain(above);
  const HeldFolder* parent = nullptr;
  if (MaybeError e = chain.reach(missing, /*create=*/true, parent)) return e;
  return parent->openChild(leafName(base), /*create=*/true, out);
}

// The folder that holds `path`, held, refused when its path is itself a
// link, and the file's name in it.
MaybeError openFolderOf(const std::wstring& path, HeldFolder& folder, std::wstring& name) {
  const std::wstring parent = parentPath(path);
  name = leafName(path);
  if (parent.empty() || name.empty()) return fileError(L"open", path, ERROR_INVALID_NAME);
  return HeldFolder::open(parent, folder);
}

}  // namespace

MaybeError openDataFolder(std::wstring_view relative, bool create, HeldFolder& out) {
  out = HeldFolder();
  const std::wstring base = dataDir();
  if (base.empty()) return programError(L"open", L"", ErrorKind::noDataFolder, ERROR_PATH_NOT_FOUND);
  HeldFolder top;
  if (MaybeError e = openDataDir(base, create, top)) return e;
  for (std::wstring_view part : pathElements(relative)) {
    HeldFolder next;
    if (MaybeError e = top.openChild(part, create, next)) return e;
    top = std::move(next);
  }
  out = std::move(top);
  return std::nullopt;
}

MaybeError removeDataFile(std::wstring_view relative, std::wstring_view name) {
  HeldFolder folder;
  if (MaybeError e = openDataFolder(relative, false, folder)) return isGone(e->code) ? std::nullopt : e;
  if (MaybeError e = folder.removeEntry(name)) return e->code == ERROR_FILE_NOT_FOUND ? std::nullopt : e;
  return std::nullopt;
}

MaybeError writeDataFile(const std::wstring& path, std::string_view bytes) {
  const std::optional<std::wstring_view> below = relativeBelow(path, dataDir());
  if (!below) return fileError(L"write", path, ERROR_INVALID_PARAMETER);
  HeldFolder folder;
  if (MaybeError e = openDataFolder(parentPath(*below), true, folder)) return e;
  return writeWholeFile(folder, leafName(*below), bytes);
}

ReadStatus openJsonFile(const std::wstring& path, UniqueFile& file) {
  file.reset();
  if (path.empty()) return ReadStatus::missing;
  HeldFolder folder;
  std::wstring name;
  if (MaybeError e = openFolderOf(path, folder, name)) return isGone(e->code) ? ReadStatus::missing : ReadStatus::unreadable;
  // A scanner or a backup program may hold the file for a moment.
  for (int attempt = 0;; ++attempt) {
    const MaybeError e = folder.openForReading(name, file);
    if (!e) return ReadStatus::ok;
    if (isGone(e->code)) return ReadStatus::missing;
    if (!isSharingFailure(e->code)) return ReadStatus::unreadable;
    if (attempt == 10) return ReadStatus::busy;
    ::Sleep(50);
  }
}

ReadStatus readJsonFile(const std::wstring& path, JsonReader& reader) {
  UniqueFile file;
  const ReadStatus opened = openJsonFile(path, file);
  return opened == ReadStatus::ok ? readJsonFrom(file.get(), reader) : opened;
}

ReadStatus readWholeDataFile(const std::wstring& path, size_t limit, std::string& out) {
  out.clear();
  UniqueFile file;
  const ReadStatus opened = openJsonFile(path, file);
  if (opened != ReadStatus::ok) return opened;
  return readWholeFrom(file.get(), path, limit, out) ? ReadStatus::unreadable : ReadStatus::ok;
}

bool setAsideUnreadable(const std::wstring& path) {
  HeldFolder folder;
  std::wstring name;
  if (openFolderOf(path, folder, name)) return false;
  for (int n = 1; n <= 9; ++n) {
    const std::wstring aside = name + L".bad" + (n == 1 ? std::wstring() : std::to_wstring(n));
    const MaybeError e = folder.renameEntry(name, aside, /*replace=*/false);
    if (!e) return true;
    if (e->code != ERROR_ALREADY_EXISTS && e->code != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

}  // namespace ravel
