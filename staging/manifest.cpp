#include "staging/manifest.h"

#include <algorithm>
#include <charconv>

#include "common/checked_sum.h"
#include "common/json_text.h"
#include "common/path_text.h"
#include "data/data_files.h"
#include "data/data_folder.h"
#include "fs/folder_listing.h"
#include "staging/batch_paths.h"
#include "staging/manifest_fast_read.h"
#include "staging/recovery.h"
#include "win/utf.h"

namespace ravel {

namespace {

// Reads a manifest as it streams by. A wrong value at the top level
// refuses the file; one inside an entry only marks the file damaged and
// drops that entry (keeping it when only its size was wrong), so that a
// recovery can still use the rest.
class ManifestReader : public JsonReader {
 public:
  batchManifest m;
  std::vector<size_t> badSizes;
  bool damaged = false;

  bool value(const JsonValue& v) override {
    if (place().empty()) return v.kind == JsonValue::null;
    if (at({"id"})) return readValue(v, m.ID);
    if (at({"createdat"})) return readValue(v, m.CreatedAt);
    if (at({"entries"})) return v.kind == JsonValue::null;
    if (inEntries_) {
      if (at({"entries", "[]"})) {
        if (v.kind != JsonValue::null) return entryFault();
        m.Entries.emplace_back();  // a null entry: empty, as a missing one would be
        return true;
      }
      if (!entryOpen_) return true;
      batchEntry& e = m.Entries.back();
      if (at({"entries", "[]", "orig"})) return readValue(v, e.Orig) || entryFault();
      if (at({"entries", "[]", "staged"})) return readValue(v, e.Staged) || entryFault();
      if (at({"entries", "[]", "size"})) {
        if (!readValue(v, e.Size) || e.Size < 0) {
          sizeBad_ = true;
          damaged = true;
          e.Size = 0;
        }
        return true;
      }
    }
    return true;  // unknown keys are ignored
  }

  bool enter(bool array) override {
    if (place().empty()) return !array;
    if (at({"id"}) || at({"createdat"})) return false;
    if (at({"entries"})) {
      if (!array) return false;
      m.Entries.clear();  // the last "entries" wins
      inEntries_ = true;
      return true;
    }
    if (inEntries_ && at({"entries", "[]"})) {
      if (array) return entryFault();
      m.Entries.emplace_back();
      entryOpen_ = true;
      sizeBad_ = false;
      return true;
    }
    if (entryOpen_ && (at({"entries", "[]", "orig"}) || at({"entries", "[]", "staged"}) ||
                       at({"entries", "[]", "size"})))
      return entryFault();
    return true;
  }

  bool leave() override {
    if (inEntries_ && at({"entries", "[]"}) && !entryOpen_) {
      // The end of an entry dropped as faulty.
    } else if (entryOpen_ && at({"entries", "[]"})) {
      entryOpen_ = false;
      if (sizeBad_) badSizes.push_back(m.Entries.size() - 1);
    } else if (at({"entries"})) {
      inEntries_ = false;
    }
    return true;
  }

 private:
  // An entry with a value of the wrong type: dropped, the file damaged.
  bool entryFault() {
    damaged = true;
    if (entryOpen_) {
      m.Entries.pop_back();
      entryOpen_ = false;
    }
    return true;
  }

