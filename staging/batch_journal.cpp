#include "staging/batch_journal.h"

#include <algorithm>

#include "common/json_stream.h"
#include "common/json_text.h"
#include "common/path_text.h"
#include "data/data_files.h"
#include "data/data_folder.h"
#include "fs/file_ops.h"
#include "fs/whole_file.h"
#include "staging/batch_paths.h"
#include "win/utf.h"

namespace ravel {

namespace {

constexpr size_t kMaxJournalLine = 1 << 20;

void appendEntryLine(std::string& out, const batchEntry& e) {
  out += "{\"orig\": ";
  appendJsonString(out, narrow(e.Orig));
  out += ", \"staged\": ";
  appendJsonString(out, narrow(e.Staged));
  out += ", \"size\": ";
  out += std::to_string(e.Size);
  out += "}\n";
}

// One line of a journal: the batch line or an entry line.
class JournalLineReader : public JsonReader {
 public:
  std::wstring id;
  std::optional<LocalTime> createdAt;
  batchEntry entry;
  bool sizeSeen = false;

  bool value(const JsonValue& v) override {
    if (at({"id"})) return readValue(v, id);
    if (at({"createdat"})) {
      LocalTime t;
      if (!readValue(v, t)) return false;
      createdAt = t;
      return true;
    }
    if (at({"orig"})) return readValue(v, entry.Orig);
    if (at({"staged"})) return readValue(v, entry.Staged);
    if (at({"size"})) {
      sizeSeen = true;
      return readValue(v, entry.Size) && entry.Size >= 0;
    }
    return !place().empty() || v.kind == JsonValue::null;
  }
  bool enter(bool array) override { return place().empty() && !array; }
};

}  // namespace

std::wstring journalPath(std::wstring_view id) {
  const std::wstring folder = batchesDir();
  return folder.empty() ? std::wstring() : joinPath(folder, std::wstring(id) + L".journal");
}

std::optional<BatchJournal> BatchJournal::start(batchManifest& batch, Error& error) {
  const std::wstring base = batch.ID;
  if (!isPlainBatchId(base)) {
    error = fileError(L"mkdir", batchStagingDir(base), ERROR_INVALID_NAME);
    return std::nullopt;
  }
  // Both folders are held while the id is taken: neither can be swapped for
  // a link meanwhile.
  HeldFolder staging, batches;
  if (MaybeError e = openDataFolder(L"staging", /*create=*/true, staging)) {
    error = *e;
    return std::nullopt;
  }
  if (MaybeError e = openDataFolder(L"batches", /*create=*/true, batches)) {
    error = *e;
    return std::nullopt;
  }
  for (int n = 1; n <= 9999; ++n) {
    const std::wstring id = n == 1 ? base : base + L"-" + std::to_wstring(n);
    if (probePath(joinPath(batches.path(), id + L".json")) != PathKind::nothing ||
        probePath(joinPath(batches.path(), id + L".journal")) != PathKind::nothing)
      continue;
    // The folder is the reservation: only one process can create it.
    HeldFolder reserved;
    if (MaybeError e = staging.createChild(id, reserved)) {
      if (e->code == ERROR_ALREADY_EXISTS || e->code == ERROR_FILE_EXISTS) continue;
      error = *e;
      return std::nullopt;
    }
    reserved = HeldFolder();
    // Created new in a held folder, so no link can stand at its name; it
    // is shared for reading only, which is how a recovery knows the run is
    // alive.
    const std::wstring path = joinPath(batches.path(), id + L".journal");
    UniqueFile file;
    if (MaybeError e = batches.createFile(id + L".journal", HeldFolder::NewFile{.share = FILE_SHARE_READ}, file)) {
      staging.removeEmptyChild(id);
      if (e->code == ERROR_ALREADY_EXISTS || e->code == ERROR_FILE_EXISTS) continue;
      error = *e;
      return std::nullopt;
    }
    std::string header = "{\"id\": ";
    appendJsonString(header, narrow(id));
    header += ", \"createdAt\": ";
    appendJsonString(header, formatRfc3339(batch.CreatedAt));
    header += "}\n";
    if (MaybeError e = writeAllFlushed(file.get(), path, header)) {
      (void)deleteByHandle(file.get(), path);  // our own new file
      file.reset();
      staging.removeEmptyChild(id);
      error = *e;
      return std::nullopt;
    }
    batch.ID = id;
    return BatchJournal(std::move(file), id);
  }
  error = fileError(L"mkdir", batchStagingDir(base), ERROR_ALREADY_EXISTS);
  return std::nullopt;
}

MaybeError BatchJournal::record(const std::vector<batchEntry>& planned) {
  std::string text;
  text.reserve(planned.size() * 160);
  for (const batchEntry& e : planned) appendEntryLine(text, e);
  return writeAllFlushed(file_.get(), journalPath(id_), text);
}

void BatchJournal::finish(bool manifestSaved) {
  // A journal that stays (the manifest could not be saved) is folded into
  // the manifest by the next recovery.
  if (manifestSaved) (void)deleteByHandle(file_.get(), journalPath(id_));
  file_.reset();
  HeldFolder staging;
  if (!openDataFolder(L"staging", /*create=*/false, staging)) staging.removeEmptyChild(id_);
}

JournalContent readJournal(HANDLE file) {
  JournalContent content;
  bool first = true;
  std::string pending;          // the unfinished line, and what follows it
  size_t searched = 0;          // bytes of `pending` known to hold no line end
  std::vector<char> block(1 << 20);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) || got == 0) break;
    pending.append(block.data(), got);
    size_t at = 0;
    for (size_t end; (end = pending.find('\n', std::max(at, searched))) != std::string::npos; at = end + 1) {
      if (end - at > kMaxJournalLine) return content;
      JournalLineReader line;
      if (readJsonText(std::string_view(pending).substr(at, end - at), line) != ReadStatus::ok) return content;
      if (first) {
        if (line.id.empty() || !line.createdAt) return content;
        content.id = line.id;
        content.createdAt = *line.createdAt;
        first = false;
        continue;
      }
      if (line.entry.Staged.empty() || line.entry.Orig.empty() || !line.sizeSeen) return content;
      content.planned.push_back(std::move(line.entry));
    }
    pending.erase(0, at);  // a torn last line stays unread
    searched = pending.size();
    // No line the program writes comes near this: a file whose line runs
    // on is not a journal past this point.
    if (pending.size() > kMaxJournalLine) return content;
  }
  return content;
}

}  // namespace ravel
