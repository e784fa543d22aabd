#include <algorithm>
#include <optional>

#include "common/json_stream.h"
#include "common/json_text.h"
#include "data/data_files.h"
#include "data/data_folder.h"
#include "engine/old_files.h"
#include "settings/settings.h"
#include "win/named_mutex.h"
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
  // `blank`: every flag starts off, for a file; otherwise the values read
  // go straight over the record's, none passing through off on the way
  // (walks read the flags meanwhile).
  SettingsReader(Settings& s, bool blank) : s_(s) {
    if (blank)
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

// Reads the settings file into `s`, a fresh record; on anything but ok
// the record is partly read and is to be dropped.
ReadStatus readSettingsFile(Settings& s) {
  SettingsReader reader(s, /*blank=*/true);
  const ReadStatus status = readJsonFile(settingsPath(), reader);
  if (status != ReadStatus::ok) return status;
  // Files from before these options existed keep the safe behaviour.
  for (const char* key : kOnWhenAbsent)
    if (std::find(reader.rootKeys.begin(), reader.rootKeys.end(), key) == reader.rootKeys.end())
      for (const FlagKey& f : kFlags)
        if (std::string_view(f.key) == key) (s.*f.flag) = true;
  return status;
}

// Sets the record from settingsJson's text, which holds every key but an
// absent `bounds`. Going through the reader carries every field the file
// holds.
void takeValues(Settings& s, const std::string& text) {
  s.Bounds.reset();
  SettingsReader reader(s, /*blank=*/false);
  (void)readJsonText(text, reader);
}

Json parsedOrEmpty(const std::string& text) {
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  return value.is_object() ? value : Json::object();
}

bool isTextList(const Json& v) {
  return v.is_array() && std::all_of(v.begin(), v.end(), [](const Json& item) { return item.is_string(); });
}

bool listHolds(const Json& list, const Json& item) { return std::find(list.begin(), list.end(), item) != list.end(); }

// The file's list with this process's additions and removals made to it.
Json mergedList(const Json& base, const Json& mine, const Json& theirs) {
  Json out = Json::array();
  for (const Json& item : theirs)
    if (listHolds(mine, item) || !listHolds(base, item)) out.push_back(item);
  for (const Json& item : mine)
    if (!listHolds(base, item) && !listHolds(out, item)) out.push_back(item);
  return out;
}

// A three-way merge of settingsJson texts: each key this process changed
// (mine differs from base) takes its value, the others keep the file's.
Json mergedSettings(const Json& base, const Json& mine, const Json& theirs) {
  Json out = theirs;
  for (auto it = mine.begin(); it != mine.end(); ++it) {
    const auto was = base.find(it.key());
    if (was != base.end() && *was == it.value()) continue;  // unchanged here
    const auto now = theirs.find(it.key());
    if (was != base.end() && now != theirs.end() && isTextList(*was) && isTextList(it.value()) && isTextList(*now))
      out[it.key()] = mergedList(*was, it.value(), *now);
    else
      out[it.key()] = it.value();
  }
  for (auto it = base.begin(); it != base.end(); ++it)
    if (!mine.contains(it.key())) out.erase(it.key());  // removed here (bounds)
  return out;
}

// The merge of three settingsJson texts, as settingsJson's text: read
// back through a record, so it has the file's order and only its keys.
std::string mergedText(const std::string& base, const std::string& mine, const std::string& theirs) {
  Settings merged;
  takeValues(merged, jsonText(mergedSettings(parsedOrEmpty(base), parsedOrEmpty(mine), parsedOrEmpty(theirs))));
  return settingsJson(merged);
}

// The settings file's record as settingsJson's text, or nothing when it
// does not read (missing, busy, unreadable, or corrupt: set aside, never
// overwritten).
std::optional<std::string> fileText() {
  Settings file;
  const ReadStatus status = readSettingsFile(file);
  if (status == ReadStatus::corrupt) setAsideUnreadable(settingsPath());
  if (status != ReadStatus::ok) return std::nullopt;
  return settingsJson(file);
}

// One lock per data folder for every process of the session: the window
// and the console read, merge and write the file in turn. A lock that does
// not come within a few seconds (held by a hung or hostile program) is
// done without: the save still merges.
constexpr DWORD kSettingsLockWaitMs = 5000;
std::wstring settingsLockName() { return pathLockName(L"Ravelmoss-settings", dataDir()); }

}  // namespace

std::unique_ptr<Settings> loadSettings() {
  NamedMutexLock lock(settingsLockName(), kSettingsLockWaitMs);  // never between another's read and write
  auto s = std::make_unique<Settings>();
  const ReadStatus status = readSettingsFile(*s);
  // A file that does not read is kept aside, not overwritten by the next
  // save.
  if (status == ReadStatus::corrupt) setAsideUnreadable(settingsPath());
  if (status != ReadStatus::ok) s = std::make_unique<Settings>();
  s->Baseline = settingsJson(*s);
  return s;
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

void saveSettings(Settings& settings) {
  NamedMutexLock lock(settingsLockName(), kSettingsLockWaitMs);
  const std::string mine = settingsJson(settings);
  const std::optional<std::string> theirs = fileText();
  // A record never loaded, or a file that did not read, is written whole.
  const std::string text =
      theirs && !settings.Baseline.empty() ? mergedText(settings.Baseline, mine, *theirs) : mine;
  // Settings never report a failure; one not written keeps the record and
  // its baseline as they were, so the next save merges this change again.
  if (writeDataFile(settingsPath(), text)) return;
  if (text != mine) takeValues(settings, text);
  settings.Baseline = text;
}

bool refreshSettings(Settings& settings) {
  std::optional<std::string> theirs;
  {
    NamedMutexLock lock(settingsLockName(), kSettingsLockWaitMs);
    theirs = fileText();
  }
  if (!theirs || *theirs == settings.Baseline) return false;
  if (settings.Baseline.empty()) return false;  // never loaded: all of it is this process's own
  const std::string mine = settingsJson(settings);
  const std::string text = mergedText(settings.Baseline, mine, *theirs);
  settings.Baseline = *theirs;
  if (text == mine) return false;
  takeValues(settings, text);
  return true;
}

}  // namespace ravel
