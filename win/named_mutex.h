#pragma once
// A lock shared by the processes of one sign-in session: a named mutex.
// Processes that read a file, change it and write it back hold it across
// all three, so that neither rewrites the file from a copy the other has
// just replaced. A process that dies holding it releases it (the next
// owner is told the mutex was abandoned and takes it as usual), and a
// waiter gives up after its timeout rather than hanging on a program that
// keeps the lock: anything running as the user can create the same name.
#include <string>

#include "win/unique_handle.h"

namespace ravel {

class NamedMutexLock {
 public:
  // Waits up to `timeoutMs` for the mutex `name` (created when missing).
  // held() tells whether it was taken.
  NamedMutexLock(const std::wstring& name, DWORD timeoutMs);
  ~NamedMutexLock();
  NamedMutexLock(const NamedMutexLock&) = delete;
  NamedMutexLock& operator=(const NamedMutexLock&) = delete;

  bool held() const { return held_; }

 private:
  UniqueHandle<KernelHandleTraits> mutex_;
  bool held_ = false;
};

// A name for a session-wide lock on `path`, the same for every spelling
// Windows takes as the same path (letter case), and short whatever the
// path's length: "Local\<purpose>-<hash of the path>".
std::wstring pathLockName(const std::wstring& purpose, const std::wstring& path);

}  // namespace ravel
