#include "rules/rule_paths.h"

#include "common/path_text.h"
#include "data/data_folder.h"
#include "engine/location_roots.h"
#include "engine/resolvers.h"
#include "fs/canonical_path.h"
#include "fs/file_query.h"
#include "fs/known_folders.h"
#include "engine/name_pattern.h"
#include "rules/ascii_case.h"
#include "rules/rules_file.h"
#include "win/long_path.h"

namespace ravel {

namespace {

// Variables of the system's folders: a key under one of them is outside
// every user's folder, whatever it resolves to.
constexpr const wchar_t* kSystemVariables[] = {L"windir",     L"programfiles", L"commonprogramfiles",
                                               L"programdata", L"commonappdata", L"systemdrive", L"public"};

bool isSystemVariable(std::wstring_view name) {
  for (const wchar_t* v : kSystemVariables)
    if (samePathText(name, v)) return true;
  return false;
}

void put(RuleContext& c, const wchar_t* name, std::initializer_list<std::wstring> values) {
  std::vector<std::wstring>& list = c.variables[name];
  for (const std::wstring& v : values)
    if (volumeLength(v) > 0) list.push_back(v);
}

}  // namespace

RuleContext RuleContext::current() {
  RuleContext c;
  // The user's folders as the location resolvers read them, the system's
  // from the system (the environment is the user's to set), and the names
  // no environment variable holds from the known folders.
  put(c, L"localappdata", {localAppData()});
  put(c, L"appdata", {absoluteEnv(L"APPDATA")});
  put(c, L"userprofile", {homeDir()});
  put(c, L"temp", {absoluteEnv(L"TEMP")});
  put(c, L"locallowappdata", {knownUserFolder(UserFolder::localLow)});
  put(c, L"documents", {knownUserFolder(UserFolder::documents)});
  put(c, L"pictures", {knownUserFolder(UserFolder::pictures)});
  put(c, L"music", {knownUserFolder(UserFolder::music)});
  put(c, L"video", {knownUserFolder(UserFolder::videos)});
  put(c, L"windir", {windowsDir()});
  put(c, L"programfiles",
      {knownSystemFolder(SystemFolder::programFiles), knownSystemFolder(SystemFolder::programFilesX86)});
  put(c, L"commonprogramfiles", {knownSystemFolder(SystemFolder::commonProgramFiles),
                                 knownSystemFolder(SystemFolder::commonProgramFilesX86)});
  put(c, L"programdata", {programDataDir()});
  put(c, L"commonappdata", {programDataDir()});
  put(c, L"systemdrive", {systemDrive()});
  put(c, L"public", {knownSystemFolder(SystemFolder::publicProfile)});
  // Each value in the form a walk reports paths in, so that keys compare
  // with what the walks find by their text alone; two spellings of one
  // folder (ProgramFiles(x86) on a 32-bit system) are one folder.
  for (auto& [name, values] : c.variables) {
    for (std::wstring& value : values)
      if (std::wstring canonical = canonicalPath(value); !canonical.empty()) value = std::move(canonical);
    if (values.size() == 2 && samePathText(values[0], values[1])) values.pop_back();
  }
  c.profile = boundedProfileFolder();
  c.remoteDrives = remoteDriveLetters();
  const std::wstring data = dataDir();
  if (!data.empty()) c.dataFolder = canonicalPath(data);
  return c;
}

ExpandedPaths expandRulePath(std::wstring_view text, const RuleContext& context, bool forCleaning) {
  ExpandedPaths out;
  std::vector<std::wstring> paths{std::wstring()};
  while (!text.empty()) {
    const size_t open = text.find(L'%');
    const size_t close = open == std::wstring_view::npos ? open : text.find(L'%', open + 1);
    if (close == std::wstring_view::npos) {
      for (std::wstring& p : paths) p.append(text);
      break;
    }
    for (std::wstring& p : paths) p.append(text.substr(0, open));
    const std::wstring_view name = text.substr(open + 1, close - open - 1);
    text.remove_prefix(close + 1);
    if (forCleaning && isSystemVariable(name)) return {{}, kReasonOutside};
    const auto known = context.variables.find(asciiLowered(name));
    if (known == context.variables.end()) return {{}, L"未知的环境变量 %" + std::wstring(name) + L"%"};
    std::vector<std::wstring> next;
    for (const std::wstring& p : paths)
      for (const std::wstring& value : known->second) next.push_back(p + value);
    paths = std::move(next);
  }
  for (const std::wstring& p : paths) {
    // A path that is not absolute never resolves against the working folder.
    // A network place is never opened, not even to detect: the program
    // talks to no network.
    if (isNetworkPath(p, context.remoteDrives)) return {{}, kReasonNetwork};
    std::wstring folded = foldedPath(p);
    if (folded.empty()) return {{}, forCleaning ? std::wstring(kReasonOutside) : std::wstring(kReasonMalformed)};
    out.paths.push_back(std::move(folded));
  }
  if (out.paths.empty()) out.reason = L"位置无法解析";  // a known folder this machine does not have
  return out;
}

std::wstring ruleFolderRefusal(const std::wstring& folder, bool recursive, const RuleContext& context) {
  if (context.profile.empty() || folder.empty() || !isSameOrBelow(folder, context.profile)) return kReasonOutside;
  if (volumeLength(folder) > 0 && folder.size() <= volumeLength(folder) + 1) return L"位置是整个磁盘的根目录";
  if (!context.dataFolder.empty()) {
    if (isSameOrBelow(folder, context.dataFolder)) return L"位置在本程序的数据文件夹之内";
    if (recursive && isSameOrBelow(context.dataFolder, folder)) return L"位置包含本程序的数据文件夹";
  }
  return {};
}

}  // namespace ravel
