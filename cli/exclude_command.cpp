// exclude [--json], exclude add PATH[|PATTERN], exclude remove PATH[|PATTERN]:
// the places no scan or clean touches, kept in the settings.
#include <nlohmann/json.hpp>

#include <algorithm>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/options.h"
#include "engine/exclusions.h"
#include "settings/process_settings.h"
#include "win/utf.h"

namespace ravel::cli {

namespace {

// The fault of an exclusion text in the console's words, or empty.
std::string exclusionFaultText(const std::wstring& text) {
  std::wstring folder, pattern;
  splitExclusion(text, folder, pattern);
  switch (exclusionFault(text)) {
    case ExclusionFault::folder:
      return "not a full folder path (or a variable without a value here): " + narrow(folder);
    case ExclusionFault::pattern:
      return "not a file-name pattern: " + narrow(pattern);
    case ExclusionFault::none:
      break;
  }
  return {};
}

int listExclusions(const Settings& settings, bool json) {
  if (json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const std::wstring& e : settings.Exclusions) list.push_back(narrow(e));
    out(list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
    return kExitOk;
  }
  if (settings.Exclusions.empty()) out("nothing is excluded\n");
  for (const std::wstring& e : settings.Exclusions) out(narrow(e) + "\n");
  return kExitOk;
}

}  // namespace

int excludeCommand(const Args& args) {
  Settings* settings = processSettings();
  if (args.empty() || (args[0] != L"add" && args[0] != L"remove")) {
    CommandArgs given(args, {L"--json"}, 0, "");
    if (!given.fault().empty()) return usageError(given.fault());
    return listExclusions(*settings, given.has(L"--json"));
  }
  const bool add = args[0] == L"add";
  CommandArgs given(Args(args.begin() + 1, args.end()), {}, 1, "folder");
  if (!given.fault().empty()) return usageError(given.fault());
  if (given.words().empty()) return usageError("missing folder");
  const std::wstring& text = given.words()[0];
  std::vector<std::wstring>& list = settings->Exclusions;
  // Compared as Windows compares paths: "c:\Work\" is "C:\work".
  const auto found = std::find_if(list.begin(), list.end(), [&](const std::wstring& e) { return sameExclusion(e, text); });
  std::wstring said = text;
  if (add) {
    if (std::string fault = exclusionFaultText(text); !fault.empty()) return usageError(fault);
    if (found != list.end()) {
      out("already excluded: " + narrow(*found) + "\n");
      return kExitOk;
    }
    list.push_back(text);
  } else {
    if (found == list.end()) return usageError("not excluded: " + narrow(text));
    said = *found;  // the entry as it was kept
    list.erase(found);
  }
  saveSettings(*settings);
  installExclusions(*settings);
  out((add ? "excluded: " : "no longer excluded: ") + narrow(said) + "\n");
  return kExitOk;
}

}  // namespace ravel::cli
