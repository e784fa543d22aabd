#include "engine/walk.h"

#include <windows.h>

#include "engine/listing.h"
#include "engine/recent_guard.h"
#include "engine/walk_faults.h"
#include "fs/file_query.h"
#include "fs/held_folder.h"
#include "win/long_path.h"
#include "win/unique_handle.h"

namespace ravel {

namespace {

bool metadataFails(std::wstring_view path) {
  const WalkFaults* faults = walkFaults();
  return faults && faults->metadataFails && faults->metadataFails(path);
}

// One listed entry that is not entered: weighed from its listing record,
// passed over when recent, else visited. Returns the skips it adds (0 or 1).
int64_t takeEntry(const std::wstring& path, const ListedEntry& entry, bool exempt, const VisitFn& visit) {
  if (metadataFails(path)) return 1;
  if (!heldBackAsRecent(exempt, entry.modTime)) visit(path, entry.size, entry.modTime);
  return 0;
}

// A location root that is itself a link or junction is not entered: the
// program runs elevated, and a root swapped for a junction would otherwise
// lead the walk, and the clean after it, into whatever the link names.
bool rootIsLink(std::wstring_view root) { return probePath(root) == PathKind::link; }

// The root without trailing separators, so that joined paths carry single
// backslashes ("C:\" becomes "C:", and "C:" + "\" + name is "C:\name").
std::wstring trimmedRoot(std::wstring_view root) {
  while (root.size() > 1 && (root.back() == L'\\' || root.back() == L'/')) root.remove_suffix(1);
  return std::wstring(root);
}

int64_t walkTree(std::wstring_view root, bool exempt, const VisitFn& visit, std::vector<std::wstring>* folders) {
  if (!dirExists(root) || rootIsLink(root)) return 0;

  struct Frame {
    size_t pathLength = 0;
    FolderListing listing;
    size_t next = 0;
  };
  std::wstring path = trimmedRoot(root);
  std::vector<Frame> stack(1);
  stack.back().pathLength = path.size();
  if (!listFolder(path, stack.back().listing)) return 1;

  int64_t skips = 0;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.listing.entries.size()) {
      stack.pop_back();
      continue;
    }
    const ListedEntry& entry = frame.listing.entries[frame.next++];
    path.resize(frame.pathLength);
    path += L'\\';
    path += frame.listing.name(entry);

    if (entry.isRealFolder()) {
      if (folders) folders->push_back(path);
      Frame child;
      child.pathLength = path.size();
      if (!listFolder(path, child.listing)) {
        ++skips;
        continue;
      }
      stack.push_back(std::move(child));  // `frame` is not used past this point
      continue;
    }
    skips += takeEntry(path, entry, exempt, visit);
  }
  return skips;
}

int64_t walkFlat(std::wstring_view root, const NameFilter& match, bool exempt, const VisitFn& visit) {
  if (rootIsLink(root)) return 0;
  FolderListing listing;
  std::wstring base = trimmedRoot(root);
  if (!listFolder(base, listing)) return 0;
  int64_t skips = 0;
  std::wstring path;
  for (const ListedEntry& entry : listing.entries) {
    if (entry.isRealFolder()) continue;
    std::wstring_view name = listing.name(entry);
    if (match && !match(name)) continue;
    path.assign(base).append(L"\\").append(name);
    skips += takeEntry(path, entry, exempt, visit);
  }
  return skips;
}

// A regular file or a symbolic link to a file is taken (the link as
// itself); folders, junctions and links to folders are passed over.
bool takenAsSingleFile(const WIN32_FIND_DATAW& data) { return !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY); }

int64_t walkFile(std::wstring_view path, bool exempt, const VisitFn& visit) {
  if (path.empty() || metadataFails(path)) return 0;
  WIN32_FIND_DATAW data;
  UniqueFind find(::FindFirstFileExW(osPath(path).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
  if (!find || !takenAsSingleFile(data)) return 0;
  FileTime modTime = toFileTime(data.ftLastWriteTime);
  if (heldBackAsRecent(exempt, modTime)) return 0;
  int64_t size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  visit(path, size, modTime);
  return 0;
}

}  // namespace

int64_t walkUnit(std::wstring_view path, unitKind kind, const NameFilter& match, bool exempt, const VisitFn& visit,
                 std::vector<std::wstring>* folders) {
  switch (kind) {
    case unitTree: return walkTree(path, exempt, visit, folders);
    case unitFile: return walkFile(path, exempt, visit);
    case unitFlat: return walkFlat(path, match, exempt, visit);
  }
  return 0;
}

bool unitExists(const scanUnit& unit) {
  return unit.kind == unitFile ? fileExists(unit.path) : dirExists(unit.path);
}

}  // namespace ravel
