#pragma once
// The words after a command: the options it knows, and its other words
// (ids). Anything else is a usage fault named in the program's own words,
// so the user learns which word was wrong.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"

namespace ravel::cli {

class CommandArgs {
 public:
  // `options` are the flags the command accepts ("--json"); every other word
  // that begins with "-" is a fault. At most `maxWords` other words are
  // taken; `wordName` names them in the faults ("category id").
  CommandArgs(const Args& args, std::initializer_list<std::wstring_view> options, size_t maxWords,
              std::string_view wordName);

  bool has(std::wstring_view option) const;
  const std::vector<std::wstring>& words() const { return words_; }
  // The first fault ("unknown option --bogus", "unexpected argument x"), or
  // empty.
  const std::string& fault() const { return fault_; }

 private:
  std::vector<std::wstring> given_;
  std::vector<std::wstring> words_;
  std::string fault_;
};

// Takes "--days N" out of `args` when given, and makes N the age of the
// old-file categories for this run (the settings file is not changed).
// The fault names what was wrong: N not a whole number from 1 to 3650, a
// second --days, or days the administrator's policy sets. Empty for none.
std::string takeDaysOption(Args& args);

}  // namespace ravel::cli
