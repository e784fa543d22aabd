#include "staging/guarded_file.h"

#include "common/path_text.h"
#include "engine/listing.h"
#include "staging/data_dir.h"
#include "win/final_path.h"
#include "win/long_path.h"

namespace ravel {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

UniqueFile openInDataDir(const std::wstring& path, DWORD access, bool folder) {
  const std::wstring base = dataDir();
  if (base.empty() || path.size() <= base.size() + 1 || path[base.size()] != L'\\' ||
      !samePathText(std::wstring_view(path).substr(0, base.size()), base))
    return {};
  // The data folder itself may sit behind a redirection of the user's own
  // profile; only what lies below it must be real.
  UniqueFile baseHandle(::CreateFileW(osPath(base).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!baseHandle) return {};
  const std::wstring baseFinal = finalPathOf(baseHandle.get());
  if (baseFinal.empty()) return {};

  UniqueFile h(::CreateFileW(osPath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | (folder ? FILE_FLAG_BACKUP_SEMANTICS : 0), nullptr));
  if (!h) return {};
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(h.get(), FileAttributeTagInfo, &tag, sizeof tag)) return {};
  if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
      ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != folder)
    return {};
  if (!samePathText(finalPathOf(h.get()), baseFinal + path.substr(base.size()))) return {};
  return h;
}

MaybeError deleteByHandle(HANDLE file, const std::wstring& path) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition)) return std::nullopt;
  DWORD code = ::GetLastError();
  FILE_BASIC_INFO basic{};
  if (::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) &&
      (basic.FileAttributes & FILE_ATTRIBUTE_READONLY)) {
    basic.FileAttributes &= ~FILE_ATTRIBUTE_READONLY;
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) &&
        ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition))
      return std::nullopt;
    code = ::GetLastError();
  }
  return fileError(L"remove", path, code);
}

void removeDataFolder(const std::wstring& folder) {
  {
    UniqueFile self = openInDataDir(folder, FILE_READ_ATTRIBUTES, /*folder=*/true);
    if (!self) return;
  }
  FolderListing listing;
  if (!listFolder(folder, listing)) return;
  for (const ListedEntry& entry : listing.entries) {
    const std::wstring child = joinPath(folder, listing.name(entry));
    if (entry.isLink()) continue;
    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
      removeDataFolder(child);
    } else if (UniqueFile f = openInDataDir(child, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES)) {
      deleteByHandle(f.get(), child);
    }
  }
  ::RemoveDirectoryW(osPath(folder).c_str());
}

}  // namespace ravel
