#pragma once
#include "engine/category.h"

namespace ravel {

// The twelve categories in table order, each ticked as it is recommended
// and with no scan results yet.
CategoryList buildCategories();

// The category with this ID, or null.
Category* findCategory(const CategoryList& cats, std::string_view id);

// The thumbnail-cache filter: names beginning with "thumbcache_" or
// "iconcache_", compared byte for byte.
bool isExplorerCacheName(std::wstring_view name);

}  // namespace ravel
