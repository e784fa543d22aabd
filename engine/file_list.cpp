#include "engine/file_list.h"

#include <algorithm>

namespace ravel {

void FileList::add(std::wstring_view path, int64_t size, FileTime modTime, uint32_t anchor) {
  size_t slash = path.find_last_of(L'\\');
  std::wstring_view folder = slash == std::wstring_view::npos ? std::wstring_view() : path.substr(0, slash);
  std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);

  if (folders_.empty() || folders_.back().anchor != anchor || folders_.back().path != folder)
    folders_.push_back(Folder{std::wstring(folder), anchor});

  // A name never spans two chunks.
  name = name.substr(0, kChunkChars - 1);
  if (chunkUsed_ + 1 + name.size() > kChunkChars) {
    chunks_.push_back(std::make_unique<wchar_t[]>(kChunkChars));
    chunkUsed_ = 0;
  }
  wchar_t* at = chunks_.back().get() + chunkUsed_;
  at[0] = static_cast<wchar_t>(name.size());
  std::copy(name.begin(), name.end(), at + 1);
  entries_.push_back(Entry{static_cast<uint32_t>(folders_.size() - 1),
                           static_cast<uint32_t>((chunks_.size() - 1) * kChunkChars + chunkUsed_), size, modTime});
  chunkUsed_ += 1 + name.size();
}

std::wstring_view FileList::name(size_t i) const {
  const uint32_t at = entries_[i].name;
  const wchar_t* text = chunks_[at / kChunkChars].get() + at % kChunkChars;
  return {text + 1, static_cast<size_t>(text[0])};
}

void FileList::fullPath(size_t i, std::wstring& out) const {
  const std::wstring& folder = folders_[entries_[i].folder].path;
  out.assign(folder);
  if (!folder.empty()) out += L'\\';
  out.append(name(i));
}

fileItem FileList::item(size_t i) const {
  fileItem f;
  fullPath(i, f.Path);
  f.Size = entries_[i].size;
  f.ModTime = entries_[i].modTime;
  return f;
}

}  // namespace ravel
