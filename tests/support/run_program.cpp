#include "tests/support/run_program.h"

#include <windows.h>

#include <thread>

#include "win/command_line.h"
#include "win/env.h"
#include "win/unique_handle.h"

namespace ravel::test {

namespace {
std::wstring programPath(const std::wstring& exeName) {
  std::wstring exe = exePath();
  return exe.substr(0, exe.find_last_of(L'\\') + 1) + exeName;
}

std::string drain(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}
}  // namespace

ProgramResult runProgram(const std::wstring& exeName, const std::vector<std::wstring>& args,
                         const ProgramStreams& streams) {
  const std::wstring exe = programPath(exeName);
  std::wstring commandLine = commandLineOf(exe, args);

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE outRead, outWrite, errRead, errWrite;
  ::CreatePipe(&outRead, &outWrite, &inherit, 0);
  ::CreatePipe(&errRead, &errWrite, &inherit, 0);
  UniqueKernelHandle outR(outRead), outW(outWrite), errR(errRead), errW(errWrite);
  ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = streams.input;
  si.hStdOutput = outWrite;
  si.hStdError = streams.error ? streams.error : errWrite;
  PROCESS_INFORMATION pi{};
  ProgramResult result;
  const BOOL started =
      streams.token ? ::CreateProcessAsUserW(streams.token, exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                             nullptr, nullptr, &si, &pi)
                    : ::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  if (!started) {
    result.err = "could not start the program";
    return result;
  }
  UniqueKernelHandle process(pi.hProcess), thread(pi.hThread);
  outW.reset();
  errW.reset();
  std::thread errReader([&] { result.err = drain(errRead); });
  result.out = drain(outRead);
  errReader.join();
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(pi.hProcess, &code);
  result.exitCode = static_cast<int>(code);
  return result;
}

StartedProgram::StartedProgram(const std::wstring& exeName, const std::vector<std::wstring>& args) {
  const std::wstring exe = programPath(exeName);
  std::wstring commandLine = commandLineOf(exe, args);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  UniqueFile nul(::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                               nullptr));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = nul.get();
  si.hStdError = nul.get();
  PROCESS_INFORMATION pi{};
  if (::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    ::CloseHandle(pi.hThread);
    process_ = pi.hProcess;
  }
}

StartedProgram::~StartedProgram() {
  if (!process_) return;
  if (running()) kill();
  ::CloseHandle(process_);
}

bool StartedProgram::running() const { return process_ && ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

void StartedProgram::kill() {
  if (!process_) return;
  ::TerminateProcess(process_, 9);
  ::WaitForSingleObject(process_, INFINITE);
}

int StartedProgram::wait() {
  if (!process_) return -1;
  ::WaitForSingleObject(process_, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process_, &code);
  return static_cast<int>(code);
}

}  // namespace ravel::test
