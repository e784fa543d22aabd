#include "fs/folder_chain.h"

#include "common/path_text.h"
#include "win/long_path.h"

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

MaybeError openDeepestFolder(std::wstring_view path, bool climbPastUnresolved, HeldFolder& out, std::wstring& rest) {
  out = HeldFolder();
  rest.clear();
  const size_t volume = volumeLength(path);
  if (volume == 0) return fileError(L"open", path, ERROR_BAD_PATHNAME);
  std::wstring existing(path);
  if (existing.size() <= volume) existing = existing.substr(0, volume) + L"\\";  // the volume's root
  for (;;) {
    if (probePath(existing) != PathKind::nothing) {
      MaybeError e = HeldFolder::openResolved(existing, out);
      if (!e && !out.finalPath().empty()) return std::nullopt;
      if (!climbPastUnresolved) return e ? e : fileError(L"open", existing, ERROR_CANT_ACCESS_FILE);
    }
    if (isVolumeRoot(existing)) return fileError(L"open", existing, ERROR_PATH_NOT_FOUND);
    std::wstring up = parentPath(existing);
    if (up.size() <= volume) up = existing.substr(0, volume) + L"\\";
    const std::wstring name = leafName(existing);
    rest = rest.empty() ? name : joinPath(name, rest);
    existing = std::move(up);
  }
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
