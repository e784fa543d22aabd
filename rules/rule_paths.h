#pragma once
// Where a rule may act. A rules file is untrusted input to an elevated
// program, so a FileKey acts only inside the current user's profile folder
// as the one profile bound gives it (boundedProfileFolder()), never
// in the data folder, and a recursive one never on a folder that holds the
// data folder. Keys under the system's variables are refused before
// anything is resolved: nothing there is walked.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ravel {

// What the rules' variables stand for on this machine, and the bounds,
// read once for a whole rules file.
struct RuleContext {
  // Lower-case variable name -> its folders (%ProgramFiles% has two).
  std::map<std::wstring, std::vector<std::wstring>> variables;
  std::wstring profile;     // canonical; empty when unknown, and then no key acts
  std::wstring dataFolder;  // canonical
  uint32_t remoteDrives = 0;  // bit n: drive 'A' + n is a network drive


  static RuleContext current();
};

// A key's path with its variables replaced by their canonical values: one
// path per combination of values, each folded to its full form, without
// touching the disk (links further down are judged when a key is walked). `reason` is set (and `paths`
// empty) when the key is unusable: a variable not known here, or, when
// `forCleaning`, a variable of the system's folders.
struct ExpandedPaths {
  std::vector<std::wstring> paths;
  std::wstring reason;
};
ExpandedPaths expandRulePath(std::wstring_view text, const RuleContext& context, bool forCleaning);

// Why a rule may not act on this folder (canonical), in the program's
// words; empty when it may. `recursive`: the key goes into subfolders.
std::wstring ruleFolderRefusal(const std::wstring& folder, bool recursive, const RuleContext& context);

}  // namespace ravel
