#include "engine/space_lists.h"

#include <windows.h>

#include <algorithm>
#include <map>

#include "win/utf.h"

namespace ravel {

namespace {

// True when the entry or a folder above it was dropped. Dropping marks a
// whole subtree, so the entry's own flag says it.
bool live(const SpaceTree& tree, SpaceIndex i) { return !tree.has(i, spaceFlag::removed); }

bool localFile(const SpaceTree& tree, SpaceIndex i) {
  return tree.kind(i) == SpaceKind::file && !(tree.flags(i) & (spaceFlag::cloudOnly | spaceFlag::removed));
}

// The first `top` of `candidates` by size, largest first, then by path. A
// bounded heap keeps a million candidates from being sorted whole; paths
// are built only to break ties.
std::vector<SpaceIndex> topBySize(const SpaceTree& tree, size_t top, const std::vector<SpaceIndex>& candidates) {
  struct Ranked {
    int64_t size;
    SpaceIndex entry;
  };
  auto before = [&tree](const Ranked& a, const Ranked& b) {
    if (a.size != b.size) return a.size > b.size;
    return tree.path(a.entry) < tree.path(b.entry);
  };
  std::vector<Ranked> heap;  // a max-heap under `before`: its front is the last kept
  if (top == 0) return {};
  heap.reserve(std::min(top, candidates.size()) + 1);
  for (SpaceIndex i : candidates) {
    const Ranked r{tree.size(i), i};
    if (heap.size() == top) {
      if (r.size < heap.front().size || !before(r, heap.front())) continue;
      std::pop_heap(heap.begin(), heap.end(), before);
      heap.pop_back();
    }
    heap.push_back(r);
    std::push_heap(heap.begin(), heap.end(), before);
  }
  std::sort_heap(heap.begin(), heap.end(), before);
  std::vector<SpaceIndex> out;
  out.reserve(heap.size());
  for (const Ranked& r : heap) out.push_back(r.entry);
  return out;
}

// A file's type without widening its whole name: the dot is found in the
// UTF-8 bytes (no multi-byte sequence holds one).
std::wstring typeOfEntry(const SpaceTree& tree, SpaceIndex i) {
  const std::string_view name = tree.nameUtf8(i);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return spaceTypeOf(widen(name.substr(dot)));
}

}  // namespace

std::vector<SpaceIndex> largestFolders(const SpaceTree& tree, size_t top) {
  std::vector<SpaceIndex> folders;
  const SpaceIndex count = tree.entryCount();
  for (SpaceIndex i = 1; i < count; ++i)
    if (tree.isFolder(i) && live(tree, i)) folders.push_back(i);
  return topBySize(tree, top, folders);
}

std::vector<SpaceIndex> largestFiles(const SpaceTree& tree, size_t top, const SpaceFileFilter& filter) {
  std::vector<SpaceIndex> files;
  const SpaceIndex count = tree.entryCount();
  for (SpaceIndex i = 1; i < count; ++i) {
    if (!localFile(tree, i)) continue;
    if (filter.modifiedBefore && tree.modTime(i) >= filter.modifiedBefore) continue;
    if (filter.byType && typeOfEntry(tree, i) != filter.type) continue;
    files.push_back(i);
  }
  return topBySize(tree, top, files);
}

std::vector<SpaceType> spaceTypes(const SpaceTree& tree) {
  std::map<std::wstring, SpaceType> byType;
  const SpaceIndex count = tree.entryCount();
  for (SpaceIndex i = 1; i < count; ++i) {
    if (!localFile(tree, i)) continue;
    std::wstring type = typeOfEntry(tree, i);
    SpaceType& t = byType[type];
    if (t.fileCount == 0) t.type = std::move(type);
    t.size += tree.size(i);
    ++t.fileCount;
  }
  std::vector<SpaceType> out;
  out.reserve(byType.size());
  for (auto& [type, t] : byType) out.push_back(std::move(t));
  std::stable_sort(out.begin(), out.end(), [](const SpaceType& a, const SpaceType& b) { return a.size > b.size; });
  return out;
}

std::wstring spaceTypeOf(std::wstring_view name) {
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring_view::npos || dot + 1 == name.size()) return {};
  std::wstring type(name.substr(dot));
  // The system's lower case, as its own names compare, not the C locale's.
  ::CharLowerBuffW(type.data(), static_cast<DWORD>(type.size()));
  return type;
}

FileTime olderThanDays(int days) { return nowFileTime() - static_cast<FileTime>(days) * kTicksPerDay; }

}  // namespace ravel
