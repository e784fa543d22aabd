#pragma once
// The size tree of a space map: every file, folder and link below one root,
// each with its name, logical size, last-write time and flags, and every
// folder with the totals of its whole subtree.
//
// Compact, because a drive holds millions of entries. An entry is 32 bytes
// and its name lives once, as UTF-8, in a shared arena; a folder's children
// are one range of indices (a folder's listing is appended whole), and the
// per-folder totals sit in a side table only folders use. Storage grows in
// fixed chunks that never move, so no reallocation doubles the memory
// halfway through a large walk, and a reader never sees an entry move.
//
// Shared while it grows. One thread writes (the walk, space_walk.h); any
// number of threads read at the same time, without a lock:
//   - an entry's name, kind, parent, time and (for a file) size never change
//     once it is visible;
//   - a folder's children become visible all at once (children() returns
//     either no range or the whole listing);
//   - a folder's totals grow as the walk lists below it: every folder's
//     totals always hold everything listed beneath it so far, and are final
//     once the folder is complete (isComplete);
//   - entryCount() only grows; every index below it may be read.
// A reader polls at its own pace (a window's timer); nothing is posted per
// entry. After the walk, drop() takes away what an action removed; drop
// runs on one thread at a time and never while the walk still runs.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_time.h"

namespace ravel {

using SpaceIndex = uint32_t;
constexpr SpaceIndex kNoSpaceEntry = 0xFFFFFFFFu;
constexpr SpaceIndex kSpaceRoot = 0;  // the root folder is always entry 0

enum class SpaceKind : uint8_t {
  file,
  folder,
  link,  // a symbolic link, junction or mount point: never entered, no size
};

// Entry flags (bits).
namespace spaceFlag {
constexpr uint8_t unreadable = 1;  // a folder that could not be listed (see unreadableFolders)
constexpr uint8_t cloudOnly = 2;   // a file whose data lives in the cloud: "仅在云端", not local space
constexpr uint8_t removed = 4;     // dropped after an action; skipped by children() users and the lists
constexpr uint8_t complete = 8;    // a folder whose whole subtree has been walked
}  // namespace spaceFlag

// What a folder's subtree holds (for a file, what the file adds).
struct SpaceTotals {
  int64_t size = 0;             // local bytes: files not in the cloud
  int64_t fileCount = 0;        // local files
  int64_t folderCount = 0;      // folders below (not the folder itself)
  int64_t linkCount = 0;        // links below, never entered
  int64_t unreadableCount = 0;  // folders below (or the folder itself) that could not be listed
  int64_t cloudFileCount = 0;   // files whose data is only in the cloud
  int64_t cloudSize = 0;        // their logical size
};

// How the walk that fills a tree ended; `walking` while it runs.
enum class SpaceWalkState : uint8_t {
  walking,
  done,
  cancelled,
  failed,  // the root could not be listed (its reason is in unreadableFolders)
};

struct SpaceChildren {
  SpaceIndex first = 0;
  SpaceIndex count = 0;
  SpaceIndex end() const { return first + count; }
};

struct UnreadableFolder {
  SpaceIndex entry = kNoSpaceEntry;
  unsigned long code = 0;  // the system's error code
  std::wstring reason;     // the system's text for it
};

// One child as the walk appends it.
struct NewSpaceEntry {
  std::wstring_view name;
  SpaceKind kind = SpaceKind::file;
  int64_t size = 0;  // files only; ignored for folders and links
  FileTime modTime = 0;
  uint8_t flags = 0;  // spaceFlag::cloudOnly for a file, else 0
};

class SpaceTree {
 public:
  // `rootPath` is the folder or drive root as it is shown ("C:\", "C:\Users\me").
  explicit SpaceTree(std::wstring rootPath, FileTime rootModTime = 0);
  ~SpaceTree();
  SpaceTree(const SpaceTree&) = delete;
  SpaceTree& operator=(const SpaceTree&) = delete;

  // ---- Reading (any thread) ----
  const std::wstring& rootPath() const { return rootPath_; }
  SpaceIndex entryCount() const { return count_.load(std::memory_order_acquire); }

  SpaceKind kind(SpaceIndex i) const { return entry(i).kind; }
  bool isFolder(SpaceIndex i) const { return entry(i).kind == SpaceKind::folder; }
  uint8_t flags(SpaceIndex i) const { return entry(i).flags.load(std::memory_order_acquire); }
  bool has(SpaceIndex i, uint8_t flag) const { return (flags(i) & flag) != 0; }
  bool isComplete(SpaceIndex folder) const { return has(folder, spaceFlag::complete); }
  SpaceIndex parent(SpaceIndex i) const { return entry(i).parent; }
  FileTime modTime(SpaceIndex i) const { return entry(i).modTime; }
  // The name as UTF-8 (the root's is its whole path); valid as long as the tree.
  std::string_view nameUtf8(SpaceIndex i) const;
  std::wstring name(SpaceIndex i) const;
  // The full path: the root path joined with the names on the way down.
  std::wstring path(SpaceIndex i) const;

