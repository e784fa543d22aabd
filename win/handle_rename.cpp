#include "win/handle_rename.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "win/long_path.h"

namespace ravel {

MaybeError renameByHandle(HANDLE file, const std::wstring& from, const std::wstring& to, bool replaceExisting) {
  std::wstring native = extendedPath(to);
  native.replace(0, 4, L"\\??\\");  // the kernel's form of \\?\ (\\?\UNC\ becomes \??\UNC\)
  const size_t bytes = native.size() * sizeof(wchar_t);
  std::vector<char> buffer(offsetof(FILE_RENAME_INFO, FileName) + bytes + sizeof(wchar_t), 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = replaceExisting ? TRUE : FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(bytes);
  std::memcpy(info->FileName, native.data(), bytes);
  if (!::SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())))
    return lastFileError(L"rename", from);
  return std::nullopt;
}

}  // namespace ravel
