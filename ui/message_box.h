#pragma once
#include <windows.h>

#include <string>

namespace ravel {

struct AppState;

// A modal message box owned by the main window (MessageBoxW styles and
// answers), or the tests' answer when they have set one.
int showMessage(AppState& state, const std::wstring& text, const std::wstring& title, UINT style);

}  // namespace ravel