  // A file's own size (a cloud-only file's logical size; 0 for a link); a
  // folder's local bytes beneath it so far.
  int64_t size(SpaceIndex i) const;
  // 1 for a local file, 0 for a link or a cloud-only file; a folder's local files beneath it.
  int64_t fileCount(SpaceIndex i) const;
  SpaceTotals totals(SpaceIndex i) const;

  // A folder's children, in listing order (UTF-8 byte order of names),
  // removed ones included (test flags); empty until its listing is in,
  // and for files, links and unreadable folders.
  SpaceChildren children(SpaceIndex folder) const;
  // The live children sorted by size, largest first, then by name.
  std::vector<SpaceIndex> childrenBySize(SpaceIndex folder) const;
  // The entry at `relative` below the root ("Windows\WinSxS"; names
  // compared as Windows compares them), or kNoSpaceEntry.
  SpaceIndex find(std::wstring_view relative) const;

  SpaceWalkState state() const { return state_.load(std::memory_order_acquire); }
  // The folder the walk is listing now (progress), or kNoSpaceEntry.
  SpaceIndex currentFolder() const { return current_.load(std::memory_order_relaxed); }
  // The folders that could not be listed, in the order met, with reasons.
  std::vector<UnreadableFolder> unreadableFolders() const;

  // Takes an entry (and everything below it) out after an action removed
  // it: it is flagged removed and its totals leave every folder above.
  // Only once the walk has ended. False when it was removed already or is the root.
  bool drop(SpaceIndex i);

  // ---- Writing (the one walking thread) ----
  // Appends a folder's listing as its children, all at once, and adds what
  // they hold to the folder and every folder above it. Once per folder.
  // Returns the index of the first child.
  SpaceIndex addChildren(SpaceIndex folder, std::span<const NewSpaceEntry> children);
  // A folder that could not be listed, with the system's error code.
  void markUnreadable(SpaceIndex folder, unsigned long code);
  void markComplete(SpaceIndex folder);
  void setCurrentFolder(SpaceIndex folder) { current_.store(folder, std::memory_order_relaxed); }
  void setState(SpaceWalkState state) { state_.store(state, std::memory_order_release); }

  // Bytes the tree holds now (entries, names, folder rows), for the figures.
  size_t bytesUsed() const;

 private:
  struct Entry {
    int64_t size;  // files only; folders keep theirs in their row
    FileTime modTime;
    SpaceIndex parent;
    uint32_t nameOffset;  // into the name arena
    uint32_t row;         // folders: their row; others: unused
    uint16_t nameLength;  // UTF-8 bytes
    SpaceKind kind;
    std::atomic<uint8_t> flags;
  };
  static_assert(sizeof(Entry) == 32);
  struct FolderRow;
  template <typename T, unsigned ChunkBits, unsigned MaxChunks>
  class Chunks;

  const Entry& entry(SpaceIndex i) const;
  Entry& entry(SpaceIndex i);
  FolderRow& row(SpaceIndex folder) const;
  uint32_t storeName(std::string_view utf8);
  SpaceIndex append(SpaceIndex parent, const NewSpaceEntry& e);
  // Adds (or with sign -1 takes) `delta` to `folder` and every folder above it.
  void addUp(SpaceIndex folder, const SpaceTotals& delta, int sign);
  void markRemoved(SpaceIndex i);

  const std::wstring rootPath_;
  std::unique_ptr<Chunks<Entry, 15, (1u << 17)>> entries_;
  std::unique_ptr<Chunks<FolderRow, 14, (1u << 16)>> rows_;
  std::unique_ptr<Chunks<char, 20, 4096>> names_;
  uint32_t nameEnd_ = 0;     // the arena's next free byte
  uint32_t folderRows_ = 1;  // rows handed out (the root has row 0)
  std::string scratch_;      // the name being appended, as UTF-8
  std::atomic<SpaceIndex> count_{0};
  std::atomic<SpaceWalkState> state_{SpaceWalkState::walking};
  std::atomic<SpaceIndex> current_{kNoSpaceEntry};
  mutable std::mutex unreadableMutex_;
  std::vector<UnreadableFolder> unreadable_;
};

}  // namespace ravel
