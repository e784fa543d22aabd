#include "common/whole_file.h"

#include <windows.h>

#include <atomic>

#include "win/long_path.h"
#include "win/unique_handle.h"

namespace ravel {

namespace {

std::atomic<unsigned> g_tempCounter{0};

std::wstring tempPathBeside(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'\\');
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
  const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  return folder + L"~" + name + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-" +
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

MaybeError writeFileAtomic(const std::wstring& path, std::string_view bytes) {
  if (path.empty()) return fileError(L"write", path, ERROR_PATH_NOT_FOUND);
  const std::wstring temp = tempPathBeside(path);
  const std::wstring osTemp = osPath(temp);
  {
    UniqueFile file(::CreateFileW(osTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return lastFileError(L"write", path);
    if (MaybeError e = writeAll(file.get(), path, bytes)) {
      file.reset();
      ::DeleteFileW(osTemp.c_str());
      return e;
    }
  }
  if (!::MoveFileExW(osTemp.c_str(), osPath(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Error e = lastFileError(L"write", path);
    ::DeleteFileW(osTemp.c_str());
    return e;
  }
  return std::nullopt;
}

}  // namespace ravel