  bool inEntries_ = false;
  bool entryOpen_ = false;
  bool sizeBad_ = false;
};

bool endsInJson(std::wstring_view name) {
  return name.size() >= 5 && name.substr(name.size() - 5) == L".json";
}

}  // namespace

std::vector<std::wstring> batchManifest::drives() const {
  std::vector<std::wstring> names;
  for (const batchEntry& e : Entries) {
    std::wstring volume = e.Orig.substr(0, volumeLength(e.Orig));
    if (!volume.empty() && std::find(names.begin(), names.end(), volume) == names.end())
      names.push_back(std::move(volume));
  }
  return names;
}

int64_t batchManifest::totalSize() const {
  int64_t total = 0;
  for (const batchEntry& e : Entries) total = addClamped(total, e.Size);
  return total;
}

// Written straight out in jsonText's layout rather than through a document:
// a batch can hold a million entries, and building a document of them costs
// many times the writing. Each path is escaped straight from UTF-16.
std::string manifestJson(const batchManifest& manifest) {
  // The fixed text of an entry, its longest size, and a little for escapes:
  // one allocation for the usual batch.
  constexpr size_t kEntryText = 88;
  size_t expected = 128;
  for (const batchEntry& e : manifest.Entries) expected += kEntryText + (e.Orig.size() + e.Staged.size()) * 9 / 8;
  std::string out;
  out.reserve(expected);
  out += "{\n  \"id\": ";
  appendJsonString(out, std::wstring_view(manifest.ID));
  out += ",\n  \"createdAt\": ";
  appendJsonString(out, formatRfc3339(manifest.CreatedAt));
  out += ",\n  \"entries\": ";
  if (manifest.Entries.empty()) {
    out += "[]";
  } else {
    out += "[\n";
    char size[24];
    for (size_t i = 0; i < manifest.Entries.size(); ++i) {
      const batchEntry& e = manifest.Entries[i];
      out += i ? ",\n    {\n      \"orig\": " : "    {\n      \"orig\": ";
      appendJsonString(out, std::wstring_view(e.Orig));
      out += ",\n      \"staged\": ";
      appendJsonString(out, std::wstring_view(e.Staged));
      out += ",\n      \"size\": ";
      out.append(size, std::to_chars(size, size + sizeof size, e.Size).ptr);
      out += "\n    }";
    }
    out += "\n  ]";
  }
  out += "\n}";
  return out;
}

MaybeError saveManifest(const batchManifest& manifest) {
  if (!isPlainBatchId(manifest.ID)) return fileError(L"write", manifestPath(manifest.ID), ERROR_INVALID_NAME);
  return writeDataFile(manifestPath(manifest.ID), manifestJson(manifest));
}

namespace {

template <typename Read>
ManifestRead readManifestWith(const Read& read) {
  ManifestReader reader;
  ManifestRead out;
  out.status = read(reader);
  if (out.status == ReadStatus::ok && reader.damaged) out.status = ReadStatus::corrupt;
  out.manifest = std::move(reader.m);
  out.badSizes = std::move(reader.badSizes);
  return out;
}

}  // namespace

ManifestRead readManifestJson(const std::wstring& path) {
  return readManifestWith([&](JsonReader& reader) { return readJsonFile(path, reader); });
}

ManifestRead readManifestJsonText(std::string_view text) {
  return readManifestWith([&](JsonReader& reader) { return readJsonText(text, reader); });
}

ManifestRead readManifestFile(const std::wstring& path) {
  ManifestRead read;
  UniqueFile file;
  read.status = openJsonFile(path, file);
  if (read.status != ReadStatus::ok) return read;
  if (std::optional<batchManifest> m = readManifestLayout(file.get())) {
    read.manifest = std::move(*m);
    return read;
  }
  // Not the writer's own layout, or not sound: the general reader decides,
  // from the start of the same file.
  if (!::SetFilePointerEx(file.get(), LARGE_INTEGER{}, nullptr, FILE_BEGIN)) {
    read.status = ReadStatus::unreadable;
    return read;
  }
  return readManifestWith([&](JsonReader& reader) { return readJsonFrom(file.get(), reader); });
}

std::vector<batchManifest> loadManifests(std::vector<std::wstring>* busy) {
  recoverBatches();
  std::vector<batchManifest> batches;
  // Listed while held, and never through a link at its path.
  HeldFolder held;
  FolderListing listing;
  if (openDataFolder(L"batches", /*create=*/false, held) || !listFolder(held.path(), listing)) return batches;
  const std::wstring& folder = held.path();
  for (const ListedEntry& entry : listing.entries) {
    const std::wstring_view name = listing.name(entry);
    if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) || !endsInJson(name)) continue;
    const std::wstring_view id = name.substr(0, name.size() - 5);
    if (!isPlainBatchId(id)) continue;
    ManifestRead read = readManifestFile(joinPath(folder, name));
    if (read.status == ReadStatus::busy && busy) busy->emplace_back(id);
    if (read.status == ReadStatus::corrupt) read = recoverDamagedBatch(std::wstring(id), std::move(read));
    // Only "<id>.json" is the batch: a copy or a renamed file is not.
    if (read.status != ReadStatus::ok || read.manifest.ID != id) continue;
    batches.push_back(std::move(read.manifest));
  }
  std::stable_sort(batches.begin(), batches.end(),
                   [](const batchManifest& a, const batchManifest& b) { return a.CreatedAt > b.CreatedAt; });
  return batches;
}

}  // namespace ravel
