#include "handlers/worker_protocol.h"

#include <nlohmann/json.hpp>

#include "win/utf.h"

namespace ravel {

namespace {

constexpr wchar_t kWeigh[] = L"weigh";
constexpr wchar_t kClean[] = L"clean";

}  // namespace

std::vector<std::wstring> workerArgs(const WorkerRequest& request) {
  return {kHandlerWorkerVerb, request.Task == WorkerTask::clean ? kClean : kWeigh, request.Key,
          std::to_wstring(reinterpret_cast<uintptr_t>(request.Cancel))};
}

std::optional<WorkerRequest> parseWorkerArgs(const std::vector<std::wstring>& args) {
  if (args.size() != 4 || args[0] != kHandlerWorkerVerb || args[2].empty()) return std::nullopt;
  WorkerRequest request;
  if (args[1] == kClean) request.Task = WorkerTask::clean;
  else if (args[1] != kWeigh) return std::nullopt;
  request.Key = args[2];
  try {
    request.Cancel = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::stoull(args[3])));
  } catch (...) {
    return std::nullopt;
  }
  return request;
}

std::string progressLine(int64_t bytes, bool purge) {
  return nlohmann::ordered_json{{"Progress", bytes}, {"Purge", purge}}.dump() + "\n";
}

std::string reportLine(const HandlerReport& report) {
  nlohmann::ordered_json line = {{"Shown", report.Shown}, {"Name", narrow(report.Name)},
                                 {"Description", narrow(report.Description)}, {"Before", report.Before},
                                 {"After", report.After}, {"Code", report.Code}, {"Step", report.Step}};
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

void WorkerOutputReader::feed(std::string_view bytes) {
  partial_.append(bytes);
  size_t start = 0;
  for (size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1)
    readLine(std::string_view(partial_).substr(start, end - start));
  partial_.erase(0, start);
}

void WorkerOutputReader::readLine(std::string_view line) {
  const nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
  if (!value.is_object()) return;
  if (auto progress = value.find("Progress"); progress != value.end()) {
    const auto purge = value.find("Purge");
    const bool purged = purge != value.end() && purge->is_boolean() && purge->get<bool>();
    if (progress->is_number_integer() && onProgress_) onProgress_(progress->get<int64_t>(), purged);
    return;
  }
  HandlerReport report;
  try {
    report.Shown = value.at("Shown").get<bool>();
    report.Name = widen(value.at("Name").get<std::string>());
    report.Description = widen(value.at("Description").get<std::string>());
    report.Before = value.at("Before").get<int64_t>();
    report.After = value.at("After").get<int64_t>();
    report.Code = value.at("Code").get<uint32_t>();
    report.Step = value.at("Step").get<std::string>();
  } catch (const nlohmann::json::exception&) {
    return;  // not a report of ours
  }
  report_ = std::move(report);
}

}  // namespace ravel
