#include "engine/file_list.h"

#include <algorithm>

namespace ravel {

void FileList::add(std::wstring_view path, int64_t size, FileTime modTime, uint32_t anchor) {
  size_t slash = path.find_last_of(L'\\');
  std::wstring_view folder = slash == std::wstring_view::npos ? std::wstring_view() : path.substr(0, slash);
  std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);

  if (folders_.empty() || folders_.back().anchor != anchor || folders_.back().path != folder)
    folders_.push_back(Folder{std::wstring(folder), anchor});

  // A name never spans two chunks; names longer than a chunk get their own.
  if (chunkUsed_ + name.size() > kChunkChars) {
    chunks_.push_back(std::make_unique<wchar_t[]>(std::max(kChunkChars, name.size())));
    chunkUsed_ = 0;
  }
  std::copy(name.begin(), name.end(), chunks_.back().get() + chunkUsed_);
  entries_.push_back(Entry{static_cast<uint32_t>(folders_.size() - 1), static_cast<uint32_t>(chunks_.size() - 1),
                           static_cast<uint32_t>(chunkUsed_), static_cast<uint32_t>(name.size()), size, modTime});
  chunkUsed_ += name.size();
}

void FileList::fullPath(size_t i, std::wstring& out) const {
  const Entry& e = entries_[i];
  const std::wstring& folder = folders_[e.folder].path;
  out.assign(folder);
  if (!folder.empty()) out += L'\\';
  out.append(chunks_[e.nameChunk].get() + e.nameOffset, e.nameLength);
}

fileItem FileList::item(size_t i) const {
  fileItem f;
  fullPath(i, f.Path);
  f.Size = entries_[i].size;
  f.ModTime = entries_[i].modTime;
  return f;
}

}  // namespace ravel
