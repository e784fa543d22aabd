#pragma once
// The texts of the tray icon, the settings menu's commands and the about
// and help dialogs, apart from any window.
#include <string>

namespace ravel {

// The tray icon.
extern const wchar_t kTrayTooltip[];
extern const wchar_t kTrayOpenItem[];
extern const wchar_t kTrayExitItem[];
extern const wchar_t kTrayBalloonTitle[];
extern const wchar_t kTrayBalloonText[];

// "清除清理记录" and its three boxes.
extern const wchar_t kClearHistoryTitle[];
extern const wchar_t kNoHistoryText[];
extern const wchar_t kClearHistoryQuestion[];
extern const wchar_t kHistoryClearedText[];

// The about dialog.
extern const wchar_t kAboutTitle[];
extern const wchar_t kAboutHeading[];
extern const wchar_t kAboutMaker[];
extern const wchar_t kAboutDescription[];
extern const wchar_t kCloseButton[];

// The help dialog and the help file beside the executable.
extern const wchar_t kHelpTitle[];
extern const wchar_t kHelpFileName[];

// The host name of a web address: what follows the scheme's "//", up to
// the path, query or fragment, without user information or port. The
// text itself when it has no scheme.
std::wstring hostOf(const std::wstring& url);
// The about dialog's link: "官网：" + host + "（更多免费小工具）".
std::wstring aboutLinkText(const std::wstring& url);

// Text with line feeds as an edit control needs it: every line break a
// CR LF, whatever it was.
std::wstring withCrLf(const std::wstring& text);

}  // namespace ravel
