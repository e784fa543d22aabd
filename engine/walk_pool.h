#pragma once
// The folders of one tree walk, listed ahead on a small pool of threads and
// handed to the walking thread in the walk's own order (depth first, each
// folder's entries in UTF-8 byte order). Only listing runs in parallel:
// every entry is still taken, weighed and visited by the walking thread,
// so what a walk reports, and in which order, does not depend on the
// number of threads or on their timing.
//
// A worker lists the pending folder that comes first in walk order. The
// walking thread lists a folder itself when no worker has begun it, and
// while it waits for one that a worker is listing it lists the next
// pending folder rather than idle. Listings read ahead and not yet taken
// are capped, so memory stays small however far the workers could run.
// Workers start only once there is more than one folder to list, so the
// many walks of a folder or two never start a thread.
//
// On Windows folder reads run in parallel. Wine 8 reads one folder at a
// time per process: its ntdll holds one lock around each directory read,
// and that read takes in the folder's entries, two system calls per entry
// (its status and its DOS attributes) and a call to the Wine server. Only
// the open, the handing over of the descriptor and the close (a server
// call each), the copying of entries and the walking thread's own work
// overlap there, so under Wine a second thread gains a fraction of what it
// gains on Windows, or when each listing waits on a slow disk or share.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fs/folder_listing.h"
#include "win/slim_lock.h"

namespace ravel {

// One folder of the walk. The walking thread reads `listing` and
// `subfolders` once `ListingPool::take` has returned for it.
struct PooledFolder {
  std::wstring path;
  // Its place in walk order: for each folder on the way down from the
  // root, its index among its parent's sub-folders.
  std::vector<uint32_t> order;
  FolderListing listing;
  // The real sub-folders of the listing, in listing order.
  std::vector<std::unique_ptr<PooledFolder>> subfolders;
  bool listed = false;  // the listing succeeded

 private:
  friend class ListingPool;
  enum class State { waiting, listing, done } state_ = State::waiting;
  bool ahead_ = false;  // listed before the walk asked for it
};

class ListingPool {
 public:
  // `threads` counts the walking thread: with 1 no worker ever starts.
  ListingPool(unsigned threads, const std::atomic<bool>* cancel);
  ~ListingPool();  // stops the workers and waits for each
  ListingPool(const ListingPool&) = delete;
  ListingPool& operator=(const ListingPool&) = delete;

  PooledFolder& root(std::wstring path);
  // Waits for the folder's listing (or takes it itself). False when the
  // listing failed or the walk is cancelled.
  bool take(PooledFolder& folder);
  // Frees what a folder the walk has left holds.
  static void release(PooledFolder& folder);

 private:
  struct WalkOrder {
    bool operator()(const PooledFolder* a, const PooledFolder* b) const { return a->order < b->order; }
  };

  bool cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }
  // The first pending folder in walk order when the cap allows reading
  // ahead, claimed; else null. Called with the lock held.
  PooledFolder* claimAhead();
  // Lists a claimed folder and publishes it. Called without the lock.
  void list(PooledFolder& folder, bool ahead);
  // Lists the first pending folder in walk order, or else waits a moment
  // for a listing to end. Called with the lock held.
  void listAheadOrWait(std::unique_lock<SlimLock>& lock);
  void growPool();
  void work();

  const unsigned threads_;
  const std::atomic<bool>* const cancel_;
  std::unique_ptr<PooledFolder> root_;
  SlimLock mutex_;
  SlimCondition changed_;
  std::set<PooledFolder*, WalkOrder> waiting_;
  size_t aheadEntries_ = 0;  // entries in listings read ahead and not yet taken
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// One listing thread per core, at most 8.
unsigned walkThreadsForThisMachine();

}  // namespace ravel
