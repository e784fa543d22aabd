#include "engine/held_location.h"

#include <optional>

#include "common/path_text.h"
#include "fs/file_stamp.h"

namespace ravel {

HeldLocation::HeldLocation(const std::wstring& anchor) : anchor_(anchor) { opened_ = HeldFolder::open(anchor, root_); }

MaybeError HeldLocation::openFile(const std::wstring& path, DWORD access, UniqueFile& out) {
  const HeldFolder* folder = nullptr;
  std::wstring_view name;
  if (MaybeError e = reachFolderOf(path, folder, name)) return e;
  return folder->openEntry(name, access, out);
}

MaybeError HeldLocation::openForReading(const std::wstring& path, UniqueFile& out) {
  const HeldFolder* folder = nullptr;
  std::wstring_view name;
  if (MaybeError e = reachFolderOf(path, folder, name)) return e;
  return folder->openForReading(name, out);
}

MaybeError HeldLocation::removeFile(const std::wstring& path) {
  const HeldFolder* folder = nullptr;
  std::wstring_view name;
  if (MaybeError e = reachFolderOf(path, folder, name)) return e;
  return folder->removeEntry(name);
}

void HeldLocation::removeIfEmpty(const std::wstring& path) {
  const HeldFolder* folder = nullptr;
  std::wstring_view name;
  if (reachFolderOf(path, folder, name)) return;
  (void)folder->removeEmptyChild(name);  // a folder still holding anything stays
}

MaybeError HeldLocation::volumeSerial(uint32_t& out) const {
  if (opened_) return opened_;
  return volumeSerialOf(root_.handle(), anchor_, out);
}

bool HeldLocation::holds(std::wstring_view path) const { return relativeBelow(path, anchor_).has_value(); }

MaybeError HeldLocation::reachFolderOf(std::wstring_view path, const HeldFolder*& folder, std::wstring_view& name) {
  if (opened_) return opened_;
  const std::optional<std::wstring_view> below = relativeBelow(path, anchor_);
  if (!below) return fileError(L"open", path, ERROR_INVALID_PARAMETER);
  const size_t slash = below->find_last_of(L'\\');
  name = slash == std::wstring_view::npos ? *below : below->substr(slash + 1);
  return chain_.reach(slash == std::wstring_view::npos ? std::wstring_view() : below->substr(0, slash),
                      /*create=*/false, folder);
}

}  // namespace ravel
