#pragma once
// A lock and a condition for threads that hand work to one another many
// times a second. The C++ runtime's std::mutex and std::condition_variable
// (winpthreads here) wait on kernel events: under Wine each such wait and
// wake is a call to the Wine server, the same server every file open and
// close of the program queues at. Windows' own slim reader/writer lock and
// condition variable wait inside the process; a hand-off between two
// threads measured about thirty times cheaper with them under Wine 8.
#include <windows.h>

#include <mutex>

namespace ravel {

// Exclusive only; usable with std::lock_guard and std::unique_lock.
class SlimLock {
 public:
  SlimLock() = default;
  SlimLock(const SlimLock&) = delete;
  SlimLock& operator=(const SlimLock&) = delete;

  void lock() { ::AcquireSRWLockExclusive(&lock_); }
  void unlock() { ::ReleaseSRWLockExclusive(&lock_); }

 private:
  friend class SlimCondition;
  SRWLOCK lock_ = SRWLOCK_INIT;
};

class SlimCondition {
 public:
  SlimCondition() = default;
  SlimCondition(const SlimCondition&) = delete;
  SlimCondition& operator=(const SlimCondition&) = delete;

  // Releases the held lock until woken or until `milliseconds` pass, and
  // takes it again. A wake may come for no reason: callers look again.
  void waitFor(std::unique_lock<SlimLock>& held, DWORD milliseconds) {
    ::SleepConditionVariableSRW(&condition_, &held.mutex()->lock_, milliseconds, 0);
  }
  void notifyAll() { ::WakeAllConditionVariable(&condition_); }

 private:
  CONDITION_VARIABLE condition_ = CONDITION_VARIABLE_INIT;
};

}  // namespace ravel
