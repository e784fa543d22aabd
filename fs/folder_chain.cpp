#include "fs/folder_chain.h"

#include "common/path_text.h"

namespace ravel {

std::vector<std::wstring_view> pathElements(std::wstring_view relative) {
  std::vector<std::wstring_view> parts;
  size_t at = 0;
  while (at < relative.size()) {
    size_t end = at;
    while (end < relative.size() && !isPathSeparator(relative[end])) ++end;
    if (end > at) parts.push_back(relative.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

MaybeError FolderChain::reach(std::wstring_view relative, bool create, const HeldFolder*& out) {
  out = nullptr;
  const std::vector<std::wstring_view> parts = pathElements(relative);
  size_t keep = 0;
  while (keep < held_.size() && keep < parts.size() && samePathText(held_[keep].name, parts[keep])) ++keep;
  held_.resize(keep);
  for (size_t i = keep; i < parts.size(); ++i) {
    const HeldFolder& parent = held_.empty() ? top_ : held_.back().folder;
    Link link{std::wstring(parts[i]), {}};
    if (MaybeError e = parent.openChild(parts[i], create, link.folder)) return e;
    held_.push_back(std::move(link));
  }
  out = held_.empty() ? &top_ : &held_.back().folder;
  return std::nullopt;
}

}  // namespace ravel
