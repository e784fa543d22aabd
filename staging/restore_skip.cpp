#include "staging/restore_skip.h"

namespace ravel {

const wchar_t* restoreSkipText(RestoreSkip why) {
  switch (why) {
    case RestoreSkip::occupied: return L"原位置已有文件";
    case RestoreSkip::stagedMissing: return L"暂存文件缺失";
    case RestoreSkip::notRestorable: return L"不在可恢复的位置";
    case RestoreSkip::redirected: return L"路径已指向别处（链接或联接点）";
    case RestoreSkip::inUse: return L"正被其他程序使用";
    case RestoreSkip::denied: return L"拒绝访问";
    case RestoreSkip::other: break;
  }
  return L"其他错误";
}

RestoreSkip restoreSkipFor(const Error& error) {
  if (error.kind == ErrorKind::isLink || error.kind == ErrorKind::leadsElsewhere) return RestoreSkip::redirected;
  if (error.kind != ErrorKind::system) return RestoreSkip::other;
  switch (error.code) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return RestoreSkip::occupied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return RestoreSkip::inUse;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return RestoreSkip::denied;
    default:
      return RestoreSkip::other;
  }
}

std::wstring restoreSkipsText(const RestoreCounts& counts) {
  std::wstring text;
  for (size_t i = 0; i < kRestoreSkipKinds; ++i) {
    if (counts.skippedFor[i] <= 0) continue;
    if (!text.empty()) text += L"；";
    text.append(restoreSkipText(static_cast<RestoreSkip>(i))).append(L" ").append(std::to_wstring(counts.skippedFor[i])).append(L" 个");
  }
  return text;
}

}  // namespace ravel
