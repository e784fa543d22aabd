// Windows' cleanup handlers in the console: the timeout option of scan and
// clean, the rows added when this process may run them, and the internal
// verb that runs one handler as a worker.
#include <windows.h>

#include "cli/commands.h"
#include "cli/console.h"
#include "handlers/handler_host.h"
#include "handlers/handler_texts.h"
#include "handlers/never_shown.h"
#include "win/child_process.h"
#include "win/utf.h"

namespace ravel::cli {

bool mayRunHandlers() { return runsElevated(); }

void addHandlerCategories(CategoryList& cats, const HandlerTimeouts& timeouts) {
  if (!mayRunHandlers()) return;
  for (auto& c : handlerCategories(timeouts)) cats.push_back(std::move(c));
}

std::string unknownHandlerText(std::string_view id) {
  if (!mayRunHandlers()) return kHandlersNeedAdminText;
  const std::wstring key = widen(id.substr(std::size(kHandlerIdPrefix) - 1));
  if (const NeverShownHandler* never = neverShownHandler(key))
    return "Windows cleanup handler " + std::string(id) + " is never offered (" + narrow(never->Reason) + ")";
  return "unknown Windows cleanup handler " + std::string(id) + " (see: ravelmoss-cli scan)";
}

int handlerWorkerCommand(const Args& args) {
  Args all{kHandlerWorkerVerb};
  all.insert(all.end(), args.begin(), args.end());
  const std::optional<WorkerRequest> request = parseWorkerArgs(all);
  if (!request) return kExitUsage;
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  return runHandlerWorker(*request, [output](std::string_view line) {
    DWORD written = 0;
    (void)::WriteFile(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);  // a parent gone reads nothing
  });
}

}  // namespace ravel::cli
