#pragma once
// "使用说明": the help file beside the executable in Notepad, or else the
// built-in help text in a dialog.
#include <windows.h>

#include <string>

namespace ravel {

struct TestSeams;

// The help file's path: "使用说明.txt" in the executable's folder (the
// current folder when the executable's path is unknown).
std::wstring helpFilePath();
// The built-in help text with CR LF line breaks, as the dialog shows it.
std::wstring builtinHelpText();

// Opens the help file in Notepad when it exists and Notepad starts;
// otherwise shows the help dialog over `owner` until it closes.
void showHelp(TestSeams& seams, HWND owner);

}  // namespace ravel
