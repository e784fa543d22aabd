#include "fs/read_whole_file.h"

#include <algorithm>

#include "win/long_path.h"
#include "win/unique_handle.h"

namespace ravel {

MaybeError requireDiskFile(HANDLE file, std::wstring_view shownPath) {
  if (::GetFileType(file) == FILE_TYPE_DISK) return std::nullopt;
  return fileError(L"open", shownPath, ERROR_BAD_FILE_TYPE);
}

MaybeError readWholeFile(const std::wstring& path, size_t limit, std::string& out) {
  out.clear();
  UniqueFile file(::CreateFileW(osPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                                nullptr));
  if (!file) return lastFileError(L"open", path);
  return readWholeFrom(file.get(), path, limit, out);
}

MaybeError readWholeFrom(HANDLE file, const std::wstring& path, size_t limit, std::string& out) {
  out.clear();
  if (MaybeError e = requireDiskFile(file, path)) return e;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file, &size)) return lastFileError(L"stat", path);
  if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > limit)
    return fileError(L"read", path, ERROR_FILE_TOO_LARGE);
  out.resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < out.size()) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(out.size() - done, 1u << 20));
    if (!::ReadFile(file, out.data() + done, want, &got, nullptr)) return lastFileError(L"read", path);
    if (got == 0) break;  // the file shrank while it was read
    done += got;
  }
  out.resize(done);
  return std::nullopt;
}

}  // namespace ravel
