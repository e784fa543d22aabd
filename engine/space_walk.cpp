#include "engine/space_walk.h"

#include <windows.h>

#include <cwctype>

#include "engine/walk_faults.h"
#include "engine/walk_pool.h"
#include "fs/canonical_path.h"
#include "fs/file_query.h"
#include "fs/folder_listing.h"
#include "fs/held_folder.h"
#include "win/long_path.h"

namespace ravel {

namespace {

// Not in every SDK's headers yet.
constexpr DWORD kRecallOnOpen = 0x00040000;
constexpr DWORD kRecallOnDataAccess = 0x00400000;

bool stopped(const WalkControl& control) { return control.cancel && control.cancel->load(std::memory_order_relaxed); }

// Why a folder the pool could not list failed: asked again, since the pool
// keeps only that it failed. A folder that lists this time (it changed in
// between) is reported as denied, the usual cause.
DWORD listingFailure(const std::wstring& folder) {
  if (const WalkFaults* faults = walkFaults(); faults && faults->listingFails && faults->listingFails(folder))
    return ERROR_ACCESS_DENIED;
  FolderListing again;
  if (MaybeError error = readFolder(folder, again)) return error->code;
  return ERROR_ACCESS_DENIED;
}

// The file's attributes with what the installed faults add, if any.
DWORD attributesOf(const PooledFolder& folder, const ListedEntry& e) {
  const WalkFaults* faults = walkFaults();
  if (!faults || !faults->extraAttributes) return e.attributes;
  return e.attributes | faults->extraAttributes(folder.path + L"\\" + std::wstring(folder.listing.name(e)));
}

NewSpaceEntry fromListing(const PooledFolder& folder, const ListedEntry& e) {
  const FolderListing& listing = folder.listing;
  NewSpaceEntry n;
  n.name = listing.name(e);
  n.modTime = e.modTime;
  if (e.isLink()) n.kind = SpaceKind::link;
  else if (e.attributes & FILE_ATTRIBUTE_DIRECTORY) n.kind = SpaceKind::folder;
  else {
    n.kind = SpaceKind::file;
    n.size = e.size;
    if (isCloudOnly(attributesOf(folder, e))) n.flags = spaceFlag::cloudOnly;
  }
  return n;
}

bool isDriveRoot(std::wstring_view path) {
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.remove_suffix(1);
  return path.size() == 2 && std::iswalpha(path[0]) && path[1] == L':';
}

std::wstring withoutTrailingSeparators(std::wstring_view root) {
  while (root.size() > 1 && (root.back() == L'\\' || root.back() == L'/')) root.remove_suffix(1);
  return std::wstring(root);
}

FileTime folderTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(osPath(path).c_str(), GetFileExInfoStandard, &data)) return 0;
  return toFileTime(data.ftLastWriteTime);
}

}  // namespace

bool isCloudOnly(unsigned long attributes) {
  return (attributes & (kRecallOnOpen | kRecallOnDataAccess | FILE_ATTRIBUTE_OFFLINE)) != 0;
}

std::wstring spaceRootPath(std::wstring_view path) {
  if (isDriveRoot(path)) {
    std::wstring root(path.substr(0, 2));
    root[0] = static_cast<wchar_t>(std::towupper(root[0]));
    return root + L"\\";
  }
  return canonicalPath(path);
}

std::wstring spaceRootProblem(std::wstring_view path) {
  const std::wstring root = spaceRootPath(path);
  if (root.empty() || (!dirExists(root) && !fileExists(root))) return L"不存在：" + std::wstring(path);
  if (!dirExists(root)) return L"不是文件夹：" + std::wstring(path);
  return {};
}

std::shared_ptr<SpaceTree> newSpaceTree(const std::wstring& root) {
  return std::make_shared<SpaceTree>(root, isDriveRoot(root) ? 0 : folderTime(root));
}

SpaceWalkState walkSpace(SpaceTree& tree, const WalkControl& control) {
  auto finish = [&tree](SpaceWalkState state) {
    tree.setCurrentFolder(kNoSpaceEntry);
    tree.setState(state);
    return state;
  };
  ListingPool pool(control.threads ? control.threads : walkThreadsForThisMachine(), control.cancel);
  PooledFolder& top = pool.root(withoutTrailingSeparators(tree.rootPath()));
  tree.setCurrentFolder(kSpaceRoot);
  if (!pool.take(top)) {
    if (stopped(control)) return finish(SpaceWalkState::cancelled);
    tree.markUnreadable(kSpaceRoot, listingFailure(top.path));
    return finish(SpaceWalkState::failed);
  }

  struct Frame {
    PooledFolder* folder;
    SpaceIndex entry;
    SpaceIndex firstChild = 0;
    size_t next = 0;     // the next entry of its listing
    size_t nextSub = 0;  // the next of its sub-folders
  };
  std::vector<NewSpaceEntry> batch;
  auto open = [&](PooledFolder& folder, SpaceIndex entry) {
    batch.clear();
    for (const ListedEntry& e : folder.listing.entries) batch.push_back(fromListing(folder, e));
    return Frame{&folder, entry, tree.addChildren(entry, batch)};
  };

  std::vector<Frame> stack{open(top, kSpaceRoot)};
  while (!stack.empty() && !stopped(control)) {
    Frame& frame = stack.back();
    PooledFolder& folder = *frame.folder;
    if (frame.next == folder.listing.entries.size()) {
      tree.markComplete(frame.entry);
      ListingPool::release(folder);
      stack.pop_back();
      continue;
    }
    const size_t at = frame.next++;
    if (!folder.listing.entries[at].isRealFolder()) continue;
    PooledFolder& sub = *folder.subfolders[frame.nextSub++];
    const SpaceIndex subEntry = frame.firstChild + static_cast<SpaceIndex>(at);
    tree.setCurrentFolder(subEntry);  // a slow listing shows as the folder it is
    if (pool.take(sub)) {
      stack.push_back(open(sub, subEntry));  // `frame` is not used past this point
    } else if (!stopped(control)) {
      tree.markUnreadable(subEntry, listingFailure(sub.path));
      tree.markComplete(subEntry);
    }
  }
  return finish(stopped(control) ? SpaceWalkState::cancelled : SpaceWalkState::done);
}

std::vector<SpaceIndex> entriesGone(const SpaceTree& tree, const std::vector<SpaceIndex>& chosen) {
  std::vector<SpaceIndex> gone;
  std::vector<SpaceIndex> todo(chosen.rbegin(), chosen.rend());
  while (!todo.empty()) {
    const SpaceIndex at = todo.back();
    todo.pop_back();
    if (at == kSpaceRoot || tree.has(at, spaceFlag::removed)) continue;
    if (probePath(tree.path(at)) == PathKind::nothing) {
      gone.push_back(at);
      continue;
    }
    const SpaceChildren range = tree.children(at);
    for (SpaceIndex c = range.end(); c > range.first; --c) todo.push_back(c - 1);
  }
  return gone;
}

}  // namespace ravel
