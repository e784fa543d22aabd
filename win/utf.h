#pragma once
// The one UTF-8 <-> UTF-16 conversion pair. Paths and every Win32 call use
// UTF-16; JSON, console output and tests use UTF-8.
#include <string>
#include <string_view>

namespace ravel {

// Invalid UTF-8 sequences become U+FFFD.
std::wstring widen(std::string_view utf8);
// Unpaired surrogates become U+FFFD; use isWellFormedUtf16 first where a
// lossy conversion must not happen (a path that is to be recorded).
std::string narrow(std::wstring_view utf16);
// True when the text holds no unpaired surrogate, so that narrow() and
// widen() give it back unchanged.
bool isWellFormedUtf16(std::wstring_view utf16);

// Orders two UTF-16 texts as the byte order of their UTF-8 forms would
// (code point order), which differs from plain UTF-16 unit order only where
// surrogates meet characters from U+E000 up.
bool utf8Less(std::wstring_view a, std::wstring_view b);

}  // namespace ravel
