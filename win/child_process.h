#pragma once
// A program of our own started to run code we do not trust (a handler
// that may hang or crash), so that it can be ended at any moment and take
// everything it started with it: it runs in a job that is killed when the
// job's handle closes, its standard output comes back through a pipe read
// without blocking, and nothing else of ours is inherited.
#include <windows.h>

#include <string>
#include <vector>

#include "win/error.h"
#include "win/unique_handle.h"

namespace ravel {

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(ChildProcess&&) = default;
  ChildProcess& operator=(ChildProcess&&) = default;
  // Ends the child (and anything it started) if it still runs.
  ~ChildProcess();

  // Starts `exe` with `args`, its standard output on a pipe of ours, its
  // input and error stream on NUL, without a window. `inherit` (an
  // inheritable handle, or null) is the one handle it shares with us.
  [[nodiscard]] MaybeError start(const std::wstring& exe, const std::vector<std::wstring>& args, HANDLE inherit = nullptr);

  // Waits up to `ms` for the child to end, collecting what it wrote; true
  // once it has ended (all of its output then collected).
  bool wait(DWORD ms);
  // The output collected since the last call.
  std::string takeOutput();
  // Ends the child and everything it started, and waits for the end.
  void end(UINT exitCode);
  // The child's exit code once it has ended.
  DWORD exitCode() const;
  bool started() const { return static_cast<bool>(process_); }

 private:
  void drain();

  UniqueKernelHandle job_;
  UniqueKernelHandle process_;
  UniqueFile output_;  // the read end of the child's standard output
  std::string collected_;
};

// True when this process runs with an administrator's full rights.
bool runsElevated();

}  // namespace ravel
