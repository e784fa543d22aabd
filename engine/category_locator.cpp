#include "engine/category_locator.h"

#include "engine/location_roots.h"
#include "fs/canonical_path.h"

namespace ravel {

CategoryLocator::CategoryLocator(const std::vector<const Category*>& cats) {
  for (const Category* c : cats) {
    if (c->outside) continue;
    for (const scanUnit& unit : resolvedUnits(*c)) roots_.push_back({unit.path, c->Name, c->Stage});
  }
}

std::wstring CategoryLocator::nameOf(std::wstring_view path) const {
  const Root* best = nullptr;
  for (const Root& root : roots_) {
    if (!isSameOrBelow(path, root.path)) continue;
    // A staged category over a direct one; then the deeper location.
    if (!best || (root.staged && !best->staged) ||
        (root.staged == best->staged && root.path.size() > best->path.size()))
      best = &root;
  }
  return best ? best->name : std::wstring();
}

}  // namespace ravel
