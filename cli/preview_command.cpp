#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/console.h"
#include "common/local_time.h"
#include "engine/catalogue.h"
#include "engine/clean_category.h"
#include "win/utf.h"

namespace ravel::cli {

// preview ID [--json]: every file a clean of the category would take now.
int previewCommand(const Args& args) {
  std::string id;
  bool json = false;
  for (const std::wstring& a : args) {
    if (a == L"--json") json = true;
    else if (id.empty() && !a.starts_with(L"-")) id = narrow(a);
    else return usage();
  }
  CategoryList cats = buildCategories();
  const Category* category = findCategory(cats, id);
  if (!category) return usage();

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
