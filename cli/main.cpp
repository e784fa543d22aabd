// ravelmoss-cli: the console companion of the window, on the same engine.
#include <windows.h>

#include <functional>
#include <map>

#include "cli/commands.h"
#include "cli/console.h"
#include "settings/process_start.h"

namespace ravel::cli {

int usage() {
  err("usage: ravelmoss-cli <command> [options]\n"
      "commands:\n"
      "  scan [--json]                             weigh the twelve categories\n"
      "  preview ID [--json]                       list the files a clean of ID would take now\n"
      "  clean (--recommended | ID...) [--yes] [--json]\n"
      "                                            clean those categories as one run\n"
      "  history [--json]                          the cleaning history\n"
      "  batches [--json]                          list the staging batches, newest first\n"
      "  restore ID                                put batch ID's files back where they were\n"
      "  purge ID                                  delete batch ID for good\n");
  return kExitUsage;
}

}  // namespace ravel::cli

int wmain(int argc, wchar_t** argv) {
  using namespace ravel::cli;
  // The same start as the window: redirection trust, the settings, and the
  // recent-files guard of every walk following them.
  ravel::startProcess();
  prepareConsole();
  if (argc < 2) return usage();
  static const std::map<std::wstring, std::function<int(const Args&)>> kCommands = {
      {L"scan", scanCommand},
      {L"preview", previewCommand},
      {L"clean", cleanCommand},
      {L"history", historyCommand},
      {L"batches", batchesCommand},
      {L"restore", restoreCommand},
      {L"purge", purgeCommand},
  };
  auto command = kCommands.find(argv[1]);
  if (command == kCommands.end()) return usage();
  return command->second(Args(argv + 2, argv + argc));
}
