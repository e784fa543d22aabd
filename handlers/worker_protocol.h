#pragma once
// Between the program and the worker that runs one cleanup handler: the
// worker's command line, and what it writes back, one JSON object a line
// on its standard output. A line the parent cannot read is ignored, so a
// handler that prints something of its own cannot confuse it.
//
//   {"Progress": 123456, "Purge": false}    bytes weighed (ScanProgress) or,
//                                           with "Purge": true, freed so far
//   {"Shown": true, "Name": "…", "Description": "…", "Before": n, "After": n,
//    "Code": 0, "Step": ""}                 the last line: what the handler said
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravel {

// The console program's internal verb that runs a worker.
inline constexpr wchar_t kHandlerWorkerVerb[] = L"handler-worker";

enum class WorkerTask { weigh, clean };

struct WorkerRequest {
  WorkerTask Task = WorkerTask::weigh;
  std::wstring Key;             // the handler's key under VolumeCaches
  HANDLE Cancel = nullptr;      // an event the parent sets to cancel, inherited
};

// The arguments after the program's name, and back.
std::vector<std::wstring> workerArgs(const WorkerRequest& request);
std::optional<WorkerRequest> parseWorkerArgs(const std::vector<std::wstring>& args);

struct HandlerReport {
  // False when the handler declines (S_FALSE from its initialisation) or
  // has nothing to free and asks not to be shown then.
  bool Shown = false;
  std::wstring Name;  // the handler's own display name and description; empty when it gave none
  std::wstring Description;
  int64_t Before = -1;  // GetSpaceUsed: before a purge (the weight, for a weigh)
  int64_t After = -1;   // asked again after the purge
  uint32_t Code = 0;    // the HRESULT of the step that failed, 0 when none did
  std::string Step;     // that step: "CoCreateInstance", "InitializeEx", "GetSpaceUsed", "Purge"
};

std::string progressLine(int64_t bytes, bool purge);
std::string reportLine(const HandlerReport& report);

// Reads the worker's output as it comes, in pieces of any size.
class WorkerOutputReader {
 public:
  using ProgressFn = std::function<void(int64_t bytes, bool purge)>;
  explicit WorkerOutputReader(ProgressFn onProgress) : onProgress_(std::move(onProgress)) {}
  void feed(std::string_view bytes);
  // The report line, once one has been read whole.
  const std::optional<HandlerReport>& report() const { return report_; }

 private:
  void readLine(std::string_view line);

  ProgressFn onProgress_;
  std::string partial_;
  std::optional<HandlerReport> report_;
};

}  // namespace ravel
