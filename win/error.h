#pragma once
// Failures are values, and ignoring one is never silent: an Error (and
// every function handing one back) is [[nodiscard]]; a deliberate ignore
// is written (void) with the reason. The text the user may see is formed
// once here for every module: "operation path: reason", the reason being
// the system's text or the program's own (in Chinese).
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace ravel {

struct [[nodiscard]] Error {
  std::wstring message;
  DWORD code = 0;  // the system error code, 0 when the failure is not the system's
};

// No value means success.
using MaybeError = std::optional<Error>;

// The system's text for an error code in the system's own language, else
// in English; trailing line breaks removed.
std::wstring systemMessage(DWORD code);

// "op path: reason" for a failed file operation, the reason being the
// system's text for `code`.
Error fileError(std::wstring_view op, std::wstring_view path, DWORD code);
// The same with the program's own reason (in Chinese, as the window
// speaks); `code` is the nearest system code, for callers that test it.
Error programError(std::wstring_view op, std::wstring_view path, std::wstring_view reason, DWORD code);
// The same, taking the calling thread's last error.
Error lastFileError(std::wstring_view op, std::wstring_view path);

}  // namespace ravel
