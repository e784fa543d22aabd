/*
 * Converts text between UTF-8 and UTF-16, and checks and orders UTF-16 text to match its UTF-8
 * form. Both converters return early for empty or pure ASCII input; otherwise they call the system
 * twice, to measure and then to fill. No state is kept between calls.
 */
#include "win/utf.h"

#include <windows.h>

#include <algorithm>

namespace ravel {

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  // Most paths are plain ASCII: those need no call into the system (a
  // manifest holds two per staged file).
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::wstring(utf8.begin(), utf8.end());
  // The explicit length means the count covers no terminator, so `n` is exactly the size of the
  // result.
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  if (std::all_of(utf16.begin(), utf16.end(), [](wchar_t c) { return c < 0x80; }))
    return std::string(utf16.begin(), utf16.end());
  int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

bool isWellFormedUtf16(std::wstring_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    wchar_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
      // Steps over the low half just checked; otherwise the next pass would reject it as unpaired.
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

namespace {
// Surrogates move above U+E000..U+FFFF, giving code point order.
inline unsigned codePointRank(wchar_t c) {
  unsigned u = static_cast<unsigned>(c);
  // U+FFFF ranks 0xF7FF, just below 0xD800 at 0xF800, so the ranges swap without overlapping.
  if (u >= 0xD800 && u <= 0xDFFF) return u + 0x2000;
  if (u >= 0xE000) return u - 0x800;
  return u;
}
}  // namespace

bool utf8Less(std::wstring_view a, std::wstring_view b) {
  // A proper prefix sorts first, and equal texts give false, as sorting requires.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
    return codePointRank(x) < codePointRank(y);
  });
}

}  // namespace ravel
