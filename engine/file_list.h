#pragma once
// The files a clean collects before it touches any. A category can hold a
// million files, so a path is kept as its folder (shared by every file in
// it) and its name (in a chunked arena): a few dozen bytes per file, and
// no doubling copy while the list grows.
// Entries are kept in the order they are added: a clean adds them in walk
// order, so the list is the order a single-threaded walk would give.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/category.h"

namespace ravel {

class FileList {
 public:
  // `path` is a full path as the walk reports it; `anchor` says which
  // location it was found in.
  void add(std::wstring_view path, int64_t size, FileTime modTime, uint32_t anchor);

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void fullPath(size_t i, std::wstring& out) const;
  int64_t fileSize(size_t i) const { return entries_[i].size; }
  FileTime modTime(size_t i) const { return entries_[i].modTime; }
  uint32_t anchor(size_t i) const { return folders_[entries_[i].folder].anchor; }
  // The two parts of a path, without copying: its folder (shared by the
  // entries added from the same folder in a row, which share `folderIndex`)
  // and its name.
  std::wstring_view folder(size_t i) const { return folders_[entries_[i].folder].path; }
  uint32_t folderIndex(size_t i) const { return entries_[i].folder; }
  std::wstring_view name(size_t i) const;
  fileItem item(size_t i) const;

 private:
  struct Folder {
    std::wstring path;
    uint32_t anchor;
  };
  // 24 bytes. A name is kept in its chunk behind one character that holds
  // its length; `name` is chunk * kChunkChars + offset of that character.
  struct Entry {
    uint32_t folder;
    uint32_t name;
    int64_t size;
    FileTime modTime;
  };
  // A path holds at most 32,767 characters, so every name and its length
  // fit one chunk.
  static constexpr size_t kChunkChars = 32768;

  std::vector<Folder> folders_;  // a new element each time the walk moves to another folder
  std::deque<Entry> entries_;
  std::vector<std::unique_ptr<wchar_t[]>> chunks_;
  size_t chunkUsed_ = kChunkChars;
};

}  // namespace ravel
