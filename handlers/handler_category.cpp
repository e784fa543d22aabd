#include "handlers/handler_category.h"

#include <algorithm>
#include <mutex>

#include "engine/clean_category.h"
#include "engine/outside_cleaner.h"
#include "fs/drive_space.h"
#include "handlers/handler_keys.h"
#include "handlers/handler_texts.h"
#include "handlers/handler_worker.h"
#include "win/event_log.h"
#include "win/utf.h"

namespace ravel {

namespace {

// What the last weigh found, read by the list's owner after the scan.
struct WeighFindings {
  bool Weighed = false;
  bool Shown = true;
  std::wstring Name, Description;  // the handler's own; empty when it gave none
  std::wstring Failure;            // why the weigh did not finish
};

// Why a worker did not finish, in the row's words; empty when it did.
std::wstring failureText(const WorkerOutcome& outcome) {
  switch (outcome.End) {
    case WorkerEnd::reported:
      return outcome.Report.Code == 0 ? std::wstring() : handlerErrorText(outcome.Report.Code);
    case WorkerEnd::timedOut: return kHandlerNotRespondingText;
    case WorkerEnd::cancelled: return kHandlerCancelledText;
    case WorkerEnd::crashed:
    case WorkerEnd::notStarted: return handlerErrorText(outcome.Code);
  }
  return {};
}

class HandlerCleaner final : public OutsideCleaner {
 public:
  HandlerCleaner(std::wstring key, HandlerTimeouts timeouts) : key_(std::move(key)), timeouts_(timeouts) {}

  void weigh(Category& category, const std::atomic<bool>* cancel) override {
    WorkerRun run = workerRun(WorkerTask::weigh, timeouts_.weighMs, cancel);
    run.cancelGraceMs = 0;  // a weigh changes nothing: stop it at once
    run.progress = [&category](int64_t bytes) { category.Size = bytes; };
    const WorkerOutcome outcome = runWorker(run);
    WeighFindings found;
    found.Weighed = true;
    found.Failure = failureText(outcome);
    const bool reported = outcome.End == WorkerEnd::reported;
    if (reported) {
      found.Name = outcome.Report.Name;
      found.Description = outcome.Report.Description;
      found.Shown = outcome.Report.Shown || outcome.Report.Code != 0;
    }
    const bool weighed = reported && found.Failure.empty();
    category.Size = weighed ? std::max<int64_t>(outcome.Report.Before, 0) : 0;
    category.Exists = weighed && outcome.Report.Shown;
    if (!found.Failure.empty() && outcome.End != WorkerEnd::cancelled)
      logEvent(eventFailure, EventLevel::warning, L"Windows 清理程序 " + key_ + L"：" + found.Failure);
    std::lock_guard lock(mutex_);
    found_ = std::move(found);
  }

  void clean(Category& category, const OutsideProgressFn& progress, const std::atomic<bool>* cancel,
             catResult& result) override {
    WorkerRun run = workerRun(WorkerTask::clean, timeouts_.purgeMs, cancel);
    run.progress = progress;
    HandlerFigures figures;
    if (auto space = measureDrive(drive())) figures.FreeBefore = space->Free;
    const WorkerOutcome outcome = runWorker(run);
    if (auto space = measureDrive(drive())) figures.FreeAfter = space->Free;
    result.Err = failureText(outcome);
    if (outcome.End == WorkerEnd::reported) {
      figures.ReportedBefore = outcome.Report.Before;
      figures.ReportedAfter = outcome.Report.After;
      if (outcome.Report.Code == 0) {
        const int64_t left = std::max<int64_t>(outcome.Report.After, 0);
        result.Freed = std::max<int64_t>(outcome.Report.Before - left, 0);
      }
      if (!outcome.Report.Name.empty()) result.Name = outcome.Report.Name;
    }
    result.Handler = figures;
    (void)category;
  }

  std::wstring drive() const override { return systemVolume().substr(0, 2); }

