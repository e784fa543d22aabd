#include "engine/err_text.h"

#include "win/utf.h"

namespace ravel {

namespace {
const wchar_t* programReason(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::system: break;
    case ErrorKind::isLink: return L"这是一个链接或联接点，不会进入";
    case ErrorKind::leadsElsewhere: return L"路径已指向别处（链接或联接点）";
    case ErrorKind::nameNotRecordable: return L"文件名无法如实记录";
    case ErrorKind::sizeMismatch: return L"复制的大小与原文件不符";
    case ErrorKind::noDataFolder: return L"找不到本程序的数据文件夹";
    case ErrorKind::noStagingArea: return L"没有可用的暂存区";
    case ErrorKind::stagingUnavailable: return L"暂存区不可用";
    case ErrorKind::stagingFolderUnavailable: return L"暂存文件夹不可用";
    case ErrorKind::notJournaled: return L"未预先记录";
    case ErrorKind::changedSinceScan: return L"文件在比较内容之后已改变";
  }
  return nullptr;
}
}  // namespace

std::wstring reasonText(const Error& error) {
  const wchar_t* own = programReason(error.kind);
  return own ? std::wstring(own) : systemMessage(error.code);
}

namespace {
std::wstring withPlace(const Error& error, const std::wstring& reason) {
  std::wstring text = error.op;
  if (!error.path.empty()) text.append(L" ").append(error.path);
  return text.append(L": ").append(reason);
}
}  // namespace

std::wstring errorText(const Error& error) { return withPlace(error, reasonText(error)); }

std::wstring errText(const Error& error) {
  std::wstring reason = reasonText(error);
  if (narrow(reason).size() + 2 > 48) return withPlace(error, reason);
  return reason;
}

}  // namespace ravel
