#pragma once
// Starting another program (Explorer, Notepad, the browser through
// rundll32) without waiting for it.
#include <string>
#include <vector>

namespace ravel {

struct TestSeams;

// Starts `program` (a file name found in the Windows or system folder,
// such as "explorer.exe", or a full path) with these arguments and returns
// at once; `hidden` asks for its window to start hidden. The tests'
// recorder takes the request instead when they have set one. False when
// the program could not be started.
bool startProgram(TestSeams& seams, const std::wstring& program, const std::vector<std::wstring>& args,
                  bool hidden = false);

// Opens a web address with Windows' default handler for its scheme (the
// browser): rundll32 url.dll,FileProtocolHandler, hidden; a failure passes
// silently.
void openURL(TestSeams& seams, const std::wstring& address);

}  // namespace ravel
