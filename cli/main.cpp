// ravelmoss-cli: the console companion of the window, on the same engine.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <map>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/internal_error.h"
#include "settings/process_start.h"
#include "win/utf.h"

namespace ravel::cli {

namespace {

bool asksForHelp(const std::wstring& word) { return word == L"-h" || word == L"--help"; }

int dispatch(const Args& words) {
  if (words.empty()) return usageError("missing command");
  const std::wstring& name = words[0];
  if (asksForHelp(name) || name == L"help") return help();
  if (name == L"--version") return version();
  static const std::map<std::wstring, std::function<int(const Args&)>> kCommands = {
      {L"scan", scanCommand},
      {L"preview", previewCommand},
      {L"clean", cleanCommand},
      {L"history", historyCommand},
      {L"batches", batchesCommand},
      {L"restore", restoreCommand},
      {L"purge", purgeCommand},
      {L"schedule", scheduleCommand},
      {L"rules", rulesCommand},
      {L"exclude", excludeCommand},
      {L"space", spaceCommand},
      {L"stage", stageCommand},
  };
  auto command = kCommands.find(name);
  if (command == kCommands.end())
    return usageError((name.starts_with(L"-") ? "unknown option " : "unknown command ") + narrow(name));
  const Args rest(words.begin() + 1, words.end());
  if (std::any_of(rest.begin(), rest.end(), asksForHelp)) return help();
  // The same start as the window, before any file is touched: redirection
  // trust, the settings, and the recent-files guard of every walk.
  ravel::startProcess();
  return command->second(rest);
}

}  // namespace

}  // namespace ravel::cli

int wmain(int argc, wchar_t** argv) {
  using namespace ravel::cli;
  exitInternalOnTerminate();
  prepareConsole();
  return runGuarded([&] { return dispatch(Args(argv + 1, argv + argc)); });
}
