#pragma once
// Failures are values, and ignoring one is never silent: an Error (and
// every function handing one back) is [[nodiscard]]; a deliberate ignore
// is written (void) with the reason. An Error is data: the operation, the
// path, the system's code and the kind of failure. It becomes words only
// where it is shown (engine/err_text.h), so no layer below has to parse a
// reason back out of a text.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ravel {

// Why an operation failed. `system` is the system's own refusal, told by
// its code and shown in the system's words; every other kind is a refusal
// of the program's own, shown in the program's words.
enum class ErrorKind : uint8_t {
  system,
  isLink,                    // the path itself is a link or junction, never entered
  leadsElsewhere,            // what was opened by name is not that name (a link on the way)
  nameNotRecordable,         // a file name the batch record cannot hold exactly
  sizeMismatch,              // a copy's size differs from its source
  noDataFolder,              // the program's data folder cannot be located
  noStagingArea,             // the clean run has no staging area to move into
  stagingUnavailable,        // the batch's journal could not be started
  stagingFolderUnavailable,  // the batch's staging folder cannot be opened
  notJournaled,              // a move that was not written to the journal first
  changedSinceScan,          // the file changed after it was chosen (its size or last write)
};

struct [[nodiscard]] Error {
  std::wstring op;    // what failed, in lower case: "open", "remove", "stage"…
  std::wstring path;  // what it failed on; empty when there is no one path
  DWORD code = 0;     // the system error code; for the program's own kinds the nearest one, for callers that test it
  ErrorKind kind = ErrorKind::system;
};

// The outcome of an operation that has no value of its own: empty on
// success, else the Error. A type of its own (not a bare std::optional) so
// that dropping one is a warning wherever a function returns it.
class [[nodiscard]] MaybeError {
 public:
  MaybeError() = default;
  MaybeError(std::nullopt_t) {}
  MaybeError(Error error) : error_(std::move(error)) {}

  explicit operator bool() const { return error_.has_value(); }
  bool has_value() const { return error_.has_value(); }
  const Error& operator*() const { return *error_; }
  Error& operator*() { return *error_; }
  const Error* operator->() const { return &*error_; }
  Error* operator->() { return &*error_; }
  void reset() { error_.reset(); }

 private:
  std::optional<Error> error_;
};

// The system's text for an error code in the system's own language, else
// in English; trailing line breaks removed.
std::wstring systemMessage(DWORD code);

// A failed file operation, the reason being the system's for `code`.
Error fileError(std::wstring_view op, std::wstring_view path, DWORD code);
// The same, taking the calling thread's last error.
Error lastFileError(std::wstring_view op, std::wstring_view path);
// A refusal of the program's own; `code` is the nearest system code.
Error programError(std::wstring_view op, std::wstring_view path, ErrorKind kind, DWORD code);

}  // namespace ravel
