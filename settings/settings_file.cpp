#include "common/json_text.h"
#include "common/make_dirs.h"
#include "fs/whole_file.h"
#include "staging/guarded_file.h"
#include "settings/settings.h"
#include "staging/data_dir.h"
#include "win/long_path.h"

namespace ravel {

namespace {

struct FlagKey {
  const char* key;
  std::atomic<bool> Settings::*flag;
};

// In the order the file holds them.
constexpr FlagKey kFlags[] = {
    {"autoStart", &Settings::AutoStart},       {"tray", &Settings::Tray},
    {"remember", &Settings::Remember},         {"confirmClean", &Settings::ConfirmClean},
    {"recentGuard", &Settings::RecentGuard},   {"autoPurge", &Settings::AutoPurge},
    {"autoMigrated", &Settings::AutoMigrated},
};

// Flags that a file without their key (compared letter for letter) leaves
// on: files from before these options existed keep the safe behaviour.
constexpr const char* kOnWhenAbsent[] = {"confirmClean", "recentGuard", "autoPurge"};

bool readBounds(const Json* value, std::optional<winBounds>& out) {
  if (!value || value->is_null()) return true;
  if (!value->is_object()) return false;
  winBounds b;
  if (!readJson(jsonMember(*value, "x"), b.X) || !readJson(jsonMember(*value, "y"), b.Y) ||
      !readJson(jsonMember(*value, "w"), b.W) || !readJson(jsonMember(*value, "h"), b.H))
    return false;
  out = b;
  return true;
}

// The file's record, starting from every flag off and no bounds; null when
// the file does not parse.
std::unique_ptr<Settings> parseSettings(std::string_view text) {
  std::optional<Json> root = parseJson(text);
  if (!root || !(root->is_object() || root->is_null())) return nullptr;
  auto s = std::make_unique<Settings>();
  for (const FlagKey& f : kFlags) (s.get()->*f.flag) = false;
  if (!readBounds(jsonMember(*root, "bounds"), s->Bounds)) return nullptr;
  for (const FlagKey& f : kFlags) {
    bool value = false;
    if (!readJson(jsonMember(*root, f.key), value)) return nullptr;
    (s.get()->*f.flag) = value;
  }
  for (const char* key : kOnWhenAbsent)
    if (!root->is_object() || !root->contains(key)) {
      for (const FlagKey& f : kFlags)
        if (std::string_view(f.key) == key) (s.get()->*f.flag) = true;
    }
  return s;
}

}  // namespace

std::wstring settingsPath() {
  const std::wstring base = dataDir();
  return base.empty() ? std::wstring() : joinPath(base, L"settings.json");
}

std::unique_ptr<Settings> loadSettings() {
  std::optional<std::string> text = readWholeFile(settingsPath());
  if (text)
    if (std::unique_ptr<Settings> s = parseSettings(*text)) return s;
  return std::make_unique<Settings>();
}

std::string settingsJson(const Settings& settings) {
  Json root = Json::object();
  if (settings.Bounds) {
    Json bounds = Json::object();
    bounds["x"] = settings.Bounds->X;
    bounds["y"] = settings.Bounds->Y;
    bounds["w"] = settings.Bounds->W;
    bounds["h"] = settings.Bounds->H;
    root["bounds"] = std::move(bounds);
  }
  for (const FlagKey& f : kFlags) root[f.key] = (settings.*f.flag).load();
  return jsonText(root);
}

void saveSettings(const Settings& settings) {
  const std::wstring base = dataDir();
  if (base.empty() || makeDirs(base)) return;
  (void)writeDataFile(settingsPath(), settingsJson(settings));  // settings never report a failure
}

}  // namespace ravel
