#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace ravel {

struct AppState;
struct TestSeams;

// A modal message box (MessageBoxW styles and answers) owned by `owner`,
// or the tests' answer when they have set one.
int showMessage(TestSeams& seams, HWND owner, const std::wstring& text, const std::wstring& title, UINT style);
// The same, owned by the main window.
int showMessage(AppState& state, const std::wstring& text, const std::wstring& title, UINT style);

// The step that says in a box, owned by the main window, that a task or a
// queued step failed and why: for failures that leave no flow to end.
std::function<void(const std::wstring& what)> failureBox(AppState& state);

}  // namespace ravel
