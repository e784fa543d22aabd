#pragma once
// Starting another program (Explorer, Notepad, ...) without waiting for it.
#include <string>

namespace ravel {

struct AppState;

// The command line of `program` with one argument, quoted by the usual
// Windows rules when it holds spaces, tabs or quotes (or is empty).
std::wstring commandLineFor(const std::wstring& program, const std::wstring& argument);

// Starts `program` (a file name found in the Windows folder, such as
// "explorer.exe", or a full path) with one argument and returns at once,
// or hands both to the tests' recorder when they have set one. A program
// that cannot be started is not reported.
void startProgram(AppState& state, const std::wstring& program, const std::wstring& argument);

}  // namespace ravel
