#pragma once
// How much of a volume its restore points and shadow copies take: the
// shadow-copy storage in use, as the Volume Shadow Copy service reports it.
// A walk cannot see it (it lies in System Volume Information), and only an
// elevated process may ask.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ravel {

struct ShadowStorage {
  std::optional<int64_t> used;  // bytes; none when it could not be asked
  std::wstring problem;         // why not, in the program's words
};

// Asks for the drive's ("C:") shadow-copy storage in use. Initialises COM
// on the calling thread for the call: not for the UI thread.
ShadowStorage measureShadowStorage(std::wstring_view drive);

}  // namespace ravel
