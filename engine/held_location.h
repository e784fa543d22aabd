#pragma once
// One location of a clean: its folder, opened and checked once and held
// for as long as the location's files are handled, and the chain of held
// folders below it, so that no file below it is reached through a link.
// The duplicate search reads its files the same way.
#include <string>
#include <string_view>

#include "fs/folder_chain.h"
#include "fs/held_folder.h"
#include "win/error.h"

namespace ravel {

class HeldLocation {
 public:
  explicit HeldLocation(const std::wstring& anchor);
  HeldLocation(const HeldLocation&) = delete;
  HeldLocation& operator=(const HeldLocation&) = delete;

  // Opens the file at `path` (below the location) with `access`, reaching
  // its folder through held folders only.
  [[nodiscard]] MaybeError openFile(const std::wstring& path, DWORD access, UniqueFile& out);
  // Opens the file at `path` (below the location) to be read; others may
  // read or delete it meanwhile, not write it.
  [[nodiscard]] MaybeError openForReading(const std::wstring& path, UniqueFile& out);
  // Deletes the file at `path` (below the location) as itself.
  [[nodiscard]] MaybeError removeFile(const std::wstring& path);
  // Removes the folder at `path` (below the location) when it is empty.
  void removeIfEmpty(const std::wstring& path);

  bool holds(std::wstring_view path) const;
  // The serial number of the location's volume, which every file below it
  // shares: the held folders never cross a link or mount point.
  [[nodiscard]] MaybeError volumeSerial(uint32_t& out) const;

 private:
  // The held folder that holds `path` (below the location), and the
  // entry's name in it.
  [[nodiscard]] MaybeError reachFolderOf(std::wstring_view path, const HeldFolder*& folder, std::wstring_view& name);

  std::wstring anchor_;
  HeldFolder root_;
  MaybeError opened_;
  FolderChain chain_{root_};
};

}  // namespace ravel
