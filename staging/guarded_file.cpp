#include "staging/guarded_file.h"

#include "common/make_dirs.h"
#include "common/path_text.h"
#include "fs/whole_file.h"
#include "fs/file_ops.h"
#include "fs/folder_chain.h"
#include "staging/data_dir.h"
#include "win/long_path.h"

namespace ravel {

MaybeError openDataFolder(std::wstring_view relative, bool create, HeldFolder& out) {
  out = HeldFolder();
  const std::wstring base = dataDir();
  if (base.empty()) return programError(L"open", L"", ErrorKind::noDataFolder, ERROR_PATH_NOT_FOUND);
  if (create) {
    if (MaybeError e = makeDirs(base)) return e;
  }
  HeldFolder current;
  if (MaybeError e = HeldFolder::open(base, current)) return e;
  for (std::wstring_view part : pathElements(relative)) {
    HeldFolder next;
    if (MaybeError e = current.openChild(part, create, next)) return e;
    current = std::move(next);
  }
  out = std::move(current);
  return std::nullopt;
}

MaybeError removeDataFile(std::wstring_view relative, std::wstring_view name) {
  HeldFolder folder;
  if (MaybeError e = openDataFolder(relative, false, folder))
    return e->code == ERROR_FILE_NOT_FOUND || e->code == ERROR_PATH_NOT_FOUND ? std::nullopt : e;
  UniqueFile file;
  if (MaybeError e = folder.openEntry(name, DELETE | FILE_WRITE_ATTRIBUTES, file))
    return e->code == ERROR_FILE_NOT_FOUND ? std::nullopt : e;
  return deleteByHandle(file.get(), joinPath(folder.path(), name));
}

MaybeError writeDataFile(const std::wstring& path, std::string_view bytes) {
  const std::wstring base = dataDir();
  if (base.empty() || path.size() <= base.size() + 1 || !samePathText(std::wstring_view(path).substr(0, base.size()), base) ||
      !isPathSeparator(path[base.size()]))
    return fileError(L"write", path, ERROR_INVALID_PARAMETER);
  const std::wstring below = path.substr(base.size() + 1);
  const std::wstring folderRelative = parentPath(below);
  const std::wstring name = below.substr(folderRelative.empty() ? 0 : folderRelative.size() + 1);
  HeldFolder folder;
  if (MaybeError e = openDataFolder(folderRelative, true, folder)) return e;
  return writeWholeFile(folder, name, bytes);
}

}  // namespace ravel
