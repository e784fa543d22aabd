#pragma once
// Why a restore left an entry in its batch. The reasons are data; the
// window and the event log say them in the program's words (below), the
// console in its English (cli/). A restore counts every skipped entry
// under exactly one reason.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win/error.h"

namespace ravel {

enum class RestoreSkip : uint8_t {
  occupied,       // something stands at the original place now
  stagedMissing,  // the staged file is gone, or is not one of the batch's own
  notRestorable,  // the original place lies outside every place a restore may write
  redirected,     // a link or junction now leads the original place elsewhere
  inUse,          // another program holds the file or its folder
  denied,         // the system refused access
  other,          // any other failure (a full disk, a failing device)
};
inline constexpr size_t kRestoreSkipKinds = 7;

// The reason in the program's words: "原位置已有文件", "暂存文件缺失",
// "不在可恢复的位置", "路径已指向别处（链接或联接点）", "正被其他程序使用",
// "拒绝访问", "其他错误".
const wchar_t* restoreSkipText(RestoreSkip why);

// The reason a failed file operation of a restore stands for. A missing
// file is told apart by the caller, who knows which side was missing.
RestoreSkip restoreSkipFor(const Error& error);

// An entry a restore left in its batch: where it belongs, and why.
struct SkippedEntry {
  std::wstring Orig;
  int64_t Size = 0;
  RestoreSkip Why = RestoreSkip::other;
};

struct RestoreCounts {
  int64_t restored = 0;
  int64_t skipped = 0;                                  // the sum over every reason
  std::array<int64_t, kRestoreSkipKinds> skippedFor{};  // indexed by RestoreSkip
  // Each entry skipped, in the batch's order, so that the window can list
  // them ("查看跳过的文件").
  std::vector<SkippedEntry> skippedEntries;

  void skip(RestoreSkip why, int64_t n = 1) {
    skipped += n;
    skippedFor[static_cast<size_t>(why)] += n;
  }
  void skipEntry(const std::wstring& orig, int64_t size, RestoreSkip why) {
    skip(why);
    skippedEntries.push_back({orig, size, why});
  }
  int64_t skippedBecause(RestoreSkip why) const { return skippedFor[static_cast<size_t>(why)]; }
  RestoreCounts& operator+=(const RestoreCounts& other) {
    restored += other.restored;
    skipped += other.skipped;
    for (size_t i = 0; i < kRestoreSkipKinds; ++i) skippedFor[i] += other.skippedFor[i];
    skippedEntries.insert(skippedEntries.end(), other.skippedEntries.begin(), other.skippedEntries.end());
    return *this;
  }
};

// Every reason with its count, in the order of RestoreSkip, in the
// program's words: "原位置已有文件 2 个；不在可恢复的位置 1 个". Empty when
// nothing was skipped.
std::wstring restoreSkipsText(const RestoreCounts& counts);

}  // namespace ravel
