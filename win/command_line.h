#pragma once
// Command lines for starting other programs, built by the quoting rules
// that the C runtime's argument parser (and CommandLineToArgvW) undoes, so
// that a path with spaces or quotes arrives as one argument.
#include <string>
#include <vector>

namespace ravel {

// One argument as it must appear on a command line: unchanged when it
// needs no quotes, else quoted, with backslashes doubled where they
// precede a quote.
std::wstring quoteArgument(const std::wstring& arg);

// "program arg1 arg2 ...", each part quoted as needed.
std::wstring commandLineOf(const std::wstring& program, const std::vector<std::wstring>& args);

}  // namespace ravel
