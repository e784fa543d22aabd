#include "desktop/notify_icon.h"

#include <cwchar>

#include "win/unique_handle.h"

namespace ravel {

namespace {

NOTIFYICONDATAW iconData(HWND owner, UINT id) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner;
  data.uID = id;
  return data;
}

template <size_t N>
void copyText(wchar_t (&to)[N], const std::wstring& text) {
  ::wcsncpy(to, text.c_str(), N - 1);
  to[N - 1] = L'\0';
}

BOOL callNotify(const NotifyIconFn& notify, DWORD message, NOTIFYICONDATAW& data) {
  return notify ? notify(message, &data) : ::Shell_NotifyIconW(message, &data);
}

}  // namespace

bool addNotifyIcon(const NotifyIconFn& notify, HWND owner, UINT id, UINT callbackMessage, HICON icon,
                   const std::wstring& tooltip) {
  NOTIFYICONDATAW data = iconData(owner, id);
  data.uFlags = NIF_MESSAGE | NIF_TIP | (icon ? NIF_ICON : 0);
  data.uCallbackMessage = callbackMessage;
  data.hIcon = icon;
  copyText(data.szTip, tooltip);
  return callNotify(notify, NIM_ADD, data) != FALSE;
}

void removeNotifyIcon(const NotifyIconFn& notify, HWND owner, UINT id) {
  NOTIFYICONDATAW data = iconData(owner, id);
  (void)callNotify(notify, NIM_DELETE, data);  // an icon already gone is gone
}

void showNotifyBalloon(const NotifyIconFn& notify, HWND owner, UINT id, const std::wstring& title,
                       const std::wstring& text) {
  NOTIFYICONDATAW data = iconData(owner, id);
  data.uFlags = NIF_INFO;
  data.dwInfoFlags = NIIF_INFO;
  copyText(data.szInfoTitle, title);
  copyText(data.szInfo, text);
  (void)callNotify(notify, NIM_MODIFY, data);  // a balloon is a courtesy
}

UINT trackNotifyMenu(HWND owner, const std::vector<std::pair<UINT, std::wstring>>& items) {
  UniqueMenu menu(::CreatePopupMenu());
  if (!menu) return 0;
  for (const auto& [id, text] : items) ::AppendMenuW(menu.get(), MF_STRING, id, text.c_str());
  POINT at{};
  ::GetCursorPos(&at);
  ::SetForegroundWindow(owner);
  UINT chosen = static_cast<UINT>(::TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x,
                                                   at.y, 0, owner, nullptr));
  ::PostMessageW(owner, WM_NULL, 0, 0);
  return chosen;
}

void allowTaskbarMessages(HWND owner, UINT callbackMessage) {
  for (UINT message : {callbackMessage, taskbarCreatedMessage()}) {
    if (message != 0) (void)::ChangeWindowMessageFilterEx(owner, message, MSGFLT_ALLOW, nullptr);  // best effort
  }
}

UINT taskbarCreatedMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

}  // namespace ravel
