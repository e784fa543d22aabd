#include "win/command_line.h"

namespace ravel {

std::wstring quoteArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are escapes: double them, and escape the
    // quote itself.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // Before the closing quote too.
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

std::wstring commandLineOf(const std::wstring& program, const std::vector<std::wstring>& args) {
  std::wstring line = quoteArgument(program);
  for (const std::wstring& a : args) line += L" " + quoteArgument(a);
  return line;
}

}  // namespace ravel
