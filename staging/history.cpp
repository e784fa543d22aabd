#include "staging/history.h"

#include "common/json_text.h"
#include "common/make_dirs.h"
#include "fs/whole_file.h"
#include "staging/guarded_file.h"
#include "staging/data_dir.h"

namespace ravel {

namespace {

// Empty on anything that does not parse as a list of entries, so a corrupt
// file reads as an empty ledger.
std::optional<std::vector<historyEntry>> parseLedger(std::string_view text) {
  std::optional<Json> doc = parseJson(text);
  if (!doc) return std::nullopt;
  std::vector<historyEntry> ledger;
  if (doc->is_null()) return ledger;
  if (!doc->is_array()) return std::nullopt;
  for (const Json& item : *doc) {
    if (!item.is_object()) return std::nullopt;
    historyEntry entry;
    if (!readJson(jsonMember(item, "time"), entry.Time) || !readJson(jsonMember(item, "freedBytes"), entry.FreedBytes))
      return std::nullopt;
    ledger.push_back(entry);
  }
  return ledger;
}

std::string ledgerText(const std::vector<historyEntry>& ledger) {
  Json list = Json::array();
  for (const historyEntry& e : ledger) {
    Json item = Json::object();
    item["time"] = formatRfc3339(e.Time);
    item["freedBytes"] = e.FreedBytes;
    list.push_back(std::move(item));
  }
  return jsonText(list);
}

}  // namespace

std::vector<historyEntry> loadHistory() {
  std::optional<std::string> text = readWholeFile(historyPath());
  if (!text) return {};
  return parseLedger(*text).value_or(std::vector<historyEntry>{});
}

void appendHistory(int64_t freedBytes) {
  std::vector<historyEntry> ledger = loadHistory();
  ledger.push_back(historyEntry{nowLocal(), freedBytes});
  if (makeDirs(dataDir())) return;
  (void)writeDataFile(historyPath(), ledgerText(ledger));  // the ledger never reports a failure
}

void removeHistory() {
  (void)removeDataFile(L"", L"history.json");  // the ledger never reports a failure
}

}  // namespace ravel
