#include "fs/file_stamp.h"

#include <algorithm>

#include <winternl.h>

#include "win/long_path.h"

namespace ravel {

namespace {
// FILE_INTERNAL_INFORMATION: the file's number on its volume.
constexpr auto kFileInternalInformation = static_cast<FILE_INFORMATION_CLASS>(6);
struct InternalInformation {
  LARGE_INTEGER IndexNumber;
};
}  // namespace

MaybeError stampOf(HANDLE file, std::wstring_view path, FileStamp& out) {
  // Three small queries rather than GetFileInformationByHandle: its volume
  // serial number costs a query of the whole volume for every file.
  FILE_BASIC_INFO basic{};
  FILE_STANDARD_INFO standard{};
  if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ||
      !::GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard))
    return lastFileError(L"stat", path);
  IO_STATUS_BLOCK io{};
  InternalInformation internal{};
  const NTSTATUS status = ::NtQueryInformationFile(file, &io, &internal, sizeof internal, kFileInternalInformation);
  if (status < 0) return fileError(L"stat", path, ::RtlNtStatusToDosError(status));
  out.size = standard.EndOfFile.QuadPart;
  out.lastWrite = static_cast<FileTime>(basic.LastWriteTime.QuadPart);
  out.created = static_cast<FileTime>(basic.CreationTime.QuadPart);
  out.index = static_cast<uint64_t>(internal.IndexNumber.QuadPart);
  return {};
}

MaybeError volumeSerialOf(HANDLE file, std::wstring_view path, uint32_t& out) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return lastFileError(L"stat", path);
  out = info.dwVolumeSerialNumber;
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
