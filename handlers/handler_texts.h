#pragma once
// The program's words for a Windows cleanup handler's row and report line.
#include <cstdint>
#include <string>

namespace ravel {

// The group the handlers' rows stand under.
inline constexpr wchar_t kHandlerGroupText[] = L"Windows 清理程序";
inline constexpr wchar_t kHandlerNotRespondingText[] = L"未完成：Windows 清理程序没有响应";
inline constexpr wchar_t kHandlerCancelledText[] = L"未完成：已取消";
// "查看文件…" of a handler's row.
inline constexpr wchar_t kHandlerListsNoFilesText[] = L"这一项由 Windows 自己清理，不列出文件。";
// The console's word when it runs without an administrator's rights.
inline constexpr char kHandlersNeedAdminText[] =
    "Windows' cleanup handlers (windows:...) need an administrator: run ravelmoss-cli as administrator to weigh or "
    "clean them";

// "Windows 清理程序出错（代码 0xC0000005）".
std::wstring handlerErrorText(uint32_t code);

}  // namespace ravel