  WeighFindings findings() const {
    std::lock_guard lock(mutex_);
    return found_;
  }

 private:
  WorkerRun workerRun(WorkerTask task, DWORD timeoutMs, const std::atomic<bool>* cancel) const {
    WorkerRun run;
    run.program = workerProgram();
    run.task = task;
    run.key = key_;
    run.timeoutMs = timeoutMs;
    run.cancel = cancel;
    run.cancelGraceMs = timeouts_.cancelGraceMs;
    return run;
  }

  const std::wstring key_;
  const HandlerTimeouts timeouts_;
  mutable std::mutex mutex_;
  WeighFindings found_;
};

HandlerCleaner* cleanerOf(const Category& category) {
  return isHandlerId(category.ID) ? dynamic_cast<HandlerCleaner*>(category.outside.get()) : nullptr;
}

}  // namespace

std::string takeHandlerTimeout(std::vector<std::wstring>& args, HandlerTimeouts& timeouts) {
  constexpr wchar_t kOption[] = L"--handler-timeout";
  constexpr unsigned long kMaxSeconds = 24 * 60 * 60;
  for (auto it = args.begin(); it != args.end(); ++it) {
    if (*it != kOption) continue;
    if (it + 1 == args.end()) return "missing seconds after --handler-timeout";
    const std::wstring& word = *(it + 1);
    const bool digits = !word.empty() && word.size() <= 5 && word.find_first_not_of(L"0123456789") == std::wstring::npos;
    const unsigned long seconds = digits ? std::stoul(word) : 0;
    if (seconds == 0 || seconds > kMaxSeconds)
      return "--handler-timeout takes seconds from 1 to 86400, not " + narrow(word);
    timeouts.weighMs = timeouts.purgeMs = static_cast<DWORD>(seconds * 1000);
    args.erase(it, it + 2);
    return {};
  }
  return {};
}

bool isHandlerId(std::string_view id) { return id.starts_with(kHandlerIdPrefix); }

CategoryList handlerCategories(const HandlerTimeouts& timeouts) {
  CategoryList cats;
  for (const HandlerKey& handler : registeredHandlers()) {
    auto c = std::make_unique<Category>();
    c->ID = kHandlerIdPrefix + narrow(handler.Key);
    c->Name = handler.Display;
    c->Desc = handler.Description;
    c->outside = std::make_shared<HandlerCleaner>(handler.Key, timeouts);
    cats.push_back(std::move(c));
  }
  return cats;
}

Category* findHandlerCategory(const CategoryList& cats, std::string_view id) {
  if (!isHandlerId(id)) return nullptr;
  const std::wstring key = widen(id.substr(std::size(kHandlerIdPrefix) - 1));
  for (const auto& c : cats) {
    if (!cleanerOf(*c)) continue;
    const std::wstring own = widen(std::string_view(c->ID).substr(std::size(kHandlerIdPrefix) - 1));
    if (::CompareStringOrdinal(own.c_str(), -1, key.c_str(), -1, TRUE) == CSTR_EQUAL) return c.get();
  }
  return nullptr;
}

void settleHandlerRows(CategoryList& cats, CategoryList& gone) {
  for (auto it = cats.begin(); it != cats.end();) {
    HandlerCleaner* cleaner = cleanerOf(**it);
    const WeighFindings found = cleaner ? cleaner->findings() : WeighFindings{};
    if (!found.Weighed) {
      ++it;
      continue;
    }
    if (!found.Shown) {
      gone.push_back(std::move(*it));
      it = cats.erase(it);
      continue;
    }
    if (!found.Name.empty()) (*it)->Name = found.Name;
    if (!found.Description.empty()) (*it)->Desc = found.Description;
    ++it;
  }
}

std::wstring handlerFailure(const Category& category) {
  const HandlerCleaner* cleaner = cleanerOf(category);
  return cleaner ? cleaner->findings().Failure : std::wstring();
}

}  // namespace ravel
