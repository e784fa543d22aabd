#pragma once
// Acting only inside folders that were checked once. The program runs
// elevated in folders that the user, and anything running as the user, can
// write; a folder swapped for a link or junction between a check and an
// action would lead the action wherever the link points. So a folder is
// opened once, held open without delete sharing (it cannot be renamed,
// removed or swapped while held), and every entry inside it is opened,
// created, renamed or deleted relative to that handle, never by path.
//
// An entry opened relative to a held folder is never reached through a
// link: the open does not follow one (a link opens as itself). Wine does
// not honour that for a Unix link, which opens as its target whatever the
// open asks; there, and only there, the kernel's name of every opened entry
// must also be the held folder's name and the entry's. Windows needs no
// such query per file, so it does not pay for one.
#include <windows.h>

#include <string>
#include <string_view>

#include "win/error.h"
#include "win/unique_handle.h"

namespace ravel {

class HeldFolder {
 public:
  HeldFolder() = default;

  // Opens the folder at a plain path, following links on the way to it
  // (a folder relocated with a junction is found where it really is), but
  // not a link at the path itself: that is refused.
  [[nodiscard]] static MaybeError open(std::wstring_view path, HeldFolder& out);
  // The same, following a link at the path itself too: for a folder whose
  // real place is judged afterwards by its final path.
  [[nodiscard]] static MaybeError openResolved(std::wstring_view path, HeldFolder& out);

  // The folder `name` directly inside this one, never through a link; with
  // `create` it is made when missing. Reparse folders that are not links
  // (cloud placeholders) are folders.
  [[nodiscard]] MaybeError openChild(std::wstring_view name, bool create, HeldFolder& out) const;
  // A new folder `name` directly inside, made by this call: one that is
  // there already is an error (ERROR_ALREADY_EXISTS), so that only one
  // caller can ever make it.
  [[nodiscard]] MaybeError createChild(std::wstring_view name, HeldFolder& out) const;
  // The entry `name` directly inside, file or link (never its target),
  // with `access` plus what reading its attributes needs; others may do
  // anything meanwhile, or what `share` allows.
  [[nodiscard]] MaybeError openEntry(std::wstring_view name, DWORD access, UniqueFile& out) const;
  [[nodiscard]] MaybeError openEntry(std::wstring_view name, DWORD access, DWORD share, UniqueFile& out) const;
  // The file `name` directly inside, opened to be read from its start to
  // its end; others may read or delete it meanwhile, not write it. What is
  // not a file on a disk (a pipe, a device) is refused.
  [[nodiscard]] MaybeError openForReading(std::wstring_view name, UniqueFile& out) const;
  // Where links open as themselves (Windows): the entry `name` directly
  // inside, file or link, opened so that it goes when `out` closes, as
  // Windows' own DeleteFileW does it in one open and one close. A file that
  // cannot go (read-only, mapped as a program) fails the open with
  // ERROR_ACCESS_DENIED. Where links open as targets (Wine) it refuses:
  // the name must be checked before anything is marked.
  [[nodiscard]] MaybeError openToDeleteOnClose(std::wstring_view name, UniqueFile& out) const;

  // How a new file is made.
  struct NewFile {
    bool replace = false;        // an existing file at the name is replaced, else it is an error
    DWORD share = 0;             // what others may do while it is open
    bool deleteOnClose = false;  // it goes when the last handle closes
    bool hidden = false;
  };
  // A new file `name` directly inside, opened for writing and deletion.
  [[nodiscard]] MaybeError createFile(std::wstring_view name, const NewFile& how, UniqueFile& out) const;
  [[nodiscard]] MaybeError createFile(std::wstring_view name, bool replace, UniqueFile& out) const {
    return createFile(name, NewFile{replace}, out);
  }
  // Renames an open file (opened with DELETE access) to `name` directly
  // inside this folder. `shownFrom` is the file's path for the error text.
  [[nodiscard]] MaybeError moveHere(HANDLE file, std::wstring_view shownFrom, std::wstring_view name,
                                    bool replace) const;
  // Renames the entry `from` directly inside (a link as itself) to `to`,
  // also directly inside.
  [[nodiscard]] MaybeError renameEntry(std::wstring_view from, std::wstring_view to, bool replace) const;
  // Deletes the entry `name` directly inside as itself (a link, never its
  // target), read-only or not. Where links open as themselves this is one
  // open and one close, as DeleteFileW; under Wine the opened entry's name
  // is checked first, so it takes an open, the check, the marking and the
  // close.
  [[nodiscard]] MaybeError removeEntry(std::wstring_view name) const;
  // Removes the folder `name` directly inside when it is empty and a real
  // folder; true when it went.
  bool removeEmptyChild(std::wstring_view name) const;

  explicit operator bool() const { return static_cast<bool>(handle_); }
  HANDLE handle() const { return handle_.get(); }
  // The plain path the folder was reached by, for texts and joined paths.
  const std::wstring& path() const { return path_; }
  // Where the folder really is, in plain form (only for a folder opened by
  // path; a child's is its parent's joined with its name).
  const std::wstring& finalPath() const { return final_; }

 private:
  [[nodiscard]] static MaybeError openByPath(std::wstring_view path, bool followLinkAtPath, HeldFolder& out);
  [[nodiscard]] MaybeError openRelative(std::wstring_view name, DWORD access, DWORD share, ULONG disposition,
                                        ULONG options, UniqueFile& out, ULONG attributes = FILE_ATTRIBUTE_NORMAL) const;
  [[nodiscard]] MaybeError adoptChild(UniqueFile h, std::wstring_view name, HeldFolder& out) const;
  bool isOwnChild(HANDLE opened, std::wstring_view name) const;

  UniqueFile handle_;
  std::wstring path_;
  std::wstring final_;
  std::wstring kernelName_;  // the kernel's name of the folder object
};

// True where opening without following links may still open a link's
// target (Wine), so that each opened entry's name is checked.
bool linksOpenAsTargets();
// For the benchmark alone: acts from now on as where links open as
// themselves, to measure what the engine costs on Windows. Never called by
// the programs: under Wine it lets a planted link lead elsewhere.
void assumeLinksOpenAsThemselvesForBenchmark();

// What stands at a path, links not followed.
enum class PathKind { nothing, file, folder, link, unknown };
PathKind probePath(std::wstring_view path);

// True for a reparse point that redirects a name (a symbolic link, a
// junction, a mount point): what the program never enters nor follows.
// Under Wine a Unix link lists with tag 0, which counts as a link too.
bool isNameRedirect(DWORD attributes, DWORD reparseTag);

}  // namespace ravel
