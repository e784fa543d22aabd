#include <vector>

#include "common/make_dirs.h"
#include "staging/copy_hook.h"
#include "staging/guarded_file.h"
#include "staging/staging_ops.h"
#include "win/long_path.h"
#include "win/unique_handle.h"

namespace ravel {

namespace {

constexpr DWORD kBlock = 1 << 20;

// Drops a copy this process created: marked for deletion through its own
// handle, so nothing that another hand put at that path is touched.
void discard(UniqueFile& copy) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  ::SetFileInformationByHandle(copy.get(), FileDispositionInfo, &disposition, sizeof disposition);
  copy.reset();
}

}  // namespace

MaybeError copyVerifiedHooked(HANDLE source, const std::wstring& sourcePath, const std::wstring& to, bool replace,
                              const std::function<void()>& afterFirstBlock) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(source, &size)) return lastFileError(L"stat", sourcePath);
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(source, start, nullptr, FILE_BEGIN)) return lastFileError(L"read", sourcePath);

  UniqueFile copy(::CreateFileW(osPath(to).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                replace ? CREATE_ALWAYS : CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                                nullptr));
  if (!copy) return lastFileError(L"create", to);

  std::vector<char> buffer(kBlock);
  int64_t copied = 0;
  bool first = true;
  // A source that keeps growing is not followed further than one byte past
  // the size it had: that is already a mismatch.
  while (copied <= size.QuadPart) {
    DWORD got = 0;
    if (!::ReadFile(source, buffer.data(), kBlock, &got, nullptr)) {
      Error e = lastFileError(L"read", sourcePath);
      discard(copy);
      return e;
    }
    if (got == 0) break;
    DWORD written = 0;
    if (!::WriteFile(copy.get(), buffer.data(), got, &written, nullptr) || written != got) {
      Error e = written != got && written != 0 ? fileError(L"write", to, ERROR_WRITE_FAULT) : lastFileError(L"write", to);
      discard(copy);
      return e;
    }
    copied += got;
    if (first && afterFirstBlock) afterFirstBlock();
    first = false;
  }
  // The source goes once the copy is complete, so the copy must be on the
  // disk first.
  if (!::FlushFileBuffers(copy.get())) {
    Error e = lastFileError(L"write", to);
    discard(copy);
    return e;
  }
  LARGE_INTEGER copySize{};
  if (!::GetFileSizeEx(copy.get(), &copySize)) {
    Error e = lastFileError(L"stat", to);
    discard(copy);
    return e;
  }
  if (copySize.QuadPart != size.QuadPart || copied != size.QuadPart) {
    discard(copy);
    return Error{L"copy size mismatch for " + sourcePath, 0};
  }
  if (!::CloseHandle(copy.release())) {
    Error e = lastFileError(L"close", to);
    ::DeleteFileW(osPath(to).c_str());
    return e;
  }
  return std::nullopt;
}

MaybeError copyVerified(HANDLE source, const std::wstring& sourcePath, const std::wstring& to, bool replace) {
  return copyVerifiedHooked(source, sourcePath, to, replace, nullptr);
}

MaybeError moveFile(const std::wstring& from, const std::wstring& to) {
  if (MaybeError e = makeDirs(parentPath(to))) return e;
  if (::MoveFileExW(osPath(from).c_str(), osPath(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return std::nullopt;

  // Another volume (or another reason the rename failed): copy, verify,
  // then remove the source through the handle the copy read from.
  UniqueFile source(::CreateFileW(osPath(from).c_str(), GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!source) return lastFileError(L"open", from);
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(source.get(), FileAttributeTagInfo, &tag, sizeof tag))
    return lastFileError(L"stat", from);
  // A link is moved by renaming it or not at all: a copy would take its target.
  if (tag.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))
    return fileError(L"open", from, ERROR_NOT_SUPPORTED);
  if (MaybeError e = copyVerified(source.get(), from, to)) return e;
  return deleteByHandle(source.get(), from);
}

}  // namespace ravel
