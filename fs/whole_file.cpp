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

MaybeError writeAll(HANDLE file, const std::wstring& path, std::string_view bytes) {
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

}  // namespace

std::optional<std::string> readWholeFile(const std::wstring& path) {
  if (path.empty()) return std::nullopt;
  UniqueFile file(::CreateFileW(osPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return std::nullopt;
  LARGE_INTEGER size{};
  // The data folder's files are small; anything beyond 256 MB is not ours.
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > (256LL << 20)) return std::nullopt;
  std::string bytes;
  bytes.reserve(static_cast<size_t>(size.QuadPart));
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(buffer, got);
  }
}

MaybeError writeWholeFile(const HeldFolder& folder, std::wstring_view name, std::string_view bytes) {
  const std::wstring path = joinPath(folder.path(), name);
  UniqueFile temp;
  if (MaybeError e = folder.createFile(tempNameFor(name), /*replace=*/false, temp)) return fileError(L"write", path, e->code);
  if (MaybeError e = writeAll(temp.get(), path, bytes)) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    (void)::SetFileInformationByHandle(temp.get(), FileDispositionInfo, &disposition, sizeof disposition);  // best effort
    return e;
  }
  if (MaybeError e = folder.moveHere(temp.get(), path, name, /*replace=*/true)) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    (void)::SetFileInformationByHandle(temp.get(), FileDispositionInfo, &disposition, sizeof disposition);  // best effort
    return fileError(L"write", path, e->code);
  }
  return std::nullopt;
}

MaybeError writeFileAtomic(const std::wstring& path, std::string_view bytes) {
  const std::wstring folderPath = parentPath(path);
  if (path.empty() || folderPath.empty()) return fileError(L"write", path, ERROR_PATH_NOT_FOUND);
  HeldFolder folder;
  if (MaybeError e = HeldFolder::open(folderPath, folder)) return fileError(L"write", path, e->code);
  return writeWholeFile(folder, path.substr(folderPath.size() + 1), bytes);
}

}  // namespace ravel
