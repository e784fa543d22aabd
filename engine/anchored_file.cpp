#include "engine/anchored_file.h"

#include "common/path_text.h"
#include "win/final_path.h"
#include "win/long_path.h"

namespace ravel {

namespace {

std::wstring_view trimmed(std::wstring_view folder) {
  while (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/')) folder.remove_suffix(1);
  return folder;
}

constexpr wchar_t kLeadsElsewhere[] = L"the path leads elsewhere now (a link or junction)";

}  // namespace

AnchorFolder::AnchorFolder(std::wstring_view folder) : plain_(trimmed(folder)) {
  UniqueFile h(::CreateFileW(osPath(plain_).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (h) finalPath_ = finalPathOf(h.get());
  while (!finalPath_.empty() && finalPath_.back() == L'\\') finalPath_.pop_back();
}

MaybeError AnchorFolder::open(const std::wstring& path, DWORD access, UniqueFile& out) const {
  out.reset();
  if (path.size() <= plain_.size() + 1 || !samePathText(std::wstring_view(path).substr(0, plain_.size()), plain_) ||
      path[plain_.size()] != L'\\')
    return Error{L"open " + path + L": not inside " + plain_, ERROR_INVALID_PARAMETER};
  if (!resolved()) return fileError(L"open", plain_, ERROR_PATH_NOT_FOUND);

  UniqueFile h(::CreateFileW(osPath(path).c_str(), access | DELETE | FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h) return lastFileError(L"open", path);
  std::wstring actual = finalPathOf(h.get());
  std::wstring_view relative = std::wstring_view(path).substr(plain_.size());  // "\..." below the anchor
  std::wstring expected = finalPath_;
  expected.append(relative);
  if (actual.empty() || !samePathText(actual, expected))
    return Error{L"open " + path + L": " + kLeadsElsewhere, ERROR_CANT_ACCESS_FILE};
  out = std::move(h);
  return std::nullopt;
}

}  // namespace ravel
