#include "win/child_process.h"

#include "win/command_line.h"

namespace ravel {

namespace {

// A job whose last handle closing ends every process in it: if we die,
// the worker dies with us, and ending the job ends what the worker started.
UniqueKernelHandle killOnCloseJob() {
  UniqueKernelHandle job(::CreateJobObjectW(nullptr, nullptr));
  if (!job) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) job.reset();
  return job;
}

Error startError(const std::wstring& exe) { return lastFileError(L"start", exe); }

}  // namespace

ChildProcess::~ChildProcess() {
  if (process_ && !wait(0)) end(ERROR_PROCESS_ABORTED);
}

MaybeError ChildProcess::start(const std::wstring& exe, const std::vector<std::wstring>& args, HANDLE inherit) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return startError(exe);
  output_.reset(readEnd);
  UniqueKernelHandle childEnd(writeEnd);
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  // Only the pipe's write end and `inherit` reach the child, whatever else
  // of ours is inheritable at this moment.
  HANDLE handles[2] = {writeEnd, inherit};
  const DWORD handleCount = inherit ? 2 : 1;
  SIZE_T listSize = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
  std::vector<char> listMemory(listSize);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listMemory.data());
  if (!::InitializeProcThreadAttributeList(list, 1, 0, &listSize)) return startError(exe);
  const bool listed = ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                                  handleCount * sizeof(HANDLE), nullptr, nullptr);

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdOutput = writeEnd;
  startup.lpAttributeList = listed ? list : nullptr;
  std::wstring commandLine = commandLineOf(exe, args);
  PROCESS_INFORMATION info{};
  const DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
  const BOOL created = ::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                                        &startup.StartupInfo, &info);
  ::DeleteProcThreadAttributeList(list);
  if (!created) return startError(exe);
  process_.reset(info.hProcess);
  UniqueKernelHandle thread(info.hThread);
  // Without a job the child can still be ended, alone.
  job_ = killOnCloseJob();
  if (job_ && !::AssignProcessToJobObject(job_.get(), process_.get())) job_.reset();
  ::ResumeThread(thread.get());
  return {};
}

void ChildProcess::drain() {
  DWORD available = 0;
  while (::PeekNamedPipe(output_.get(), nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    const size_t old = collected_.size();
    collected_.resize(old + available);
    DWORD read = 0;
    if (!::ReadFile(output_.get(), collected_.data() + old, available, &read, nullptr)) read = 0;
    collected_.resize(old + read);
    if (read == 0) break;
  }
}

bool ChildProcess::wait(DWORD ms) {
  const bool ended = ::WaitForSingleObject(process_.get(), ms) == WAIT_OBJECT_0;
  drain();
  return ended;
}

std::string ChildProcess::takeOutput() { return std::exchange(collected_, {}); }

void ChildProcess::end(UINT exitCode) {
  if (job_) ::TerminateJobObject(job_.get(), exitCode);
  ::TerminateProcess(process_.get(), exitCode);
  ::WaitForSingleObject(process_.get(), INFINITE);
  drain();
}

DWORD ChildProcess::exitCode() const {
  DWORD code = STILL_ACTIVE;
  if (!::GetExitCodeProcess(process_.get(), &code)) code = ::GetLastError();
  return code;
}

bool runsElevated() {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
  UniqueKernelHandle token(raw);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  return ::GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) &&
         elevation.TokenIsElevated != 0;
}

}  // namespace ravel
