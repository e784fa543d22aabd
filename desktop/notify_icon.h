#pragma once
// The program's one notification-area icon, through Shell_NotifyIconW (or
// a stand-in with the same contract that tests give): add, remove, the
// balloon, the icon's context menu, and the message by which a restarted
// taskbar asks every program to add its icon again. UI thread only.
#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ravel {

// Shell_NotifyIconW's contract: TRUE when the shell did it.
using NotifyIconFn = std::function<BOOL(DWORD message, NOTIFYICONDATAW* data)>;

// The icon `id` of `owner`, whose mouse messages arrive at the owner as
// `callbackMessage` (wParam the id, lParam the mouse message). False when
// the notification area refused it (no taskbar, for one).
bool addNotifyIcon(const NotifyIconFn& notify, HWND owner, UINT id, UINT callbackMessage, HICON icon,
                   const std::wstring& tooltip);
void removeNotifyIcon(const NotifyIconFn& notify, HWND owner, UINT id);
// A balloon with the information icon; failures are ignored.
void showNotifyBalloon(const NotifyIconFn& notify, HWND owner, UINT id, const std::wstring& title,
                       const std::wstring& text);

// The icon's context menu at the cursor: returns the chosen item's id, 0
// when the user dismissed it. The owner is brought to the front first and
// sent WM_NULL after, without which the menu of a notification icon does
// not close when the user clicks elsewhere.
UINT trackNotifyMenu(HWND owner, const std::vector<std::pair<UINT, std::wstring>>& items);

// Lets the taskbar's messages (the icon's callback message and
// "TaskbarCreated") reach `owner` although this program runs elevated and
// Explorer does not: Windows filters messages sent up the integrity levels.
void allowTaskbarMessages(HWND owner, UINT callbackMessage);

// The "TaskbarCreated" message that Explorer broadcasts after (re)starting;
// 0 when it cannot be registered.
UINT taskbarCreatedMessage();

}  // namespace ravel
