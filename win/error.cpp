#include "win/error.h"

#include "win/unique_handle.h"

namespace ravel {

namespace {
std::wstring formatMessage(DWORD code, DWORD langId) {
  wchar_t* buffer = nullptr;
  DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, langId, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  UniqueLocalMem owner(buffer);
  if (n == 0 || !buffer) return {};
  std::wstring text(buffer, n);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
    text.pop_back();
  return text;
}
}  // namespace

std::wstring systemMessage(DWORD code) {
  // The user's own language first (a Chinese system says "拒绝访问。"),
  // then English where the system has no text in it.
  std::wstring text = formatMessage(code, 0);
  if (text.empty()) text = formatMessage(code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  if (text.empty()) text = L"error " + std::to_wstring(code);
  return text;
}

Error programError(std::wstring_view op, std::wstring_view path, ErrorKind kind, DWORD code) {
  return Error{std::wstring(op), std::wstring(path), code, kind};
}

Error fileError(std::wstring_view op, std::wstring_view path, DWORD code) {
  return programError(op, path, ErrorKind::system, code);
}

Error lastFileError(std::wstring_view op, std::wstring_view path) {
  return fileError(op, path, ::GetLastError());
}

}  // namespace ravel
