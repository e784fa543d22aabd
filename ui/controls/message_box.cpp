#include "ui/controls/message_box.h"

#include "ui/state/app_state.h"
#include "ui/texts/texts.h"

namespace ravel {

int showMessage(TestSeams& seams, HWND owner, const std::wstring& text, const std::wstring& title, UINT style) {
  if (seams.answerMessage) return seams.answerMessage(text, title, style);
  return ::MessageBoxW(owner, text.c_str(), title.c_str(), style);
}

int showMessage(AppState& state, const std::wstring& text, const std::wstring& title, UINT style) {
  return showMessage(state, state.mainWindow, text, title, style);
}

std::function<void(const std::wstring& what)> failureBox(AppState& state) {
  return [&state](const std::wstring& what) {
    showMessage(state, taskFailedText(what), kWindowTitle, MB_OK | MB_ICONERROR);
  };
}

}  // namespace ravel
