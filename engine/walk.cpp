#include "engine/walk.h"

#include <windows.h>

#include "engine/recent_guard.h"
#include "engine/walk_faults.h"
#include "engine/walk_pool.h"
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

void tellPassedOver(const WalkControl& control, std::wstring_view path, int64_t size, FileTime modTime,
                    PassedOver why) {
  if (control.passedOver) control.passedOver(path, size, modTime, why);
}

// One listed entry that is not entered: weighed from its listing record,
// passed over when recent, else visited. Returns the skips it adds (0 or 1).
int64_t takeEntry(const std::wstring& path, const ListedEntry& entry, bool exempt, const VisitFn& visit,
                  const WalkControl& control) {
  if (metadataFails(path)) {
    tellPassedOver(control, path, -1, 0, PassedOver::unreadable);
    return 1;
  }
  if (heldBackAsRecent(exempt, entry.modTime)) tellPassedOver(control, path, entry.size, entry.modTime, PassedOver::recent);
  else visit(path, entry.size, entry.modTime);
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

bool stopped(const WalkControl& control) {
  return control.cancel && control.cancel->load(std::memory_order_relaxed);
}

int64_t walkTree(std::wstring_view root, bool exempt, const VisitFn& visit, std::vector<std::wstring>* folders,
                 const WalkControl& control) {
  if (!dirExists(root) || rootIsLink(root)) return 0;

  ListingPool pool(control.threads ? control.threads : walkThreadsForThisMachine(), control.cancel);
  PooledFolder& top = pool.root(trimmedRoot(root));
  if (!pool.take(top)) {
    if (stopped(control)) return 0;
    tellPassedOver(control, top.path, -1, 0, PassedOver::unreadable);
    return 1;
  }

  struct Frame {
    PooledFolder* folder;
    size_t next = 0;     // the next entry of its listing
    size_t nextSub = 0;  // the next of its sub-folders
  };
  std::vector<Frame> stack{Frame{&top}};
  std::wstring path;
  int64_t skips = 0;
  while (!stack.empty() && !stopped(control)) {
    Frame& frame = stack.back();
    PooledFolder& folder = *frame.folder;
    if (frame.next == folder.listing.entries.size()) {
      ListingPool::release(folder);
      stack.pop_back();
      continue;
    }
    const ListedEntry& entry = folder.listing.entries[frame.next++];
    if (entry.isRealFolder()) {
      PooledFolder& sub = *folder.subfolders[frame.nextSub++];
      if (folders) folders->push_back(sub.path);
      if (pool.take(sub)) stack.push_back(Frame{&sub});  // `frame` is not used past this point
      else if (!stopped(control)) {
        ++skips;
        tellPassedOver(control, sub.path, -1, 0, PassedOver::unreadable);
      }
      continue;
    }
    path.assign(folder.path).append(1, L'\\').append(folder.listing.name(entry));
    skips += takeEntry(path, entry, exempt, visit, control);
  }
  return skips;
}

int64_t walkFlat(std::wstring_view root, const NameFilter& match, bool exempt, const VisitFn& visit,
                 const WalkControl& control) {
  if (rootIsLink(root)) return 0;
  FolderListing listing;
  std::wstring base = trimmedRoot(root);
  if (!listWalkedFolder(base, listing, control.cancel)) return 0;
  int64_t skips = 0;
  std::wstring path;
  for (const ListedEntry& entry : listing.entries) {
    if (stopped(control)) break;
    if (entry.isRealFolder()) continue;
    std::wstring_view name = listing.name(entry);
    if (match && !match(name)) continue;
    path.assign(base).append(L"\\").append(name);
    skips += takeEntry(path, entry, exempt, visit, control);
  }
  return skips;
}

// A regular file or a symbolic link to a file is taken (the link as
// itself); folders, junctions and links to folders are passed over.
bool takenAsSingleFile(const WIN32_FIND_DATAW& data) { return !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY); }

int64_t walkFile(std::wstring_view path, bool exempt, const VisitFn& visit, const WalkControl& control) {
  if (path.empty() || metadataFails(path)) return 0;
  WIN32_FIND_DATAW data;
  UniqueFind find(::FindFirstFileExW(osPath(path).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
  if (!find || !takenAsSingleFile(data)) return 0;
  FileTime modTime = toFileTime(data.ftLastWriteTime);
  int64_t size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  if (heldBackAsRecent(exempt, modTime)) tellPassedOver(control, path, size, modTime, PassedOver::recent);
  else visit(path, size, modTime);
  return 0;
}

}  // namespace

int64_t walkUnit(std::wstring_view path, unitKind kind, const NameFilter& match, bool exempt, const VisitFn& visit,
                 std::vector<std::wstring>* folders, const WalkControl& control) {
  if (stopped(control)) return 0;
  switch (kind) {
    case unitTree: return walkTree(path, exempt, visit, folders, control);
    case unitFile: return walkFile(path, exempt, visit, control);
    case unitFlat: return walkFlat(path, match, exempt, visit, control);
  }
  return 0;
}

bool unitExists(const scanUnit& unit) {
  return unit.kind == unitFile ? fileExists(unit.path) : dirExists(unit.path);
}

}  // namespace ravel
