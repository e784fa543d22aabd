#include "cli/options.h"

#include <algorithm>

#include "win/utf.h"

namespace ravel::cli {

CommandArgs::CommandArgs(const Args& args, std::initializer_list<std::wstring_view> options, size_t maxWords,
                         std::string_view wordName) {
  for (const std::wstring& a : args) {
    if (!fault_.empty()) break;
    if (a.starts_with(L"-")) {
      if (std::find(options.begin(), options.end(), a) == options.end()) fault_ = "unknown option " + narrow(a);
      else given_.push_back(a);
    } else if (words_.size() < maxWords) {
      words_.push_back(a);
    } else {
      fault_ = maxWords == 0 ? "unexpected argument " + narrow(a)
                             : "unexpected argument " + narrow(a) + " (one " + std::string(wordName) + " only)";
    }
  }
}

bool CommandArgs::has(std::wstring_view option) const {
  return std::find(given_.begin(), given_.end(), option) != given_.end();
}

}  // namespace ravel::cli
