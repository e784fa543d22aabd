#include <algorithm>

#include "common/json_stream.h"
#include "common/json_text.h"
#include "data/data_files.h"
#include "data/data_folder.h"
#include "engine/old_files.h"
#include "settings/settings.h"
#include "win/utf.h"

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

// The file's record as it streams by, starting from every flag off and no
// bounds. Any value of the wrong type refuses the file.
class SettingsReader : public JsonReader {
 public:
  explicit SettingsReader(Settings& s) : s_(s) {
    for (const FlagKey& f : kFlags) (s_.*f.flag) = false;
  }
  // Keys of the root object, letter case as written.
  std::vector<std::string> rootKeys;

  bool value(const JsonValue& v) override {
    if (place().empty()) return v.kind == JsonValue::null;
    if (exclusionsOpen_ && place().size() == 2) {
      std::wstring text;
      if (v.kind != JsonValue::text || !readValue(v, text)) return false;
      s_.Exclusions.push_back(std::move(text));
      return true;
    }
    if (place().size() == 1) {
      if (at({"bounds"}) || at({"exclusions"})) return v.kind == JsonValue::null;
      if (at({"oldfiledays"})) {
        // A number of days out of range keeps the default; not a number refuses the file.
        int64_t days = 0;
        if (!readValue(v, days)) return false;
        if (v.kind != JsonValue::null && isOldFileDays(days)) s_.OldFileDays = static_cast<int>(days);
        return true;
      }
      for (const FlagKey& f : kFlags)
        if (at({lowered(f.key)})) {
          bool flag = false;
          if (!readValue(v, flag)) return false;
          if (v.kind != JsonValue::null) (s_.*f.flag) = flag;
        }
      return true;
    }
    if (boundsOpen_ && place().size() == 2) {
      for (auto [key, field] : {std::pair{"x", &winBounds::X}, std::pair{"y", &winBounds::Y},
                                std::pair{"w", &winBounds::W}, std::pair{"h", &winBounds::H}})
        if (at({"bounds", key}) && !readValue(v, bounds_.*field)) return false;
    }
    return true;
  }
  bool enter(bool array) override {
    if (place().empty()) return !array;
    if (place().size() == 1) {
      if (at({"bounds"})) {
        if (array) return false;
        boundsOpen_ = true;
        bounds_ = winBounds{};
        return true;
      }
      if (at({"exclusions"})) {
        if (!array) return false;
        exclusionsOpen_ = true;
        s_.Exclusions.clear();  // the last member of that name wins
        return true;
      }
      for (const FlagKey& f : kFlags)
        if (at({lowered(f.key)})) return false;
      if (at({"oldfiledays"})) return false;
      return true;
    }
    if (exclusionsOpen_ && place().size() == 2) return false;  // only texts in the list
    if (boundsOpen_ && place().size() == 2)
      for (const char* key : {"x", "y", "w", "h"})
        if (at({"bounds", key})) return false;
    return true;
  }
  bool leave() override {
    if (boundsOpen_ && at({"bounds"})) {
      boundsOpen_ = false;
      s_.Bounds = bounds_;
    }
    if (exclusionsOpen_ && at({"exclusions"})) exclusionsOpen_ = false;
    return true;
  }
  void rawKey(size_t depth, const std::string& key) override {
    if (depth == 1) rootKeys.push_back(key);
  }

 private:
  static std::string lowered(std::string_view key) {
    std::string out(key);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }

  Settings& s_;
  winBounds bounds_;
  bool boundsOpen_ = false;
  bool exclusionsOpen_ = false;
};

}  // namespace

std::unique_ptr<Settings> loadSettings() {
  auto s = std::make_unique<Settings>();
  SettingsReader reader(*s);
  const std::wstring path = settingsPath();
  const ReadStatus status = readJsonFile(path, reader);
  if (status == ReadStatus::ok) {
    // Files from before these options existed keep the safe behaviour.
    for (const char* key : kOnWhenAbsent)
      if (std::find(reader.rootKeys.begin(), reader.rootKeys.end(), key) == reader.rootKeys.end())
        for (const FlagKey& f : kFlags)
          if (std::string_view(f.key) == key) (s.get()->*f.flag) = true;
    return s;
  }
  // A file that does not read is kept aside, not overwritten by the next
  // save.
  if (status == ReadStatus::corrupt) setAsideUnreadable(path);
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
  root["oldFileDays"] = settings.OldFileDays.load();
  Json exclusions = Json::array();
  for (const std::wstring& e : settings.Exclusions) exclusions.push_back(narrow(e));
  root["exclusions"] = std::move(exclusions);
  return jsonText(root);
}

void saveSettings(const Settings& settings) {
  (void)writeDataFile(settingsPath(), settingsJson(settings));  // settings never report a failure
}

}  // namespace ravel
