#pragma once
// Starting another program without waiting for it: Explorer on a folder,
// Notepad on the help file, rundll32 on a web address. The command line
// is built by the quoting rules that the C runtime's argument parser
// undoes, so a path with spaces or quotes arrives as one argument.
#include <string>
#include <vector>

namespace ravel {

// One argument as it must appear on a command line: unchanged when it
// needs no quotes, else quoted, with backslashes doubled where they
// precede a quote.
std::wstring quoteArgument(const std::wstring& arg);

// "program arg1 arg2 ...", each part quoted as needed.
std::wstring commandLineOf(const std::wstring& program, const std::vector<std::wstring>& args);

// Starts the program (found through the executable search path when it
// names no folder) and returns at once; `hidden` asks for its window to
// start hidden. False when it could not be started.
bool startProcess(const std::wstring& program, const std::vector<std::wstring>& args, bool hidden);

}  // namespace ravel
