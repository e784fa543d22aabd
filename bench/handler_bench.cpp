// ravelmoss-handler-bench: the figures of Windows' cleanup handlers, with
// the tests' own handler DLL registered in the prefix for the run.
//   hang-and-normal: a clean of one hanging and one normal handler with a
//     20 s timeout: the run's time, and whether the normal one's files went.
//   worker-cost N: a weigh of a small normal handler in a worker process,
//     and the same weigh in this process, N times each by turns: the
//     medians and their difference, the cost of a worker's start and end.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "handlers/handler_category.h"
#include "handlers/handler_host.h"
#include "handlers/handler_worker.h"
#include "staging/clean_run.h"
#include "tests/support/test_handlers.h"
#include "win/utf.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::wstring filesFolder(const std::wstring& name, int count) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + name;
  ::CreateDirectoryW(folder.c_str(), nullptr);
  for (int i = 0; i < count; ++i) {
    HANDLE f = ::CreateFileW((folder + L"\\f" + std::to_wstring(i)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             0, nullptr);
    DWORD written = 0;
    ::WriteFile(f, "0123456789", 10, &written, nullptr);
    ::CloseHandle(f);
  }
  return folder;
}

int hangAndNormal() {
  ravel::test::TestHandlers handlers;
  const std::wstring folder = filesFolder(L"ravel-bench-normal", 20);
  handlers.add(L"RavelBench Hang", L"hang");
  handlers.add(L"RavelBench Normal", L"normal", folder);
  ravel::HandlerTimeouts timeouts;
  timeouts.weighMs = timeouts.purgeMs = 20'000;
  ravel::CategoryList cats = ravel::handlerCategories(timeouts);
  for (auto& c : cats) c->Checked = true;
  const auto start = Clock::now();
  const ravel::CleanRunResult run = ravel::runClean(cats);
  const double ms = msSince(start);
  const bool gone = ::GetFileAttributesW((folder + L"\\f0").c_str()) == INVALID_FILE_ATTRIBUTES;
  std::printf("figure=hang-and-normal timeout_ms=20000 run_ms=%.0f over_timeout_ms=%.0f normal_files_gone=%d results=%zu\n",
              ms, ms - 20'000, gone ? 1 : 0, run.results.size());
  ::RemoveDirectoryW(folder.c_str());
  return 0;
}

int workerCost(int rounds) {
  ravel::test::TestHandlers handlers;
  const std::wstring folder = filesFolder(L"ravel-bench-small", 5);
  handlers.add(L"RavelBench Small", L"normal", folder);
  std::vector<double> worker, inProcess;
  for (int i = 0; i < rounds; ++i) {
    ravel::WorkerRun run;
    run.program = ravel::workerProgram();
    run.key = L"RavelBench Small";
    run.timeoutMs = 60'000;
    auto start = Clock::now();
    const ravel::WorkerOutcome outcome = ravel::runWorker(run);
    worker.push_back(msSince(start));
    if (outcome.End != ravel::WorkerEnd::reported) return std::printf("worker failed\n"), 1;
    start = Clock::now();
    ravel::runHandlerWorker({ravel::WorkerTask::weigh, L"RavelBench Small", nullptr}, [](std::string_view) {});
    inProcess.push_back(msSince(start));
  }
  std::printf("figure=worker-cost rounds=%d worker_median_ms=%.1f in_process_median_ms=%.1f cost_ms=%.1f worker_max_ms=%.1f\n",
              rounds, median(worker), median(inProcess), median(worker) - median(inProcess),
              *std::max_element(worker.begin(), worker.end()));
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring figure = argc > 1 ? argv[1] : L"";
  if (figure == L"hang-and-normal") return hangAndNormal();
  if (figure == L"worker-cost") return workerCost(argc > 2 ? _wtoi(argv[2]) : 20);
  std::fprintf(stderr, "usage: ravelmoss-handler-bench hang-and-normal | worker-cost [N]\n");
  return 2;
}
