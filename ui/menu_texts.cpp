#include "ui/menu_texts.h"

namespace ravel {

const wchar_t kTrayTooltip[] = L"Ravelmoss · 电脑清理";
const wchar_t kTrayOpenItem[] = L"打开 Ravelmoss";
const wchar_t kTrayExitItem[] = L"退出";
const wchar_t kTrayBalloonTitle[] = L"Ravelmoss";
const wchar_t kTrayBalloonText[] = L"已缩到系统托盘，单击托盘图标可重新打开。";

const wchar_t kClearHistoryTitle[] = L"清除清理记录";
const wchar_t kNoHistoryText[] = L"目前还没有清理记录。";
const wchar_t kClearHistoryQuestion[] =
    L"只清除清理记录（状态栏的累计释放数字归零），不影响暂存区里待恢复的文件。\n\n确定清除？";
const wchar_t kHistoryClearedText[] = L"清理记录已清除。";

const wchar_t kAboutTitle[] = L"关于 Ravelmoss";
const wchar_t kAboutHeading[] = L"Ravelmoss · 电脑清理 v1.1.12";
const wchar_t kAboutMaker[] = L"本站出品 · Tazu 软件";
const wchar_t kAboutDescription[] = L"先暂存、后删除的稳妥清理：暂存类文件保留 7 天可恢复，\n直接类只清系统可再生的缓存。";
const wchar_t kCloseButton[] = L"关闭";

const wchar_t kHelpTitle[] = L"Ravelmoss 使用说明 v1.1.12";
const wchar_t kHelpFileName[] = L"使用说明.txt";

std::wstring hostOf(const std::wstring& url) {
  size_t start = url.find(L"://");
  start = start == std::wstring::npos ? 0 : start + 3;
  size_t end = url.find_first_of(L"/?#", start);
  std::wstring authority = url.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
  if (size_t at = authority.rfind(L'@'); at != std::wstring::npos) authority.erase(0, at + 1);
  // A port follows the last colon, unless that colon is inside an IPv6
  // literal's brackets.
  size_t colon = authority.rfind(L':');
  if (colon != std::wstring::npos && authority.find(L']', colon) == std::wstring::npos) authority.erase(colon);
  return authority;
}

std::wstring aboutLinkText(const std::wstring& url) { return L"官网：" + hostOf(url) + L"（更多免费小工具）"; }

std::wstring withCrLf(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    if (c == L'\r') {
      if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      out += L"\r\n";
    } else if (c == L'\n') {
      out += L"\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace ravel
