#include "fs/folder_listing.h"

#include <algorithm>

#include "common/path_text.h"
#include "win/long_path.h"
#include "win/unique_handle.h"
#include "win/utf.h"

namespace ravel {

namespace {

bool isDotEntry(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

void sortByUtf8Name(FolderListing& listing) {
  std::sort(listing.entries.begin(), listing.entries.end(), [&](const ListedEntry& a, const ListedEntry& b) {
    return utf8Less(listing.name(a), listing.name(b));
  });
}

Error discarded(FolderListing& out, std::wstring_view folder, DWORD code) {
  out.names.clear();
  out.entries.clear();
  return fileError(L"list", folder, code);
}

}  // namespace

MaybeError readFolder(std::wstring_view folder, FolderListing& out, const std::atomic<bool>* stop) {
  out.names.clear();
  out.entries.clear();
  const std::wstring pattern = osPath(joinPath(folder, L"*"));
  WIN32_FIND_DATAW data;
  UniqueFind find(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH));
  if (!find) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return std::nullopt;  // an empty drive root lists nothing
    return discarded(out, folder, code);
  }
  do {
    if (stop && stop->load(std::memory_order_relaxed)) return discarded(out, folder, ERROR_OPERATION_ABORTED);
    if (isDotEntry(data.cFileName)) continue;
    ListedEntry e;
    const size_t length = wcsnlen(data.cFileName, MAX_PATH);
    e.nameOffset = static_cast<uint32_t>(out.names.size());
    e.nameLength = static_cast<uint32_t>(length);
    out.names.append(data.cFileName, length);
    e.attributes = data.dwFileAttributes;
    e.reparseTag = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? data.dwReserved0 : 0;
    e.size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    e.modTime = toFileTime(data.ftLastWriteTime);
    out.entries.push_back(e);
  } while (::FindNextFileW(find.get(), &data));
  if (const DWORD code = ::GetLastError(); code != ERROR_NO_MORE_FILES) return discarded(out, folder, code);
  sortByUtf8Name(out);
  return std::nullopt;
}

}  // namespace ravel
