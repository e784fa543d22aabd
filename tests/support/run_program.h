#pragma once
// Runs one of the built programs (next to the test program) with the test
// process's environment and captures what it prints.
#include <string>
#include <vector>

namespace ravel::test {

struct ProgramResult {
  int exitCode = -1;
  std::string out;  // UTF-8 as printed
  std::string err;
};

ProgramResult runProgram(const std::wstring& exeName, const std::vector<std::wstring>& args);

}  // namespace ravel::test
