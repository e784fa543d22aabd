#pragma once
// Finding the copies among files that hold the same bytes. Files are
// grouped by size first (a file of a size no other has is never read),
// then by a quick digest of their first and last 64 KB, and only then by
// SHA-256 of the whole content. Each file's bytes are read once: the head
// and tail read for the quick digest are kept for the full one, which
// then reads only the part between them.
//
// Of each set of identical files the oldest stays (earliest creation,
// then the shortest name, then the first met); the others are the copies.
// A file whose size or last write differs from the walk's, or that is
// another name of a file already in the set (a hard link), takes no part.
#include <atomic>
#include <cstdint>

#include "engine/category.h"
#include "engine/clean_category.h"

namespace ravel {

constexpr int64_t kMinDuplicateSize = 4096;  // smaller files are left alone
constexpr int64_t kDuplicateEdgeBytes = 64 * 1024;

// What one search did, for tests and the benchmark.
struct DuplicateSearchStats {
  int64_t bytesRead = 0;
  int64_t filesOpened = 0;
};

// The copies among the collected files, each with the index of the copy
// that stays. A cancel ends the search with the copies found so far.
FileChoice findDuplicateCopies(const Collection& all, const WalkControl& walk = {},
                               DuplicateSearchStats* stats = nullptr);

}  // namespace ravel
