#include "engine/duplicates.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "engine/held_location.h"
#include "fs/file_stamp.h"
#include "win/sha256.h"

namespace ravel {

namespace {

constexpr size_t kMiddleBlock = 1 << 20;
// Tails of a size group larger than this are read again for the full
// digest instead of being kept: memory stays bounded by it times 64 KB.
constexpr size_t kKeptTailsPerGroup = 256;

// A quick 64-bit digest for grouping; a collision only costs a full read.
uint64_t quickDigest(std::string_view bytes, uint64_t seed) {
  uint64_t h = seed ^ (bytes.size() * 0x9E3779B97F4A7C15ull);
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word = 0;
    for (size_t b = 0; b < 8; ++b) word |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[i + b])) << (8 * b);
    h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  for (; i < bytes.size(); ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 0x94D049BB133111EBull;
  return h ^ (h >> 29);
}

bool stopped(const WalkControl& walk) { return walk.cancel && walk.cancel->load(std::memory_order_relaxed); }

// One file of a size group while it is compared.
struct Candidate {
  size_t index = 0;
  UniqueFile file;
  FileStamp stamp;
  uint32_t volume = 0;
  uint64_t edges = 0;
  Sha256 whole;        // holds the head; the middle and tail follow
  std::string tail;    // kept when the group is small enough
  int64_t tailAt = 0;  // where the tail begins: the head's end, or 64 KB before the end
  Sha256Digest digest{};
};

class Search {
 public:
  Search(const Collection& all, const WalkControl& walk, DuplicateSearchStats& stats)
      : all_(all), walk_(walk), stats_(stats), locations_(all.anchors.size()) {}

