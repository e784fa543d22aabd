// stage PATH... [--yes] [--json]: chosen files and folders into one new
// batch, restorable like any other.
#include <windows.h>

#include <iostream>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "common/fmt_size.h"
#include "common/json_text.h"
#include "settings/event_texts.h"
#include "settings/process_policy.h"
#include "win/long_path.h"
#include "win/utf.h"

namespace ravel::cli {

namespace {


bool confirmOnConsole(const std::vector<std::wstring>& paths) {
  out("Ravelmoss will move into the staging area (restorable for " + std::to_string(stagingDays()) + " days):\n");
  for (const std::wstring& p : paths) out("  " + narrow(p) + "\n");
  out("Their space comes back only when the batch is deleted.\nContinue? [y/N] ");
  std::string answer;
  std::getline(std::cin, answer);
  return answer == "y" || answer == "Y" || answer == "yes";
}

}  // namespace

int stageCommand(const Args& args) {
  CommandArgs given(args, {L"--yes", L"--json"}, SIZE_MAX, "path");
  if (!given.fault().empty()) return usageError(given.fault());
  if (given.words().empty()) return usageError("missing path");
  const bool json = given.has(L"--json");
  std::vector<std::wstring> paths;
  for (const std::wstring& word : given.words()) paths.push_back(fullPath(word));
  // Every path is checked before anything moves.
  for (const std::wstring& path : paths) {
    if (std::wstring why = stageRefusal(path); !why.empty()) {
      err("ravelmoss-cli: stage: refused " + narrow(why) + "; nothing was moved\n");
      return kExitUsage;
    }
  }
  if (!given.has(L"--yes") && !stdinIsConsole()) {
    err("ravelmoss-cli: stage: refusing to stage without --yes when standard input is not a console\n");
    return kExitUsage;
  }
  if (!given.has(L"--yes") && !confirmOnConsole(paths)) return kExitOk;

  ProgressLine line(progressSink(json));
  StagePathsResult result = stagePathsRecorded(paths, nullptr, [&line](int64_t done) {
    line.update("stage: " + std::to_string(done) + " files");
  });
  if (!result.refused.empty()) {  // the disk changed since the check above
    err("ravelmoss-cli: stage: refused " + narrow(result.refused) + "; nothing was moved\n");
    return kExitUsage;
  }
  const SpaceActionResult& moved = result.moved;
  if (line.shown() && moved.files > 0) line.finish("stage: " + std::to_string(moved.files) + " files");
  if (json) {
    Json o = Json::object();
    o["batch"] = result.batch ? Json(narrow(result.batch->ID)) : Json();
    o["files"] = moved.files;
    o["size"] = moved.bytes;
    o["skipped"] = moved.failed;
    o["err"] = narrow(moved.error);
    out(jsonText(o) + "\n");
  } else {
    if (result.batch) out(narrow(result.batch->ID) + "\n");
    err("staged " + std::to_string(moved.files) + " files (" + narrow(fmtSize(moved.bytes)) + ")" +
        (moved.failed > 0 ? ", skipped " + std::to_string(moved.failed) + ": " + narrow(moved.error) : std::string()) +
        "\n");
  }
  return moved.failed > 0 ? kExitPartial : kExitOk;
}

}  // namespace ravel::cli
