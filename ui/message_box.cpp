#include "ui/message_box.h"

#include "ui/app_state.h"

namespace ravel {

int showMessage(AppState& state, HWND owner, const std::wstring& text, const std::wstring& title, UINT style) {
  if (state.answerMessage) return state.answerMessage(text, title, style);
  return ::MessageBoxW(owner, text.c_str(), title.c_str(), style);
}

int showMessage(AppState& state, const std::wstring& text, const std::wstring& title, UINT style) {
  return showMessage(state, state.mainWindow, text, title, style);
}

}  // namespace ravel
