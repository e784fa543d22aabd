#include "ui/start_program.h"

#include <windows.h>

#include <vector>

#include "ui/app_state.h"
#include "win/long_path.h"
#include "win/unique_handle.h"

namespace ravel {

namespace {

// Backslashes are literal except before a quote, where each is doubled;
// the closing quote counts as one.
std::wstring quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t ch : arg) {
    if (ch == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(ch == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += ch;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// A bare program name is taken from the Windows folder, else from the
// system folder, never from anywhere else: the program runs elevated, and
// the current folder or PATH could hold a planted copy.
std::wstring programPath(const std::wstring& program) {
  if (program.find_first_of(L"\\/") != std::wstring::npos) return program;
  std::wstring found;
  for (auto folder : {::GetWindowsDirectoryW, ::GetSystemDirectoryW}) {
    wchar_t buffer[MAX_PATH];
    UINT n = folder(buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) continue;
    std::wstring path = joinPath(buffer, program);
    if (found.empty()) found = path;
    if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return path;
  }
  return found.empty() ? program : found;
}

}  // namespace

std::wstring commandLineFor(const std::wstring& program, const std::wstring& argument) {
  return quoted(program) + L" " + quoted(argument);
}

void startProgram(AppState& state, const std::wstring& program, const std::wstring& argument) {
  if (state.startedProgram) {
    state.startedProgram(program, argument);
    return;
  }
  const std::wstring path = programPath(program);
  std::wstring commandLine = commandLineFor(path, argument);
  std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back(L'\0');
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(path.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return;
  UniqueKernelHandle thread(process.hThread), handle(process.hProcess);
}

}  // namespace ravel
