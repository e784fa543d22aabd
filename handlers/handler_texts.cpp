#include "handlers/handler_texts.h"

#include <cwchar>

namespace ravel {

std::wstring handlerErrorText(uint32_t code) {
  wchar_t hex[16];
  std::swprintf(hex, std::size(hex), L"0x%08X", static_cast<unsigned>(code));
  return L"Windows 清理程序出错（代码 " + std::wstring(hex) + L"）";
}

}  // namespace ravel
