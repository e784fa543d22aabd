#pragma once
// Failures are values. An Error carries the text the user may see, formed
// once here for every module: "operation path: system reason".
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace ravel {

struct Error {
  std::wstring message;
  DWORD code = 0;  // the system error code, 0 when the failure is not the system's
};

// No value means success.
using MaybeError = std::optional<Error>;

// The system's text for an error code: United States English where the
// system has it, else its own language; trailing line breaks removed.
std::wstring systemMessage(DWORD code);

// "op path: reason" for a failed file operation.
Error fileError(std::wstring_view op, std::wstring_view path, DWORD code);
// The same, taking the calling thread's last error.
Error lastFileError(std::wstring_view op, std::wstring_view path);

}  // namespace ravel
