#pragma once
// Starting another program from the window (Explorer, Notepad, the
// browser), through the tests' stand-in when they have set one.
#include <string>
#include <vector>

namespace ravel {

struct AppState;

// Starts the program without waiting; false when it could not be started.
bool launch(AppState& state, const std::wstring& program, const std::vector<std::wstring>& args, bool hidden);

// Opens a web address with Windows' default handler for its scheme (the
// browser): rundll32 url.dll,FileProtocolHandler, hidden, not waited for,
// failures ignored.
void openURL(AppState& state, const std::wstring& address);

}  // namespace ravel
