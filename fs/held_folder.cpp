#include "fs/held_folder.h"

#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "common/path_text.h"
#include "fs/file_ops.h"
#include "fs/read_whole_file.h"
#include "win/final_path.h"
#include "win/long_path.h"

namespace ravel {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A held folder may be read and written by others, never renamed or removed.
constexpr DWORD kShareHeld = FILE_SHARE_READ | FILE_SHARE_WRITE;
// Only what reading the folder needs: creating, renaming into and deleting
// from a folder is judged by its security, not by the rights of the handle
// it is reached through, and an elevated program may not get write rights
// on a folder such as the Windows folder, whose files it may still clean.
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

Error statusError(std::wstring_view op, std::wstring_view path, NTSTATUS status) {
  return fileError(op, path, ::RtlNtStatusToDosError(status));
}

std::wstring kernelNameOf(HANDLE h) {
  // Most names fit the buffer on the stack; a longer one is asked again
  // with the size the system names.
  alignas(UNICODE_STRING) char small[2048];
  std::vector<char> large;
  char* buffer = small;
  ULONG size = sizeof small;
  for (int tries = 0; tries < 3; ++tries) {
    ULONG needed = 0;
    const NTSTATUS status = ::NtQueryObject(h, ObjectNameInformation, buffer, size, &needed);
    if (status == 0) {
      const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer);
      return std::wstring(name->Buffer, name->Length / sizeof(wchar_t));
    }
    large.resize(std::max<size_t>(needed, size * 4));
    buffer = large.data();
    size = static_cast<ULONG>(large.size());
  }
  return {};
}

bool attributesOf(HANDLE h, FILE_ATTRIBUTE_TAG_INFO& tag) {
  return ::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) != 0;
}

// Wine's own export; Windows' ntdll has none.
bool isWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::atomic<bool> benchmarkAsOnWindows{false};

// A name that stays directly inside the folder: one element, no "." or "..".
bool isSingleName(std::wstring_view name) {
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/") == std::wstring_view::npos;
}

}  // namespace

bool linksOpenAsTargets() {
  static const bool wine = isWine();
  return wine && !benchmarkAsOnWindows.load(std::memory_order_relaxed);
}

void assumeLinksOpenAsThemselvesForBenchmark() { benchmarkAsOnWindows.store(true, std::memory_order_relaxed); }

bool isNameRedirect(DWORD attributes, DWORD reparseTag) {
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  return reparseTag == 0 || IsReparseTagNameSurrogate(reparseTag);
}

