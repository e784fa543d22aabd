#include "handlers/handler_worker.h"

#include "common/path_text.h"
#include "win/child_process.h"
#include "win/env.h"

namespace ravel {

namespace {

// How often the worker's output and the cancel flag are looked at.
constexpr DWORD kPollMs = 20;
// A worker that has reported but not ended (a handler's clean-up hanging
// on the way out) is ended after this long.
constexpr ULONGLONG kLingerMs = 2'000;

// The exit code of a worker we ended.
constexpr UINT kEndedByUs = 0xE0000001;

}  // namespace

std::wstring workerProgram() { return joinPath(parentPath(exePath()), L"ravelmoss-cli.exe"); }

WorkerOutcome runWorker(const WorkerRun& run) {
  WorkerOutcome outcome;
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  UniqueKernelHandle cancelEvent(::CreateEventW(&inheritable, TRUE, FALSE, nullptr));
  ChildProcess child;
  MaybeError started = cancelEvent ? child.start(run.program, workerArgs({run.task, run.key, cancelEvent.get()}),
                                                 cancelEvent.get())
                                   : MaybeError(lastFileError(L"start", run.program));
  if (started) {
    outcome.Code = static_cast<uint32_t>(HRESULT_FROM_WIN32(started->code));
    return outcome;
  }

  // A clean weighs before it purges: only its purge's bytes are progress.
  WorkerOutputReader reader([&run](int64_t bytes, bool purge) {
    if (run.progress && purge == (run.task == WorkerTask::clean)) run.progress(bytes);
  });
  const ULONGLONG start = ::GetTickCount64();
  ULONGLONG cancelAskedAt = 0, reportedAt = 0;
  for (;;) {
    const bool ended = child.wait(kPollMs);
    reader.feed(child.takeOutput());
    if (ended) break;
    const ULONGLONG now = ::GetTickCount64();
    if (reader.report()) {
      if (!reportedAt) reportedAt = now;
      if (now - reportedAt >= kLingerMs) {
        child.end(kEndedByUs);
        break;
      }
      continue;
    }
    if (!cancelAskedAt && run.cancel && run.cancel->load()) {
      ::SetEvent(cancelEvent.get());
      cancelAskedAt = now;
    }
    if (cancelAskedAt && now - cancelAskedAt >= run.cancelGraceMs) {
      child.end(kEndedByUs);
      outcome.End = WorkerEnd::cancelled;
      return outcome;
    }
    if (now - start >= run.timeoutMs) {
      child.end(kEndedByUs);
      outcome.End = WorkerEnd::timedOut;
      return outcome;
    }
  }
  if (const auto& report = reader.report()) {
    outcome.Report = *report;
    outcome.End = cancelAskedAt && report->Code == static_cast<uint32_t>(E_ABORT) ? WorkerEnd::cancelled
                                                                                 : WorkerEnd::reported;
    return outcome;
  }
  outcome.End = cancelAskedAt ? WorkerEnd::cancelled : WorkerEnd::crashed;
  outcome.Code = child.exitCode();
  return outcome;
}

}  // namespace ravel
