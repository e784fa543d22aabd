#include "staging/history.h"

#include <algorithm>

#include "common/checked_sum.h"
#include "common/json_stream.h"
#include "common/json_text.h"
#include "data/data_files.h"
#include "data/data_folder.h"
#include "win/named_mutex.h"
#include "win/utf.h"

namespace ravel {

namespace {

// The ledger as it streams by: a list of entry objects. An entry with a
// wrong value is skipped; anything but a list (or null) at the root
// refuses the file.
class LedgerReader : public JsonReader {
 public:
  std::vector<historyEntry> ledger;
  bool skipped = false;

  bool value(const JsonValue& v) override {
    if (place().empty()) return v.kind == JsonValue::null;
    if (at({"[]"})) {
      skipped = true;  // an element that is not an entry
      return true;
    }
    if (!inEntry_) return true;
    if (at({"[]", "time"})) entryBad_ |= !readValue(v, entry_.Time);
    if (at({"[]", "freedbytes"})) entryBad_ |= !readValue(v, entry_.FreedBytes) || entry_.FreedBytes < 0;
    if (at({"[]", "stagedbytes"})) entryBad_ |= !readValue(v, entry_.StagedBytes) || entry_.StagedBytes < 0;
    if (at({"[]", "batch"})) entryBad_ |= !readValue(v, entry_.Batch);
    if (at({"[]", "purgedbatch"})) {
      entryBad_ |= !readValue(v, entry_.Batch);
      entry_.Purge = v.kind != JsonValue::null;
    }
    return true;
  }
  bool enter(bool array) override {
    if (place().empty()) return array;
    if (at({"[]"})) {
      if (array) {
        skipped = true;
        return true;
      }
      inEntry_ = true;
      entryBad_ = false;
      entry_ = historyEntry{};
      return true;
    }
    if (inEntry_ && (at({"[]", "time"}) || at({"[]", "freedbytes"}) || at({"[]", "stagedbytes"}) ||
                     at({"[]", "batch"}) || at({"[]", "purgedbatch"})))
      entryBad_ = true;
    return true;
  }
  bool leave() override {
    if (inEntry_ && at({"[]"})) {
      inEntry_ = false;
      if (entryBad_) skipped = true;
      else ledger.push_back(entry_);
    }
    return true;
  }

 private:
  historyEntry entry_;
  bool inEntry_ = false;
  bool entryBad_ = false;
};

struct LedgerRead {
  ReadStatus status;
  std::vector<historyEntry> ledger;
  bool whole = true;  // every entry read
};

LedgerRead readLedger() {
  LedgerReader reader;
  const ReadStatus status = readJsonFile(historyPath(), reader);
  return {status, std::move(reader.ledger), status == ReadStatus::ok && !reader.skipped};
}

std::string ledgerText(const std::vector<historyEntry>& ledger) {
  Json list = Json::array();
  for (const historyEntry& e : ledger) {
    Json item = Json::object();
    item["time"] = formatRfc3339(e.Time);
    item["freedBytes"] = e.FreedBytes;
    if (e.Purge) {
      item["purgedBatch"] = narrow(e.Batch);
    } else if (!e.Batch.empty()) {
      item["stagedBytes"] = e.StagedBytes;
      item["batch"] = narrow(e.Batch);
    }
    list.push_back(std::move(item));
  }
  return jsonText(list);
}

// The window, the console and a scheduled clean may append at once: each
// reads, appends and writes under one lock (done without after a few
// seconds rather than hang on a program that keeps it).
void append(historyEntry entry) {
  NamedMutexLock lock(pathLockName(L"Ravelmoss-history", dataDir()), 5000);
  LedgerRead read = readLedger();
  if (read.status == ReadStatus::busy || read.status == ReadStatus::unreadable || read.status == ReadStatus::resource)
    return;  // writing now would replace a ledger that was not read
  if (read.status != ReadStatus::missing && !read.whole && !setAsideUnreadable(historyPath())) return;
  read.ledger.push_back(std::move(entry));
  (void)writeDataFile(historyPath(), ledgerText(read.ledger));  // the ledger never reports a failure
}

}  // namespace

std::vector<historyEntry> loadHistory() { return readLedger().ledger; }

void appendHistory(int64_t freedBytes, int64_t stagedBytes, const std::wstring& batch) {
  append(historyEntry{nowLocal(), std::max<int64_t>(freedBytes, 0), std::max<int64_t>(stagedBytes, 0), batch, false});
}

void appendPurgeHistory(const std::wstring& batch, int64_t freedBytes) {
  if (batch.empty()) return;
  const std::vector<historyEntry> ledger = loadHistory();
  const bool stagedByARecordedClean = std::any_of(ledger.begin(), ledger.end(), [&](const historyEntry& e) {
    return !e.Purge && e.Batch == batch;
  });
  if (stagedByARecordedClean) append(historyEntry{nowLocal(), std::max<int64_t>(freedBytes, 0), 0, batch, true});
}

int64_t ledgerTotal(const std::vector<historyEntry>& ledger) {
  int64_t total = 0;
  for (const historyEntry& e : ledger) total = addClamped(total, e.FreedBytes);
  return total;
}

const historyEntry* lastClean(const std::vector<historyEntry>& ledger) {
  for (auto it = ledger.rbegin(); it != ledger.rend(); ++it)
    if (!it->Purge) return &*it;
  return nullptr;
}

void removeHistory() {
  (void)removeDataFile(L"", L"history.json");  // the ledger never reports a failure
}

}  // namespace ravel
