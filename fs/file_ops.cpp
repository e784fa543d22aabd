#include "fs/file_ops.h"

#include <vector>

#include "common/path_text.h"
#include "fs/folder_listing.h"
#include "win/long_path.h"

namespace ravel {

namespace {

constexpr DWORD kBlock = 1 << 20;

// Drops a copy this process created, through its own handle, so nothing
// that another hand put at that path is touched.
void discard(UniqueFile& copy) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  (void)::SetFileInformationByHandle(copy.get(), FileDispositionInfo, &disposition, sizeof disposition);  // best effort
  copy.reset();
}

Error failAndDiscard(Error e, UniqueFile& copy) {
  discard(copy);
  return e;
}

}  // namespace

MaybeError deleteByHandle(HANDLE file, std::wstring_view path) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition)) return std::nullopt;
  DWORD code = ::GetLastError();
  FILE_BASIC_INFO basic{};
  if (::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) &&
      (basic.FileAttributes & FILE_ATTRIBUTE_READONLY)) {
    basic.FileAttributes &= ~FILE_ATTRIBUTE_READONLY;
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) &&
        ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition))
      return std::nullopt;
    code = ::GetLastError();
  }
  return fileError(L"remove", path, code);
}

MaybeError copyVerified(HANDLE source, std::wstring_view sourcePath, UniqueFile& copy, std::wstring_view copyPath,
                        const std::function<void()>& afterFirstBlock) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(source, &size)) return failAndDiscard(lastFileError(L"stat", sourcePath), copy);
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(source, start, nullptr, FILE_BEGIN))
    return failAndDiscard(lastFileError(L"read", sourcePath), copy);
  std::vector<char> buffer(kBlock);
  int64_t copied = 0;
  bool first = true;
  // A source that keeps growing is not followed further than one byte past
  // the size it had: that is already a mismatch.
  while (copied <= size.QuadPart) {
    DWORD got = 0;
    if (!::ReadFile(source, buffer.data(), kBlock, &got, nullptr))
      return failAndDiscard(lastFileError(L"read", sourcePath), copy);
    if (got == 0) break;
    DWORD written = 0;
    if (!::WriteFile(copy.get(), buffer.data(), got, &written, nullptr) || written != got)
      return failAndDiscard(written != got && written != 0 ? fileError(L"write", copyPath, ERROR_WRITE_FAULT)
                                                           : lastFileError(L"write", copyPath),
                            copy);
    copied += got;
    if (first && afterFirstBlock) afterFirstBlock();
    first = false;
  }
  // The source goes once the copy is complete, so the copy must be on the
  // disk first.
  if (!::FlushFileBuffers(copy.get())) return failAndDiscard(lastFileError(L"write", copyPath), copy);
  LARGE_INTEGER copySize{};
  if (!::GetFileSizeEx(copy.get(), &copySize)) return failAndDiscard(lastFileError(L"stat", copyPath), copy);
  if (copySize.QuadPart != size.QuadPart || copied != size.QuadPart)
    return failAndDiscard(programError(L"copy", sourcePath, ErrorKind::sizeMismatch, ERROR_WRITE_FAULT),
                          copy);
  return std::nullopt;
}

MaybeError moveOpenFile(HANDLE file, std::wstring_view fromPath, const HeldFolder& dest, std::wstring_view name,
                        bool replace) {
  MaybeError renamed = dest.moveHere(file, fromPath, name, replace);
  if (!renamed || renamed->code != ERROR_NOT_SAME_DEVICE) return renamed;

  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag))
    return lastFileError(L"stat", fromPath);
  if (tag.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))
    return fileError(L"move", fromPath, ERROR_NOT_SAME_DEVICE);
  const std::wstring copyPath = joinPath(dest.path(), name);
  UniqueFile copy;
  if (MaybeError e = dest.createFile(name, replace, copy)) return e;
  if (MaybeError e = copyVerified(file, fromPath, copy, copyPath)) return e;
  if (MaybeError e = deleteByHandle(file, fromPath)) {
    discard(copy);  // the source stays where it was: the copy must not stay as well
    return e;
  }
  return std::nullopt;
}

}  // namespace ravel
