#include "cli/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "win/utf.h"

namespace ravel::cli {

namespace {

bool isConsole(DWORD which) {
  HANDLE h = ::GetStdHandle(which);
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetFileType(h) == FILE_TYPE_CHAR && ::GetConsoleMode(h, &mode);
}

// A console takes UTF-16 text as it stands; the runtime's byte path would
// read the bytes in the console's code page.
void write(FILE* stream, DWORD which, std::string_view utf8) {
  std::fflush(stream);
  if (isConsole(which)) {
    const std::wstring text = widen(utf8);
    DWORD written = 0;
    ::WriteConsoleW(::GetStdHandle(which), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}

}  // namespace

void prepareConsole() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

void out(std::string_view utf8) { write(stdout, STD_OUTPUT_HANDLE, utf8); }
void err(std::string_view utf8) { write(stderr, STD_ERROR_HANDLE, utf8); }

size_t characters(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char byte : utf8) n += (byte & 0xC0) != 0x80;
  return n;
}

bool stdinIsConsole() { return isConsole(STD_INPUT_HANDLE); }
bool stderrIsConsole() { return isConsole(STD_ERROR_HANDLE); }

}  // namespace ravel::cli
