#pragma once
// Which category's locations hold a path: what the staging area's file
// list says of each staged file, whose manifest records only where it was.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/category.h"

namespace ravel {

class CategoryLocator {
 public:
  // Resolves the locations of every category that has some of its own
  // (Windows' cleanup handlers have none): file work, for a background
  // task. Staged categories come first, as only they fill batches.
  explicit CategoryLocator(const std::vector<const Category*>& cats);
  // The name of the category whose location lies closest above `path` (or
  // is it), staged ones first; empty when none holds it.
  std::wstring nameOf(std::wstring_view path) const;

 private:
  struct Root {
    std::wstring path;
    std::wstring name;
    bool staged;
  };
  std::vector<Root> roots_;
};

}  // namespace ravel
