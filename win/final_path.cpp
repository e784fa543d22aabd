#include "win/final_path.h"

#include "win/long_path.h"

namespace ravel {

std::wstring finalPathOf(HANDLE handle) {
  std::wstring buffer(512, L'\0');
  for (;;) {
    DWORD n = ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      return plainPath(buffer);
    }
    buffer.resize(n + 1);
  }
}

}  // namespace ravel
