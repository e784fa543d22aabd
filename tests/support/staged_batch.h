#pragma once
// A batch whose files really lie in the staging area, as a clean run
// leaves it: each original is written with its content, moved to the
// batch's next staged path, and the manifest is saved. For tests that link
// the staging library.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/local_time.h"
#include "data/data_folder.h"
#include "staging/manifest.h"
#include "staging/staging_ops.h"
#include "tests/support/move_by_path.h"
#include "tests/support/temp_tree.h"

namespace ravel::test {

inline batchManifest stageBatch(const std::wstring& id, const char* createdAt,
                                const std::vector<std::pair<std::wstring, std::string>>& files) {
  batchManifest m;
  m.ID = id;
  m.CreatedAt = *parseRfc3339(createdAt);
  for (const auto& [orig, content] : files) {
    writeFile(orig, content);
    const std::wstring staged = stagedPathFor(id, static_cast<int64_t>(m.Entries.size()));
    EXPECT_FALSE(moveByPath(orig, staged));
    m.Entries.push_back({orig, staged, static_cast<int64_t>(content.size())});
  }
  EXPECT_FALSE(saveManifest(m));
  return m;
}

}  // namespace ravel::test
