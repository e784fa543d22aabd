#include "engine/recycle_records.h"

#include <cstring>
#include <memory>
#include <unordered_map>

#include "common/path_text.h"
#include "engine/resolvers.h"
#include "fs/canonical_path.h"
#include "fs/read_whole_file.h"

namespace ravel {

namespace {

// A record is 544 bytes (version 1) or 28 plus the path (version 2); a
// larger file is no record.
constexpr size_t kRecordLimit = 64 * 1024;

int64_t readLe64(std::string_view bytes, size_t at) {
  uint64_t value = 0;
  for (size_t i = 0; i < 8; ++i) value |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return static_cast<int64_t>(value);
}

bool startsWithFolded(std::wstring_view name, std::wstring_view prefix) {
  return name.size() > prefix.size() && samePathText(name.substr(0, prefix.size()), prefix);
}

// Judges the paths below one bin folder by their first element: the item
// or the record it belongs to. Each record is read once per walk.
class OldItems {
 public:
  OldItems(std::wstring bin, FileTime cutoff) : bin_(std::move(bin)), cutoff_(cutoff) {}

  bool takes(std::wstring_view path) {
    const std::optional<std::wstring_view> below = relativeBelow(path, bin_);
    if (!below) return false;
    const std::wstring_view item = below->substr(0, below->find(L'\\'));
    if (startsWithFolded(item, L"$R")) return isOld(std::wstring(L"$I") + std::wstring(item.substr(2)));
    if (startsWithFolded(item, L"$I") && item.size() == below->size()) return isOld(std::wstring(item));
    return false;
  }

 private:
  bool isOld(const std::wstring& recordName) {
    auto known = verdicts_.find(recordName);
    if (known != verdicts_.end()) return known->second;
    std::string bytes;
    std::optional<FileTime> deleted;
    if (!readWholeFile(joinPath(bin_, recordName), kRecordLimit, bytes))
      deleted = recycleRecordTime(bytes, nowFileTime());
    const bool old = deleted && *deleted < cutoff_;
    verdicts_.emplace(recordName, old);
    return old;
  }

  std::wstring bin_;
  FileTime cutoff_;
  std::unordered_map<std::wstring, bool> verdicts_;
};

}  // namespace

std::optional<FileTime> recycleRecordTime(std::string_view record, FileTime now) {
  if (record.size() < 24) return std::nullopt;
  const int64_t version = readLe64(record, 0);
  if (version != 1 && version != 2) return std::nullopt;
  const FileTime deleted = readLe64(record, 16);
  if (deleted <= 0 || deleted > now + kTicksPerDay) return std::nullopt;
  return deleted;
}

std::vector<scanUnit> oldRecycleUnits(FileTime cutoff) {
  const std::wstring sid = currentUserSID();
  std::vector<scanUnit> units;
  if (sid.empty()) return units;
  for (const std::wstring& dir : recycleBinDirs()) {
    // Only the user's own folder: a bin without one holds other users' items.
    if (!samePathText(leafName(dir), sid)) continue;
    std::wstring bin = canonicalPath(dir);
    if (bin.empty()) continue;
    scanUnit unit{bin, unitTree, {}, /*exempt=*/true};
    auto judge = std::make_shared<OldItems>(bin, cutoff);
    unit.keep = [judge](std::wstring_view path) { return judge->takes(path); };
    units.push_back(std::move(unit));
  }
  return units;
}

bool isRecycleRecordIn(std::wstring_view path, std::wstring_view bin) {
  const std::optional<std::wstring_view> below = relativeBelow(path, bin);
  return below && below->find(L'\\') == std::wstring_view::npos && startsWithFolded(*below, L"$I");
}

std::wstring recycleItemOf(std::wstring_view recordPath) {
  return joinPath(parentPath(recordPath), L"$R" + leafName(recordPath).substr(2));
}

}  // namespace ravel