PathKind probePath(std::wstring_view path) {
  // A drive root or a share lists no entry of its own: its attributes say
  // what it is.
  if (isVolumeRoot(path)) {
    const DWORD attributes = ::GetFileAttributesW(osPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::nothing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::folder : PathKind::file;
  }
  WIN32_FIND_DATAW data;
  UniqueFind find(::FindFirstFileExW(osPath(path).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
  if (!find) {
    const DWORD code = ::GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? PathKind::nothing : PathKind::unknown;
  }
  if (isNameRedirect(data.dwFileAttributes, data.dwReserved0)) return PathKind::link;
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::folder : PathKind::file;
}

MaybeError HeldFolder::open(std::wstring_view path, HeldFolder& out) { return openByPath(path, false, out); }
MaybeError HeldFolder::openResolved(std::wstring_view path, HeldFolder& out) { return openByPath(path, true, out); }

MaybeError HeldFolder::openByPath(std::wstring_view path, bool followLinkAtPath, HeldFolder& out) {
  out = HeldFolder();
  std::wstring plain(path);
  while (plain.size() > 3 && isPathSeparator(plain.back())) plain.pop_back();
  // The listing says what stands at the path itself; under Wine an open
  // handle never shows that a folder is a link.
  const PathKind kind = probePath(plain);
  if (kind == PathKind::link && !followLinkAtPath)
    return programError(L"open", plain, ErrorKind::isLink, ERROR_CANT_ACCESS_FILE);
  if (kind == PathKind::nothing) return fileError(L"open", plain, ERROR_PATH_NOT_FOUND);
  UniqueFile h(::CreateFileW(osPath(plain).c_str(), kFolderAccess, kShareHeld, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION |
                                 (followLinkAtPath ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
                             nullptr));
  if (!h) return lastFileError(L"open", plain);
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!attributesOf(h.get(), tag)) return lastFileError(L"open", plain);
  if (!(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return fileError(L"open", plain, ERROR_DIRECTORY);
  if (!followLinkAtPath && isNameRedirect(tag.FileAttributes, tag.ReparseTag))
    return programError(L"open", plain, ErrorKind::isLink, ERROR_CANT_ACCESS_FILE);
  out.kernelName_ = kernelNameOf(h.get());
  out.final_ = finalPathOf(h.get());
  if (out.kernelName_.empty()) return fileError(L"open", plain, ERROR_CANT_ACCESS_FILE);
  out.handle_ = std::move(h);
  out.path_ = std::move(plain);
  return std::nullopt;
}

MaybeError HeldFolder::openRelative(std::wstring_view name, DWORD access, DWORD share, ULONG disposition,
                                    ULONG options, UniqueFile& out, ULONG fileAttributes) const {
  out.reset();
  if (!handle_ || !isSingleName(name)) return fileError(L"open", joinPath(path_, name), ERROR_INVALID_NAME);
  UNICODE_STRING text;
  text.Buffer = const_cast<wchar_t*>(name.data());
  text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, handle_.get(), nullptr);
  // Identification only: whatever answers the open (a pipe's server, were
  // a link to lead to one) may learn who opened it, never act as them.
  SECURITY_QUALITY_OF_SERVICE quality{sizeof(quality), SecurityIdentification, SECURITY_STATIC_TRACKING, FALSE};
  attributes.SecurityQualityOfService = &quality;
  IO_STATUS_BLOCK io{};
  HANDLE raw = nullptr;
  const NTSTATUS status =
      ::NtCreateFile(&raw, access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes, &io, nullptr,
                     fileAttributes, share, disposition,
                     options | FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT,
                     nullptr, 0);
  if (status != 0) return statusError(disposition == FILE_OPEN ? L"open" : L"create", joinPath(path_, name), status);
  UniqueFile h(raw);
  if (linksOpenAsTargets() && !isOwnChild(h.get(), name))
    return programError(L"open", joinPath(path_, name), ErrorKind::leadsElsewhere, ERROR_CANT_ACCESS_FILE);
  out = std::move(h);
  return std::nullopt;
}

bool HeldFolder::isOwnChild(HANDLE opened, std::wstring_view name) const {
  const std::wstring actual = kernelNameOf(opened);
  if (actual.size() != kernelName_.size() + 1 + name.size()) return false;
  return samePathText(std::wstring_view(actual).substr(0, kernelName_.size()), kernelName_) &&
         isPathSeparator(actual[kernelName_.size()]) &&
         samePathText(std::wstring_view(actual).substr(kernelName_.size() + 1), name);
}

MaybeError HeldFolder::openChild(std::wstring_view name, bool create, HeldFolder& out) const {
  out = HeldFolder();
  UniqueFile h;
  if (MaybeError e = openRelative(name, kFolderAccess, kShareHeld, create ? FILE_OPEN_IF : FILE_OPEN,
                                  FILE_DIRECTORY_FILE, h))
    return e;
  return adoptChild(std::move(h), name, out);
}

MaybeError HeldFolder::createChild(std::wstring_view name, HeldFolder& out) const {
  out = HeldFolder();
  UniqueFile h;
  if (MaybeError e = openRelative(name, kFolderAccess, kShareHeld, FILE_CREATE, FILE_DIRECTORY_FILE, h)) return e;
  return adoptChild(std::move(h), name, out);
}

MaybeError HeldFolder::adoptChild(UniqueFile h, std::wstring_view name, HeldFolder& out) const {
  const std::wstring shown = joinPath(path_, name);
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!attributesOf(h.get(), tag)) return lastFileError(L"open", shown);
  if (isNameRedirect(tag.FileAttributes, tag.ReparseTag))
    return programError(L"open", shown, ErrorKind::isLink, ERROR_CANT_ACCESS_FILE);
  out.kernelName_ = kernelNameOf(h.get());
  out.handle_ = std::move(h);
  out.path_ = shown;
  out.final_ = final_.empty() ? std::wstring() : joinPath(final_, name);
  return std::nullopt;
}

MaybeError HeldFolder::openEntry(std::wstring_view name, DWORD access, UniqueFile& out) const {
  return openRelative(name, access, kShareAll, FILE_OPEN, 0, out);
}

MaybeError HeldFolder::openEntry(std::wstring_view name, DWORD access, DWORD share, UniqueFile& out) const {
  return openRelative(name, access, share, FILE_OPEN, 0, out);
}

MaybeError HeldFolder::openToDeleteOnClose(std::wstring_view name, UniqueFile& out) const {
  if (linksOpenAsTargets()) return fileError(L"remove", joinPath(path_, name), ERROR_NOT_SUPPORTED);
  return openRelative(name, DELETE, kShareAll, FILE_OPEN, FILE_DELETE_ON_CLOSE, out);
}

MaybeError HeldFolder::openForReading(std::wstring_view name, UniqueFile& out) const {
  if (MaybeError e = openRelative(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, FILE_OPEN,
                                  FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY, out))
    return e;
  if (MaybeError e = requireDiskFile(out.get(), joinPath(path_, name))) {
    out.reset();
    return e;
  }
  return std::nullopt;
}

MaybeError HeldFolder::createFile(std::wstring_view name, const NewFile& how, UniqueFile& out) const {
  return openRelative(name, GENERIC_READ | GENERIC_WRITE | DELETE, how.share,
                      how.replace ? FILE_OVERWRITE_IF : FILE_CREATE,
                      FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY | (how.deleteOnClose ? FILE_DELETE_ON_CLOSE : 0), out,
                      how.hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL);
}

MaybeError HeldFolder::renameEntry(std::wstring_view from, std::wstring_view to, bool replace) const {
  UniqueFile entry;
  if (MaybeError e = openEntry(from, DELETE, entry)) return e;
  return moveHere(entry.get(), joinPath(path_, from), to, replace);
}

MaybeError HeldFolder::removeEntry(std::wstring_view name) const {
  UniqueFile entry;
  if (!linksOpenAsTargets()) {
    MaybeError marked = openToDeleteOnClose(name, entry);
    if (!marked) return {};  // it goes as `entry` closes
    // Read-only or otherwise kept: the slower way below says why, or
    // clears the attribute and deletes.
    if (marked->code != ERROR_ACCESS_DENIED) return marked;
  }
  if (MaybeError e = openEntry(name, DELETE | FILE_WRITE_ATTRIBUTES, entry)) return e;
  return deleteByHandle(entry.get(), joinPath(path_, name));
}

MaybeError HeldFolder::moveHere(HANDLE file, std::wstring_view shownFrom, std::wstring_view name,
                                bool replace) const {
  if (!handle_ || !isSingleName(name)) return fileError(L"rename", shownFrom, ERROR_INVALID_NAME);
  const size_t bytes = name.size() * sizeof(wchar_t);
  std::vector<char> buffer(offsetof(FILE_RENAME_INFORMATION, FileName) + bytes + sizeof(wchar_t), 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
  info->ReplaceIfExists = replace ? TRUE : FALSE;
  info->RootDirectory = handle_.get();
  info->FileNameLength = static_cast<ULONG>(bytes);
  std::memcpy(info->FileName, name.data(), bytes);
  IO_STATUS_BLOCK io{};
  const NTSTATUS status =
      ::NtSetInformationFile(file, &io, info, static_cast<ULONG>(buffer.size()), FileRenameInformation);
  if (status != 0) return statusError(L"rename", shownFrom, status);
  return std::nullopt;
}

bool HeldFolder::removeEmptyChild(std::wstring_view name) const {
  UniqueFile h;
  if (openRelative(name, DELETE, kShareAll, FILE_OPEN, FILE_DIRECTORY_FILE, h)) return false;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!attributesOf(h.get(), tag) || isNameRedirect(tag.FileAttributes, tag.ReparseTag)) return false;
  FILE_DISPOSITION_INFO disposition{TRUE};
  return ::SetFileInformationByHandle(h.get(), FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

}  // namespace ravel
