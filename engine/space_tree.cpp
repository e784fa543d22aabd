#include "engine/space_tree.h"

#include <windows.h>

#include <algorithm>

#include "win/error.h"
#include "win/utf.h"

namespace ravel {

// Every total is written by one thread at a time (the walk, or after it the
// one that drops), so a plain load and store is enough: the atomics are
// there for the readers, not for a second writer.
struct SpaceTree::FolderRow {
  std::atomic<int64_t> size{0};
  std::atomic<int64_t> cloudSize{0};
  std::atomic<uint32_t> fileCount{0};
  std::atomic<uint32_t> folderCount{0};
  std::atomic<uint32_t> linkCount{0};
  std::atomic<uint32_t> unreadableCount{0};
  std::atomic<uint32_t> cloudFileCount{0};
  // first << 32 | count, stored once with release after the children are in.
  std::atomic<uint64_t> children{0};
};

// Storage in chunks of 2^ChunkBits elements that never move. The table of
// chunk pointers is sized for the most the index type can reach and left
// uninitialised, so only the pages of chunks in use are ever touched. A
// reader reaches a chunk only through an index it was handed with acquire
// ordering after the writer had filled it.
template <typename T, unsigned ChunkBits, unsigned MaxChunks>
class SpaceTree::Chunks {
 public:
  static constexpr size_t kChunk = size_t{1} << ChunkBits;

  Chunks() : table_(new T*[MaxChunks]) {}
  ~Chunks() {
    for (size_t c = 0; c < used_; ++c) delete[] table_[c];
  }
  Chunks(const Chunks&) = delete;
  Chunks& operator=(const Chunks&) = delete;

  T& operator[](size_t i) const { return table_[i >> ChunkBits][i & (kChunk - 1)]; }
  T* data(size_t i) const { return &(*this)[i]; }
  // Makes element `i` exist; the writer only.
  void reach(size_t i) {
    while (used_ <= (i >> ChunkBits)) table_[used_++] = new T[kChunk];
  }
  size_t bytes() const { return used_ * (kChunk * sizeof(T) + sizeof(T*)); }

