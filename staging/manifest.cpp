#include "staging/manifest.h"

#include <algorithm>

#include "common/json_text.h"
#include "common/make_dirs.h"
#include "common/path_text.h"
#include "fs/whole_file.h"
#include "staging/guarded_file.h"
#include "engine/listing.h"
#include "staging/batch_paths.h"
#include "staging/data_dir.h"
#include "win/long_path.h"
#include "win/utf.h"

namespace ravel {

namespace {

std::optional<batchManifest> parseManifest(std::string_view text) {
  std::optional<Json> root = parseJson(text);
  if (!root || !(root->is_object() || root->is_null())) return std::nullopt;
  batchManifest m;
  if (!readJson(jsonMember(*root, "id"), m.ID) || !readJson(jsonMember(*root, "createdAt"), m.CreatedAt))
    return std::nullopt;
  if (const Json* entries = jsonMember(*root, "entries"); entries && !entries->is_null()) {
    if (!entries->is_array()) return std::nullopt;
    m.Entries.reserve(entries->size());
    for (const Json& e : *entries) {
      if (!(e.is_object() || e.is_null())) return std::nullopt;
      batchEntry entry;
      if (!readJson(jsonMember(e, "orig"), entry.Orig) || !readJson(jsonMember(e, "staged"), entry.Staged) ||
          !readJson(jsonMember(e, "size"), entry.Size))
        return std::nullopt;
      m.Entries.push_back(std::move(entry));
    }
  }
  return m;
}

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
  for (const batchEntry& e : Entries) total += e.Size;
  return total;
}

// Written straight out in jsonText's layout rather than through a document:
// a batch can hold a million entries, and building a document of them costs
// many times the writing.
std::string manifestJson(const batchManifest& manifest) {
  std::string out;
  out.reserve(128 + manifest.Entries.size() * 160);
  out += "{\n  \"id\": ";
  appendJsonString(out, narrow(manifest.ID));
  out += ",\n  \"createdAt\": ";
  appendJsonString(out, formatRfc3339(manifest.CreatedAt));
  out += ",\n  \"entries\": ";
  if (manifest.Entries.empty()) {
    out += "[]";
  } else {
    out += "[\n";
    for (size_t i = 0; i < manifest.Entries.size(); ++i) {
      const batchEntry& e = manifest.Entries[i];
      out += i ? ",\n    {\n      \"orig\": " : "    {\n      \"orig\": ";
      appendJsonString(out, narrow(e.Orig));
      out += ",\n      \"staged\": ";
      appendJsonString(out, narrow(e.Staged));
      out += ",\n      \"size\": ";
      out += std::to_string(e.Size);
      out += "\n    }";
    }
    out += "\n  ]";
  }
  out += "\n}";
  return out;
}

MaybeError saveManifest(const batchManifest& manifest) {
  if (!isPlainBatchId(manifest.ID)) return fileError(L"write", manifestPath(manifest.ID), ERROR_INVALID_NAME);
  if (MaybeError e = makeDirs(batchesDir())) return e;
  return writeDataFile(manifestPath(manifest.ID), manifestJson(manifest));
}

std::vector<batchManifest> loadManifests() {
  std::vector<batchManifest> batches;
  const std::wstring folder = batchesDir();
  FolderListing listing;
  if (folder.empty() || !listFolder(folder, listing)) return batches;
  for (const ListedEntry& entry : listing.entries) {
    const std::wstring_view name = listing.name(entry);
    if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) || !endsInJson(name)) continue;
    std::optional<std::string> text = readWholeFile(joinPath(folder, name));
    if (!text) continue;
    std::optional<batchManifest> m = parseManifest(*text);
    if (!m || !isPlainBatchId(m->ID)) continue;
    batches.push_back(std::move(*m));
  }
  std::stable_sort(batches.begin(), batches.end(),
                   [](const batchManifest& a, const batchManifest& b) { return a.CreatedAt > b.CreatedAt; });
  return batches;
}

}  // namespace ravel
