#include "fs/file_stamp.h"

#include <algorithm>

#include "win/long_path.h"

namespace ravel {

MaybeError stampOf(HANDLE file, std::wstring_view path, FileStamp& out) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return lastFileError(L"stat", path);
  out.size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  out.lastWrite = toFileTime(info.ftLastWriteTime);
  out.created = toFileTime(info.ftCreationTime);
  out.volume = info.dwVolumeSerialNumber;
  out.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return {};
}

MaybeError readAt(HANDLE file, std::wstring_view path, int64_t offset, char* buffer, size_t bytes) {
  while (bytes > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(file, buffer, want, &got, &at)) return lastFileError(L"read", path);
    if (got == 0) return fileError(L"read", path, ERROR_HANDLE_EOF);
    buffer += got;
    bytes -= got;
    offset += got;
  }
  return {};
}

std::optional<FileTime> creationTimeOf(std::wstring_view path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(osPath(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return toFileTime(data.ftCreationTime);
}

}  // namespace ravel
