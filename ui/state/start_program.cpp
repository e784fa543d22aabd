#include "ui/state/start_program.h"

#include <windows.h>

#include "common/path_text.h"
#include "ui/state/app_state.h"
#include "win/command_line.h"
#include "win/long_path.h"
#include "win/unique_handle.h"

namespace ravel {

namespace {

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

bool startProgram(TestSeams& seams, const std::wstring& program, const std::vector<std::wstring>& args, bool hidden) {
  if (seams.startedProgram) return seams.startedProgram(program, args, hidden);
  const std::wstring path = programPath(program);
  std::wstring commandLine = commandLineOf(path, args);
  STARTUPINFOW startup{sizeof startup};
  if (hidden) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
  }
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
    return false;
  UniqueKernelHandle thread(process.hThread), handle(process.hProcess);
  return true;
}

void openURL(TestSeams& seams, const std::wstring& address) {
  (void)startProgram(seams, L"rundll32.exe", {L"url.dll,FileProtocolHandler", address}, true);  // nothing to tell
}

}  // namespace ravel
