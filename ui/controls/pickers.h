#pragma once
// The standard pickers of Windows: the open-file dialog and the folder
// picker, each modal over its owner. The tests' seams answer instead of a
// person when they are set.
#include <windows.h>

#include <string>

namespace ravel {

struct TestSeams;

// The file chosen in the open-file dialog (with `filter`, as
// OPENFILENAMEW's lpstrFilter), or empty when none was.
std::wstring chooseFile(TestSeams& seams, HWND owner, const wchar_t* title, const wchar_t* filter);
// The folder chosen in the folder picker, or empty when none was.
std::wstring chooseFolder(TestSeams& seams, HWND owner, const wchar_t* prompt);

}  // namespace ravel
