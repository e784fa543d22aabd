#include "engine/walk_pool.h"

#include <algorithm>

#include "engine/walk_faults.h"

namespace ravel {

namespace {

// Entries read ahead and not yet taken before the workers pause: a few
// hundred kilobytes of listings, dozens of folders of a typical tree, which
// keeps eight threads busy while a collect of a million files stays small.
constexpr size_t kAheadEntries = 4096;

// How long a waiting walker sleeps before it looks at the cancel flag
// again, should no listing end in the meantime.
constexpr DWORD kCancelPollMs = 20;

}  // namespace

unsigned walkThreadsForThisMachine() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores, 1u, 8u);
}

ListingPool::ListingPool(unsigned threads, const std::atomic<bool>* cancel)
    : threads_(std::max(threads, 1u)), cancel_(cancel) {}

ListingPool::~ListingPool() {
  {
    std::lock_guard<SlimLock> lock(mutex_);
    stopping_ = true;
  }
  changed_.notifyAll();
  for (std::thread& t : workers_) t.join();
}

PooledFolder& ListingPool::root(std::wstring path) {
  root_ = std::make_unique<PooledFolder>();
  root_->path = std::move(path);
  return *root_;
}

void ListingPool::release(PooledFolder& folder) {
  folder.listing = FolderListing();
  folder.subfolders.clear();
  folder.subfolders.shrink_to_fit();
}

PooledFolder* ListingPool::claimAhead() {
  if (waiting_.empty() || aheadEntries_ >= kAheadEntries) return nullptr;
  PooledFolder* next = *waiting_.begin();
  waiting_.erase(waiting_.begin());
  next->state_ = PooledFolder::State::listing;
  return next;
}

void ListingPool::list(PooledFolder& folder, bool ahead) {
  FolderListing listing;
  std::vector<std::unique_ptr<PooledFolder>> subfolders;
  bool listed = false;
  try {
    listed = listWalkedFolder(folder.path, listing, cancel_);
    if (listed) {
      for (const ListedEntry& entry : listing.entries) {
        if (!entry.isRealFolder()) continue;
        auto sub = std::make_unique<PooledFolder>();
        sub->path.reserve(folder.path.size() + 1 + entry.nameLength);
        sub->path.append(folder.path).append(1, L'\\').append(listing.name(entry));
        sub->order.reserve(folder.order.size() + 1);
        sub->order = folder.order;
        sub->order.push_back(static_cast<uint32_t>(subfolders.size()));
        subfolders.push_back(std::move(sub));
      }
    }
  } catch (...) {
    // Out of memory on a worker: the folder counts as unreadable, and no
    // exception leaves the thread.
    listed = false;
    listing = FolderListing();
    subfolders.clear();
  }
  {
    std::lock_guard<SlimLock> lock(mutex_);
    folder.listing = std::move(listing);
    folder.subfolders = std::move(subfolders);
    folder.listed = listed;
    folder.ahead_ = ahead;
    if (ahead) aheadEntries_ += folder.listing.entries.size();
    for (auto& sub : folder.subfolders) waiting_.insert(sub.get());
    folder.state_ = PooledFolder::State::done;
  }
  changed_.notifyAll();
}

void ListingPool::listAheadOrWait(std::unique_lock<SlimLock>& lock) {
  if (PooledFolder* next = claimAhead()) {
    lock.unlock();
    list(*next, /*ahead=*/true);
    lock.lock();
  } else {
    changed_.waitFor(lock, kCancelPollMs);
  }
}

bool ListingPool::take(PooledFolder& folder) {
  std::unique_lock<SlimLock> lock(mutex_);
  for (;;) {
    if (cancelled()) return false;
    switch (folder.state_) {
      case PooledFolder::State::done:
        if (folder.ahead_) {
          aheadEntries_ -= folder.listing.entries.size();
          folder.ahead_ = false;
          changed_.notifyAll();
        }
        growPool();
        return folder.listed;
      case PooledFolder::State::waiting:
        waiting_.erase(&folder);
        folder.state_ = PooledFolder::State::listing;
        lock.unlock();
        list(folder, /*ahead=*/false);
        lock.lock();
        continue;
      case PooledFolder::State::listing:
        listAheadOrWait(lock);
        continue;
    }
  }
}

// Called with the lock held: a worker more while there are more folders
// waiting than workers to list them.
void ListingPool::growPool() {
  if (workers_.size() + 1 >= threads_ || waiting_.size() <= workers_.size()) return;
  try {
    workers_.emplace_back([this] { work(); });
  } catch (...) {
    // No thread to be had: the walk goes on with those it has.
  }
}

void ListingPool::work() {
  std::unique_lock<SlimLock> lock(mutex_);
  while (!stopping_ && !cancelled()) listAheadOrWait(lock);
}

}  // namespace ravel
