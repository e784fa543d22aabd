#pragma once
// The user's exclusions: what no scan weighs, no preview lists and no
// clean moves or deletes, in any category or rule. Each is a folder
// (everything inside it), a folder and a file-name pattern, or one file
// (kept as its folder and its exact name). They are
// kept as the user gave them and compared canonically, so an exclusion
// reached through a relocated folder still holds. The walks follow the
// list that was installed last.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ravel {

class ExclusionList {
 public:
  // From the texts "folder" or "folder|pattern"; texts that name no
  // absolute folder are left out.
  explicit ExclusionList(const std::vector<std::wstring>& texts);

  bool empty() const { return items_.empty(); }
  // True when the file at this full path is excluded.
  bool excludesFile(std::wstring_view path) const;
  // True when the folder and all it holds are excluded.
  bool coversFolder(std::wstring_view folder) const;
  // True when some exclusion may keep something in the folder
  // (canonical): one at or below it, or one above it.
  bool reaches(std::wstring_view folder) const;

  // What the list says of the files directly in one folder: all excluded,
  // or those matching one of `patterns`. A walk asks once per folder.
  struct FolderVerdict {
    bool covered = false;
    std::vector<std::wstring> patterns;
    bool excludesName(std::wstring_view name) const;
  };
  FolderVerdict judgeFolder(std::wstring_view folder) const;

 private:
  struct Item {
    std::wstring folder;   // canonical
    std::wstring pattern;  // empty: everything
    bool oneFile = false;  // the pattern is one file's name, in `folder` itself and not below
  };
  std::vector<Item> items_;
};

// Splits "folder|pattern" into its parts; the pattern is empty without '|'.
void splitExclusion(std::wstring_view text, std::wstring& folder, std::wstring& pattern);

// An exclusion's folder with each "%NAME%" replaced by the variable's value
// now (%LOCALAPPDATA% and %USERPROFILE% as the locations are found, the
// others from the environment), as rules files write paths: the text is
// kept as typed and expanded when used. Empty when a variable has no
// value. An exclusion only ever narrows what is touched, so the
// environment may steer it.
std::wstring expandedExclusionFolder(std::wstring_view folder);

// The same exclusion as Windows compares paths: letter case ignored, and
// trailing backslashes of the folder too.
bool sameExclusion(std::wstring_view a, std::wstring_view b);

// What keeps a text from being an exclusion the user may add: its folder
// is not a full path (once its variables are expanded; a variable without
// a value included), or what follows '|' is not a file-name pattern.
enum class ExclusionFault { none, folder, pattern };
ExclusionFault exclusionFault(std::wstring_view text);

// Installs the list every walk follows from now on (null: none).
void useExclusions(std::shared_ptr<const ExclusionList> list);
std::shared_ptr<const ExclusionList> activeExclusions();

}  // namespace ravel
