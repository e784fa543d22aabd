#include "engine/listing.h"

#include <algorithm>

#include "common/path_text.h"
#include "engine/walk_faults.h"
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
}  // namespace

bool listFolder(std::wstring_view folder, FolderListing& out) {
  out.names.clear();
  out.entries.clear();
  if (const WalkFaults* faults = walkFaults(); faults && faults->listingFails && faults->listingFails(folder))
    return false;

  std::wstring pattern = osPath(joinPath(folder, L"*"));
  WIN32_FIND_DATAW data;
  UniqueFind find(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH));
  if (!find) return ::GetLastError() == ERROR_FILE_NOT_FOUND;  // an empty drive root lists nothing
  do {
    if (isDotEntry(data.cFileName)) continue;
    ListedEntry e;
    size_t length = wcsnlen(data.cFileName, MAX_PATH);
    e.nameOffset = static_cast<uint32_t>(out.names.size());
    e.nameLength = static_cast<uint32_t>(length);
    out.names.append(data.cFileName, length);
    e.attributes = data.dwFileAttributes;
    e.reparseTag = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? data.dwReserved0 : 0;
    e.size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    e.modTime = toFileTime(data.ftLastWriteTime);
    out.entries.push_back(e);
  } while (::FindNextFileW(find.get(), &data));
  if (::GetLastError() != ERROR_NO_MORE_FILES) {
    out.names.clear();
    out.entries.clear();
    return false;
  }
  sortByUtf8Name(out);
  return true;
}

}  // namespace ravel
