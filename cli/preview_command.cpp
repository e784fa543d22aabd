#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/options.h"
#include "common/local_time.h"
#include "engine/catalogue.h"
#include "engine/file_preview.h"
#include "win/utf.h"

namespace ravel::cli {

namespace {

const char* actionWord(PreviewAction a) {
  switch (a) {
    case PreviewAction::stage: return "stage";
    case PreviewAction::remove: return "delete";
    default: return "skip";
  }
}

const char* reasonWord(PreviewAction a) { return a == PreviewAction::recent ? "recent" : "unreadable"; }

// What a text line says after a passed-over entry's path.
const char* skipText(PreviewAction a) {
  return a == PreviewAction::recent ? "skipped: changed within the last 24 hours" : "skipped: could not be read";
}

}  // namespace

// preview ID [--json]: every file a clean of the category would take now,
// and every entry it would pass over, with why.
int previewCommand(const Args& words) {
  Args args = words;
  if (std::string fault = takeDaysOption(args); !fault.empty()) return usageError(fault);
  CommandArgs given(args, {L"--json"}, 1, "category id");
  if (!given.fault().empty()) return usageError(given.fault());
  if (given.words().empty()) return usageError("missing category id");
  const bool json = given.has(L"--json");
  const std::string id = narrow(given.words()[0]);
  RuleSet rules;
  CategoryList cats = categoriesAndRulesFor({id}, rules);
  const Category* category = findCategory(cats, id);
  if (!category) return usageError(unknownIdText(cats, rules, id));

  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  previewFiles(*category, [&](const PreviewRow& row) {
    const bool known = row.size >= 0;
    if (json) {
      const std::string time = known ? formatRfc3339(fromFileTime(row.modTime)) : "-";
      nlohmann::ordered_json entry = {{"path", narrow(row.path)}};
      if (known) {
        entry["size"] = row.size;
        entry["modTime"] = time;
      }
      entry["action"] = actionWord(row.action);
      if (isSkip(row.action)) entry["reason"] = reasonWord(row.action);
      if (!row.keptCopy.empty()) entry["copyOf"] = narrow(row.keptCopy);
      list.push_back(std::move(entry));
    } else {
      const std::string time = known ? localTimeText(fromFileTime(row.modTime)) : "-";
      std::string line = (known ? std::to_string(row.size) : "-") + "\t" + time + "\t" + narrow(row.path);
      if (isSkip(row.action)) line += std::string("\t") + skipText(row.action);
      if (!row.keptCopy.empty()) line += "\tcopy of " + narrow(row.keptCopy);
      out(line + "\n");
    }
  });
  if (json) out(list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
  return kExitOk;
}

}  // namespace ravel::cli
