#include "fs/whole_file.h"

#include <windows.h>

#include <atomic>

#include "fs/file_ops.h"
#include "win/long_path.h"
#include "win/unique_handle.h"

namespace ravel {

namespace {

std::atomic<unsigned> g_tempCounter{0};

std::wstring tempNameFor(std::wstring_view name) {
  return L"~" + std::wstring(name) + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-" +
         std::to_wstring(++g_tempCounter) + L".tmp";
}

}  // namespace

MaybeError writeAllFlushed(HANDLE file, const std::wstring& path, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return lastFileError(L"write", path);
    if (written == 0) return fileError(L"write", path, ERROR_WRITE_FAULT);
    bytes.remove_prefix(written);
  }
  if (!::FlushFileBuffers(file)) return lastFileError(L"write", path);
  return std::nullopt;
}


namespace {
// A failure on the way (creating the temporary file, renaming it, opening
// the folder) is told as a failed write of the target, keeping its code and
// its kind: a link met on the way stays a link.
Error asWriteOf(Error error, const std::wstring& path) {
  error.op = L"write";
  error.path = path;
  return error;
}
}  // namespace

MaybeError writeWholeFile(const HeldFolder& folder, std::wstring_view name, std::string_view bytes) {
  const std::wstring path = joinPath(folder.path(), name);
  UniqueFile temp;
  if (MaybeError e = folder.createFile(tempNameFor(name), /*replace=*/false, temp)) return asWriteOf(std::move(*e), path);
  if (MaybeError e = writeAllFlushed(temp.get(), path, bytes)) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    (void)::SetFileInformationByHandle(temp.get(), FileDispositionInfo, &disposition, sizeof disposition);  // best effort
    return e;
  }
  if (MaybeError e = folder.moveHere(temp.get(), path, name, /*replace=*/true)) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    (void)::SetFileInformationByHandle(temp.get(), FileDispositionInfo, &disposition, sizeof disposition);  // best effort
    return asWriteOf(std::move(*e), path);
  }
  return std::nullopt;
}

MaybeError writeFileAtomic(const std::wstring& path, std::string_view bytes) {
  const std::wstring folderPath = parentPath(path);
  if (path.empty() || folderPath.empty()) return fileError(L"write", path, ERROR_PATH_NOT_FOUND);
  HeldFolder folder;
  if (MaybeError e = HeldFolder::open(folderPath, folder)) return asWriteOf(std::move(*e), path);
  return writeWholeFile(folder, path.substr(folderPath.size() + 1), bytes);
}

}  // namespace ravel
