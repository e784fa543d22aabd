#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/options.h"
#include "common/local_time.h"
#include "engine/catalogue.h"
#include "engine/clean_category.h"
#include "win/utf.h"

namespace ravel::cli {

// preview ID [--json]: every file a clean of the category would take now.
int previewCommand(const Args& args) {
  CommandArgs given(args, {L"--json"}, 1, "category id");
  if (!given.fault().empty()) return usageError(given.fault());
  if (given.words().empty()) return usageError("missing category id");
  const bool json = given.has(L"--json");
  const std::string id = narrow(given.words()[0]);
  RuleSet rules;
  CategoryList cats = categoriesAndRules(rules);
  const Category* category = findCategory(cats, id);
  if (!category) return usageError(unknownIdText(cats, rules, id));

  Collection c = collectFiles(*category);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  std::wstring path;
  for (size_t i = 0; i < c.files.size(); ++i) {
    c.files.fullPath(i, path);
    std::string time = formatRfc3339(fromFileTime(c.files.modTime(i)));
    if (json) {
      list.push_back({{"path", narrow(path)}, {"size", c.files.fileSize(i)}, {"modTime", time}});
    } else {
      out(std::to_string(c.files.fileSize(i)) + "\t" + time + "\t" + narrow(path) + "\n");
    }
  }
  if (json) out(list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
  return kExitOk;
}

}  // namespace ravel::cli
