#include <memory>

#include "bench/figures.h"
#include "engine/space_walk.h"
#include "engine/walk_pool.h"

namespace ravel::bench {

Report engineSpace(const std::wstring& folder, unsigned threads) {
  Measurement m;
  std::shared_ptr<SpaceTree> tree = newSpaceTree(spaceRootPath(folder));
  walkSpace(*tree, WalkControl{nullptr, threads});
  Report r = m.report(tree->fileCount(kSpaceRoot));
  r.extra.emplace_back("entries", tree->entryCount());
  r.extra.emplace_back("tree_bytes", static_cast<int64_t>(tree->bytesUsed()));
  r.extra.emplace_back("threads", threads ? threads : walkThreadsForThisMachine());
  return r;
}

}  // namespace ravel::bench