 private:
  std::unique_ptr<T*[]> table_;
  size_t used_ = 0;
};

namespace {

constexpr size_t kNameChunk = size_t{1} << 20;

template <typename T>
void bump(std::atomic<T>& value, int64_t delta) {
  value.store(static_cast<T>(static_cast<int64_t>(value.load(std::memory_order_relaxed)) + delta),
              std::memory_order_relaxed);
}

void setFlag(std::atomic<uint8_t>& flags, uint8_t flag) {
  flags.store(flags.load(std::memory_order_relaxed) | flag, std::memory_order_release);
}

// What an entry adds to the folder holding it.
SpaceTotals ownShare(SpaceKind kind, uint8_t flags, int64_t size) {
  SpaceTotals t;
  if (kind == SpaceKind::link) t.linkCount = 1;
  else if (kind == SpaceKind::folder) t.folderCount = 1;
  else if (flags & spaceFlag::cloudOnly) t.cloudFileCount = 1, t.cloudSize = size;
  else t.fileCount = 1, t.size = size;
  return t;
}

void addInto(SpaceTotals& sum, const SpaceTotals& t) {
  sum.size += t.size;
  sum.fileCount += t.fileCount;
  sum.folderCount += t.folderCount;
  sum.linkCount += t.linkCount;
  sum.unreadableCount += t.unreadableCount;
  sum.cloudFileCount += t.cloudFileCount;
  sum.cloudSize += t.cloudSize;
}

// UTF-8 of a name, with a quick path for plain ASCII, which most names are.
void toUtf8(std::wstring_view name, std::string& out) {
  out.clear();
  for (wchar_t c : name) {
    if (c >= 0x80) {
      out = narrow(name);
      return;
    }
    out.push_back(static_cast<char>(c));
  }
}

bool sameName(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace

SpaceTree::SpaceTree(std::wstring rootPath, FileTime rootModTime)
    : rootPath_(std::move(rootPath)),
      entries_(std::make_unique<Chunks<Entry, 15, (1u << 17)>>()),
      rows_(std::make_unique<Chunks<FolderRow, 14, (1u << 16)>>()),
      names_(std::make_unique<Chunks<char, 20, 4096>>()) {
  const std::string name = narrow(rootPath_);
  entries_->reach(0);
  Entry& e = (*entries_)[0];
  e.size = 0;
  e.modTime = rootModTime;
  e.parent = kNoSpaceEntry;
  e.nameOffset = storeName(name);
  e.nameLength = static_cast<uint16_t>(std::min<size_t>(name.size(), 0xFFFF));
  e.kind = SpaceKind::folder;
  e.flags.store(0, std::memory_order_relaxed);
  rows_->reach(0);
  e.row = 0;
  count_.store(1, std::memory_order_release);
}

SpaceTree::~SpaceTree() = default;

const SpaceTree::Entry& SpaceTree::entry(SpaceIndex i) const { return (*entries_)[i]; }
SpaceTree::Entry& SpaceTree::entry(SpaceIndex i) { return (*entries_)[i]; }
SpaceTree::FolderRow& SpaceTree::row(SpaceIndex folder) const { return (*rows_)[entry(folder).row]; }

uint32_t SpaceTree::storeName(std::string_view utf8) {
  // A name never straddles two chunks.
  size_t at = nameEnd_;
  if ((at & (kNameChunk - 1)) + utf8.size() > kNameChunk) at = (at + kNameChunk - 1) & ~(kNameChunk - 1);
  names_->reach(at + utf8.size());
  std::copy(utf8.begin(), utf8.end(), names_->data(at));
  nameEnd_ = static_cast<uint32_t>(at + utf8.size());
  return static_cast<uint32_t>(at);
}

std::string_view SpaceTree::nameUtf8(SpaceIndex i) const {
  const Entry& e = entry(i);
  return {names_->data(e.nameOffset), e.nameLength};
}

std::wstring SpaceTree::name(SpaceIndex i) const { return i == kSpaceRoot ? rootPath_ : widen(nameUtf8(i)); }

std::wstring SpaceTree::path(SpaceIndex i) const {
  if (i == kSpaceRoot) return rootPath_;
  std::vector<SpaceIndex> chain;
  for (SpaceIndex at = i; at != kSpaceRoot; at = parent(at)) chain.push_back(at);
  std::wstring out = rootPath_;
  while (!out.empty() && out.back() == L'\\') out.pop_back();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) out.append(1, L'\\').append(widen(nameUtf8(*it)));
  return out;
}

int64_t SpaceTree::size(SpaceIndex i) const {
  const Entry& e = entry(i);
  if (e.kind == SpaceKind::folder) return (*rows_)[e.row].size.load(std::memory_order_relaxed);
  return e.size;
}

int64_t SpaceTree::fileCount(SpaceIndex i) const {
  const Entry& e = entry(i);
  if (e.kind == SpaceKind::folder) return (*rows_)[e.row].fileCount.load(std::memory_order_relaxed);
  return e.kind == SpaceKind::file && !(flags(i) & spaceFlag::cloudOnly) ? 1 : 0;
}

SpaceTotals SpaceTree::totals(SpaceIndex i) const {
  const Entry& e = entry(i);
  if (e.kind != SpaceKind::folder) return ownShare(e.kind, flags(i), e.size);
  const FolderRow& r = (*rows_)[e.row];
  SpaceTotals t;
  t.size = r.size.load(std::memory_order_relaxed);
  t.fileCount = r.fileCount.load(std::memory_order_relaxed);
  t.folderCount = r.folderCount.load(std::memory_order_relaxed);
  t.linkCount = r.linkCount.load(std::memory_order_relaxed);
  t.unreadableCount = r.unreadableCount.load(std::memory_order_relaxed);
  t.cloudFileCount = r.cloudFileCount.load(std::memory_order_relaxed);
  t.cloudSize = r.cloudSize.load(std::memory_order_relaxed);
  return t;
}

SpaceChildren SpaceTree::children(SpaceIndex folder) const {
  const Entry& e = entry(folder);
  if (e.kind != SpaceKind::folder) return {};
  const uint64_t packed = (*rows_)[e.row].children.load(std::memory_order_acquire);
  return {static_cast<SpaceIndex>(packed >> 32), static_cast<SpaceIndex>(packed & 0xFFFFFFFFu)};
}

std::vector<SpaceIndex> SpaceTree::childrenBySize(SpaceIndex folder) const {
  const SpaceChildren range = children(folder);
  std::vector<std::pair<int64_t, SpaceIndex>> sized;
  sized.reserve(range.count);
  for (SpaceIndex i = range.first; i < range.end(); ++i)
    if (!has(i, spaceFlag::removed)) sized.emplace_back(size(i), i);
  std::sort(sized.begin(), sized.end(), [this](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    return nameUtf8(a.second) < nameUtf8(b.second);
  });
  std::vector<SpaceIndex> out;
  out.reserve(sized.size());
  for (const auto& s : sized) out.push_back(s.second);
  return out;
}

SpaceIndex SpaceTree::find(std::wstring_view relative) const {
  SpaceIndex at = kSpaceRoot;
  while (!relative.empty()) {
    const size_t cut = relative.find(L'\\');
    const std::wstring_view part = relative.substr(0, cut);
    relative = cut == std::wstring_view::npos ? std::wstring_view() : relative.substr(cut + 1);
    if (part.empty()) continue;
    const SpaceChildren range = children(at);
    SpaceIndex found = kNoSpaceEntry;
    for (SpaceIndex i = range.first; i < range.end() && found == kNoSpaceEntry; ++i)
      if (!has(i, spaceFlag::removed) && sameName(name(i), part)) found = i;
    if (found == kNoSpaceEntry) return kNoSpaceEntry;
    at = found;
  }
  return at;
}

std::vector<UnreadableFolder> SpaceTree::unreadableFolders() const {
  std::lock_guard<std::mutex> lock(unreadableMutex_);
  return unreadable_;
}

SpaceIndex SpaceTree::append(SpaceIndex parent, const NewSpaceEntry& n) {
  const SpaceIndex i = count_.load(std::memory_order_relaxed);
  entries_->reach(i);
  Entry& e = entry(i);
  std::string& utf8 = scratch_;
  toUtf8(n.name, utf8);
  e.size = n.kind == SpaceKind::file ? n.size : 0;
  e.modTime = n.modTime;
  e.parent = parent;
  e.nameOffset = storeName(utf8);
  e.nameLength = static_cast<uint16_t>(utf8.size());
  e.kind = n.kind;
  e.row = 0;
  e.flags.store(n.kind == SpaceKind::file ? (n.flags & spaceFlag::cloudOnly) : 0, std::memory_order_relaxed);
  if (n.kind == SpaceKind::folder) {
    // Rows are handed out in the order folders are appended.
    static_assert(sizeof(FolderRow) <= 64);
    e.row = folderRows_++;
    rows_->reach(e.row);
    FolderRow& r = (*rows_)[e.row];
    r.size.store(0, std::memory_order_relaxed);
    r.cloudSize.store(0, std::memory_order_relaxed);
    r.fileCount.store(0, std::memory_order_relaxed);
    r.folderCount.store(0, std::memory_order_relaxed);
    r.linkCount.store(0, std::memory_order_relaxed);
    r.unreadableCount.store(0, std::memory_order_relaxed);
    r.cloudFileCount.store(0, std::memory_order_relaxed);
    r.children.store(0, std::memory_order_relaxed);
  }
  count_.store(i + 1, std::memory_order_release);
  return i;
}

SpaceIndex SpaceTree::addChildren(SpaceIndex folder, std::span<const NewSpaceEntry> children) {
  const SpaceIndex first = count_.load(std::memory_order_relaxed);
  SpaceTotals added;
  for (const NewSpaceEntry& n : children) {
    const SpaceIndex i = append(folder, n);
    addInto(added, ownShare(n.kind, flags(i), n.size));
  }
  row(folder).children.store((static_cast<uint64_t>(first) << 32) | static_cast<uint32_t>(children.size()),
                             std::memory_order_release);
  addUp(folder, added, 1);
  return first;
}

void SpaceTree::addUp(SpaceIndex folder, const SpaceTotals& d, int sign) {
  for (SpaceIndex at = folder; at != kNoSpaceEntry; at = parent(at)) {
    FolderRow& r = row(at);
    bump(r.size, sign * d.size);
    bump(r.cloudSize, sign * d.cloudSize);
    bump(r.fileCount, sign * d.fileCount);
    bump(r.folderCount, sign * d.folderCount);
    bump(r.linkCount, sign * d.linkCount);
    bump(r.unreadableCount, sign * d.unreadableCount);
    bump(r.cloudFileCount, sign * d.cloudFileCount);
  }
}

void SpaceTree::markUnreadable(SpaceIndex folder, unsigned long code) {
  setFlag(entry(folder).flags, spaceFlag::unreadable);
  SpaceTotals one;
  one.unreadableCount = 1;
  addUp(folder, one, 1);
  std::lock_guard<std::mutex> lock(unreadableMutex_);
  unreadable_.push_back(UnreadableFolder{folder, code, systemMessage(code)});
}

void SpaceTree::markComplete(SpaceIndex folder) { setFlag(entry(folder).flags, spaceFlag::complete); }

void SpaceTree::markRemoved(SpaceIndex i) {
  std::vector<SpaceIndex> todo{i};
  while (!todo.empty()) {
    const SpaceIndex at = todo.back();
    todo.pop_back();
    setFlag(entry(at).flags, spaceFlag::removed);
    const SpaceChildren range = children(at);
    for (SpaceIndex c = range.first; c < range.end(); ++c)
      if (!has(c, spaceFlag::removed)) todo.push_back(c);
  }
}

bool SpaceTree::drop(SpaceIndex i) {
  if (i == kSpaceRoot || i >= entryCount() || has(i, spaceFlag::removed)) return false;
  SpaceTotals gone = ownShare(kind(i), flags(i), entry(i).size);
  if (isFolder(i)) addInto(gone, totals(i));
  addUp(parent(i), gone, -1);
  markRemoved(i);
  return true;
}

size_t SpaceTree::bytesUsed() const { return entries_->bytes() + rows_->bytes() + names_->bytes(); }

}  // namespace ravel
