#pragma once
#include <windows.h>

#include <string>

namespace ravel {

struct AppState;

// A modal message box (MessageBoxW styles and answers) owned by `owner`,
// or the tests' answer when they have set one.
int showMessage(AppState& state, HWND owner, const std::wstring& text, const std::wstring& title, UINT style);
// The same, owned by the main window.
int showMessage(AppState& state, const std::wstring& text, const std::wstring& title, UINT style);

}  // namespace ravel