  FileChoice run() {
    std::vector<size_t> order;
    for (size_t i = 0; i < all_.files.size(); ++i)
      if (all_.files.fileSize(i) >= kMinDuplicateSize) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return all_.files.fileSize(a) < all_.files.fileSize(b); });
    for (size_t at = 0; at < order.size() && !stopped(walk_);) {
      size_t end = at + 1;
      while (end < order.size() && all_.files.fileSize(order[end]) == all_.files.fileSize(order[at])) ++end;
      if (end - at > 1) sizeGroup(std::vector<size_t>(order.begin() + at, order.begin() + end));
      at = end;
    }
    std::vector<size_t> byIndex(choice_.taken.size());
    std::iota(byIndex.begin(), byIndex.end(), size_t{0});
    std::sort(byIndex.begin(), byIndex.end(), [&](size_t a, size_t b) { return choice_.taken[a] < choice_.taken[b]; });
    FileChoice sorted;
    for (size_t k : byIndex) {
      sorted.taken.push_back(choice_.taken[k]);
      sorted.keptFor.push_back(choice_.keptFor[k]);
    }
    return sorted;
  }

 private:
  struct Location {
    HeldLocation held;
    uint32_t volume = 0;
    MaybeError failed;
    explicit Location(const std::wstring& anchor) : held(anchor) { failed = held.volumeSerial(volume); }
  };

  // The file's location, opened once; null when it cannot be.
  Location* locationOf(size_t i) {
    const uint32_t anchor = all_.files.anchor(i);
    if (!locations_[anchor]) locations_[anchor] = std::make_unique<Location>(all_.anchors[anchor]);
    return locations_[anchor]->failed ? nullptr : locations_[anchor].get();
  }

  bool read(Candidate& c, int64_t offset, size_t bytes, std::string& out) {
    out.resize(bytes);
    if (bytes == 0) return true;
    if (readAt(c.file.get(), path_, offset, out.data(), bytes)) return false;
    stats_.bytesRead += static_cast<int64_t>(bytes);
    return true;
  }

  // Opens the file and reads its head and tail; false when it takes no part.
  bool edges(Candidate& c, bool keepTail) {
    all_.files.fullPath(c.index, path_);
    Location* location = locationOf(c.index);
    if (!location || location->held.openForReading(path_, c.file)) return false;
    c.volume = location->volume;
    ++stats_.filesOpened;
    if (stampOf(c.file.get(), path_, c.stamp)) return false;
    const int64_t size = all_.files.fileSize(c.index);
    if (c.stamp.size != size || c.stamp.lastWrite != all_.files.modTime(c.index)) return false;
    const int64_t headBytes = std::min(size, kDuplicateEdgeBytes);
    c.tailAt = std::max(headBytes, size - kDuplicateEdgeBytes);
    std::string head;
    if (!read(c, 0, static_cast<size_t>(headBytes), head) || !read(c, c.tailAt, static_cast<size_t>(size - c.tailAt), c.tail))
      return false;
    c.edges = quickDigest(head, 1) ^ (quickDigest(c.tail, 2) * 3);
    if (!c.whole.add(head)) return false;
    if (!keepTail) c.tail.clear(), c.tail.shrink_to_fit();
    return true;
  }

  // Reads the middle (and the tail again when it was not kept) into the
  // full digest.
  bool whole(Candidate& c, bool tailKept) {
    all_.files.fullPath(c.index, path_);
    for (int64_t at = kDuplicateEdgeBytes; at < c.tailAt && !stopped(walk_);) {
      const size_t bytes = static_cast<size_t>(std::min<int64_t>(kMiddleBlock, c.tailAt - at));
      if (!read(c, at, bytes, block_) || !c.whole.add(block_)) return false;
      at += static_cast<int64_t>(bytes);
    }
    if (stopped(walk_)) return false;
    if (!tailKept && !read(c, c.tailAt, static_cast<size_t>(c.stamp.size - c.tailAt), c.tail)) return false;
    return c.whole.add(c.tail) && c.whole.finish(c.digest);
  }

  void sizeGroup(const std::vector<size_t>& indices) {
    const bool keepTails = indices.size() <= kKeptTailsPerGroup;
    std::vector<Candidate> group;
    for (size_t i : indices) {
      if (stopped(walk_)) return;
      Candidate c;
      c.index = i;
      if (!edges(c, keepTails)) continue;
      const bool sameFile = std::any_of(group.begin(), group.end(), [&](const Candidate& o) {
        return o.volume == c.volume && o.stamp.index == c.stamp.index && o.stamp.index != 0;
      });
      if (!sameFile) group.push_back(std::move(c));
    }
    std::stable_sort(group.begin(), group.end(), [](const Candidate& a, const Candidate& b) { return a.edges < b.edges; });
    for (size_t at = 0; at < group.size();) {
      size_t end = at + 1;
      while (end < group.size() && group[end].edges == group[at].edges) ++end;
      if (end - at > 1) sameEdges(group, at, end, keepTails);
      for (size_t k = at; k < end; ++k) group[k].file.reset();
      at = end;
    }
  }

  void sameEdges(std::vector<Candidate>& group, size_t from, size_t to, bool tailsKept) {
    std::vector<Candidate*> hashed;
    for (size_t k = from; k < to; ++k) {
      if (stopped(walk_)) return;
      if (whole(group[k], tailsKept)) hashed.push_back(&group[k]);
      group[k].file.reset();
      group[k].tail.clear();
    }
    std::stable_sort(hashed.begin(), hashed.end(), [](const Candidate* a, const Candidate* b) { return a->digest < b->digest; });
    for (size_t at = 0; at < hashed.size();) {
      size_t end = at + 1;
      while (end < hashed.size() && hashed[end]->digest == hashed[at]->digest) ++end;
      if (end - at > 1) identical(std::vector<Candidate*>(hashed.begin() + at, hashed.begin() + end));
      at = end;
    }
  }

  // One set of identical files: the oldest stays, the others are copies.
  void identical(const std::vector<Candidate*>& same) {
    auto older = [&](const Candidate* a, const Candidate* b) {
      if (a->stamp.created != b->stamp.created) return a->stamp.created < b->stamp.created;
      const size_t an = all_.files.name(a->index).size(), bn = all_.files.name(b->index).size();
      if (an != bn) return an < bn;
      return a->index < b->index;
    };
    const Candidate* kept = *std::min_element(same.begin(), same.end(), older);
    for (const Candidate* c : same) {
      if (c == kept) continue;
      choice_.taken.push_back(c->index);
      choice_.keptFor.push_back(kept->index);
    }
  }

  const Collection& all_;
  const WalkControl& walk_;
  DuplicateSearchStats& stats_;
  std::vector<std::unique_ptr<Location>> locations_;
  std::wstring path_;
  std::string block_;
  FileChoice choice_;
};

}  // namespace

FileChoice findDuplicateCopies(const Collection& all, const WalkControl& walk, DuplicateSearchStats* stats) {
  DuplicateSearchStats own;
  return Search(all, walk, stats ? *stats : own).run();
}

}  // namespace ravel
