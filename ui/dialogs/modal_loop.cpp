#include "ui/dialogs/modal_loop.h"

namespace ravel {

bool handleModalKeys(HWND window, MSG& msg) {
  if (!window || (msg.hwnd != window && !::IsChild(window, msg.hwnd))) return false;
  return ::IsDialogMessageW(window, &msg);
}

void runModalLoop(HWND window) {
  MSG msg;
  while (::IsWindow(window)) {
    BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
      ::SendMessageW(window, WM_CLOSE, 0, 0);
      break;
    }
    if (handleModalKeys(window, msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

}  // namespace ravel
