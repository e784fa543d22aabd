#pragma once
// The program's side of a worker: starts the console program's internal
// verb for one handler, reads its progress, and ends it when it runs past
// its time, when a cancel it was asked for takes too long, or once it has
// reported and lingers. Whatever the handler does, this returns.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "handlers/worker_protocol.h"

namespace ravel {

enum class WorkerEnd {
  reported,    // the worker gave its report (which may name a failed step)
  timedOut,    // ended by us: no report within the time allowed
  crashed,     // it ended without a report; Code is its exit code
  cancelled,   // a cancel was asked for: it stopped, or was ended
  notStarted,  // the program could not be started; Code is the HRESULT
};

struct WorkerOutcome {
  WorkerEnd End = WorkerEnd::notStarted;
  HandlerReport Report;  // when reported
  uint32_t Code = 0;
};

struct WorkerRun {
  std::wstring program;  // the console program (workerProgram())
  WorkerTask task = WorkerTask::weigh;
  std::wstring key;
  DWORD timeoutMs = 0;
  // Once set, the worker is asked to cancel (its callback answers E_ABORT)
  // and ended if it has not stopped within `cancelGraceMs`.
  const std::atomic<bool>* cancel = nullptr;
  DWORD cancelGraceMs = 10'000;
  // Bytes weighed so far (weigh) or freed so far (clean), on the calling
  // thread.
  std::function<void(int64_t bytes)> progress;
};

WorkerOutcome runWorker(const WorkerRun& run);

// ravelmoss-cli.exe in this program's own folder.
std::wstring workerProgram();

}  // namespace ravel
